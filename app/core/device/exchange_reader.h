#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include "core/device/chunk_assembler.h"

#include <chrono>
#include <functional>

namespace velanto {

// The lines a device sends on a request/response connection. From its
// creation it takes every byte the socket receives (so a socket that only
// ever gets a continuous listener must not get one) and splits it into lines.
// While an exchange waits, the first line its matcher accepts is the answer;
// every other line — and every line while no exchange waits — is a change made
// by another controller and goes to `pushed`, in order.
class ExchangeReader : public QObject {
    Q_OBJECT
public:
    using Matcher = std::function<bool(const QString &line)>;
    using Pushed = std::function<void(const QString &line)>;

    // The same bound as the home page's listener.
    static constexpr qsizetype kMaxBuffered = ChunkAssembler::kMaxBuffered;

    // A child of `socket`: it ends with the connection.
    ExchangeReader(QTcpSocket *socket, Pushed pushed, qsizetype maxBuffered = kMaxBuffered);

    // Starts an exchange: lines from now on are checked against `matcher`.
    // Call before writing the request, so that no answer can slip past.
    void expect(Matcher matcher, bool wholeDevice);
    // The answer: the first accepted line and, for a whole-device request,
    // every further accepted line received with it. A line the device leaves
    // unterminated is taken once it is accepted and `quiet` passes with no
    // more bytes. Throws AppException with "App timeout" when nothing answers
    // within `timeout`, and at once when the connection ends or the device
    // floods the buffer (the connection is then dropped).
    [[nodiscard]] QCoro::Task<QString> answer(std::chrono::milliseconds timeout, std::chrono::milliseconds quiet);
    // Ends the exchange: later lines are changes again.
    void stopExpecting();

private:
    void drain();
    void take(const QString &line);

    QPointer<QTcpSocket> m_socket;
    Pushed m_pushed;
    ChunkAssembler m_lines;
    Matcher m_matcher;
    bool m_wholeDevice = false;
    QStringList m_answer;
    QString m_failure;
};

} // namespace velanto
