#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

#include "core/device/chunk_assembler.h"
#include "core/device/device_transport.h"
#include "core/device/pending_replies.h"
#include "core/device/socket_extensions.h"

namespace velanto {

struct SessionSettings {
    quint16 port = kDeviceCommandPort;
    // How a session reaches its device; TCP to `port` when none is given.
    DeviceConnector connector;
    std::chrono::milliseconds connect = kDeviceConnectTimeout;
    CommandTimeouts replies;
    // A device that never ends its line must not grow the buffer without
    // bound; far above any real reply (a whole-device query is well under a
    // kilobyte).
    qsizetype maxLine = 1024 * 1024;
};

// The link to one device: its connection, the commands sent on it that still
// wait for their reply, and every line the device sends, read line by line
// whatever the reads hold. Sessions are made by the registry
// (DeviceSessions) only.
//
// Lines are written without waiting (`send`). What the device sends comes
// back through the signals: `received` with the state lines of one read,
// answers and changes made elsewhere alike (the device's reply has the last
// word); `refused` with each line by which the device refused a command;
// `unconfirmed` for a command the device refused or left unanswered;
// `failed` when the connection breaks or the device floods it.
class DeviceSession : public QObject {
    Q_OBJECT
public:
    const QString &address() const { return m_address; }
    const QString &macAddress() const { return m_macAddress; }
    // The current link to the device; null while there is none.
    DeviceTransport *transport() const { return m_transport; }
    bool isConnected() const { return m_transport && m_transport->isOpen(); }
    // Connected, and what the device sends is read.
    bool isListening() const { return m_listening && isConnected(); }
    const PendingReplies &pending() const { return *m_pending; }

    // A new connection to the device, within the connect bound; the old one
    // (if any) is closed once the new one is there, and its commands are
    // forgotten. Throws AppException when the device cannot be reached.
    [[nodiscard]] QCoro::Task<void> open();
    // Starts reading what the device sends; bytes that came meanwhile included.
    void listen();
    void close();

    // Writes one command line and notes it as waiting for its reply. A line
    // that cannot be written destroys the connection and throws
    // "Enviar comando [address][line] -> " + the cause.
    void send(const QString &line);

signals:
    void received(const QString &lines);
    void refused(const QString &line);
    void unconfirmed(const velanto::UnconfirmedCommand &command);
    void failed(const QString &message);

private:
    friend class DeviceSessions;
    DeviceSession(QString address, QString macAddress, SessionSettings settings, QObject *parent);
    void setMacAddress(const QString &macAddress);
    void drain();
    void takeLine(const QString &line, QStringList &data, QStringList &refusals);
    void resetPending();
    void drop();
    void write(const QString &line);

    QString m_address;
    QString m_macAddress;
    SessionSettings m_settings;
    QPointer<DeviceTransport> m_transport;
    PendingReplies *m_pending = nullptr;
    bool m_listening = false;
    ChunkAssembler m_lines;
    quint64 m_generation = 0;
};

} // namespace velanto
