#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

#include "core/utils/debouncer.h"
#include "core/utils/zone_settings.h"

namespace velanto {

class HomeConnections;

// How the home page's zone commands leave: written at once, or for sliders
// once a burst of changes settles (only the burst's last line goes out), never
// waiting for the reply. Each zone's setting (and each equaliser band) has a
// burst of its own, so one slider never swallows another's change. A line
// that cannot be written is handed to the failure step, then its local change
// is undone to what the device had before the burst: the device never got it.
// Lines given while the connections are still being opened wait for them (no
// longer than a connect may take) and leave in the order given.
class ZoneCommandSender {
public:
    // What a failed line sets off before its change is undone (showing the
    // error, reconnecting).
    using Failed = std::function<QCoro::Task<void>(QString line, QString mac, QString failure)>;
    using Undo = std::function<void()>;

    ZoneCommandSender(HomeConnections &connections, QObject *owner, Failed failed);

    // `line` for the device with `mac`; `undo` runs when it cannot be written.
    void send(const QString &line, const QString &mac, Undo undo, bool debounce = true);
    // Several lines written at once, in order; the first that cannot be
    // written stops the rest and is failed with `undo`. False when that
    // happened at once (nothing waits).
    bool sendNow(const QStringList &lines, const QString &mac, Undo undo);
    // Lines written in order once the device's connection is ready (no
    // longer than a connect may take), each paused before as it asks; the
    // first that cannot be written ends the rest with its failure.
    [[nodiscard]] QCoro::Task<void> sendPaced(QList<ZoneSettings::Line> lines, QString mac);
    // The failure path of a line that was not written, for a caller that
    // wrote it itself.
    void fail(const QString &line, const QString &mac, const QString &failure, Undo undo);

    // The burst a line belongs to: its device, command word and target (and
    // the band of an equaliser line).
    static QString burstKey(const QString &line);

private:
    struct Pending {
        QStringList lines;
        Undo undo;
    };
    bool deliver(const Pending &pending, const QString &mac);
    bool write(const Pending &pending, const QString &mac);
    [[nodiscard]] QCoro::Task<void> deliverWhenReady(QString mac);
    [[nodiscard]] QCoro::Task<void> failThenUndo(QString line, QString mac, QString failure, Undo undo);

    HomeConnections &m_connections;
    QPointer<QObject> m_owner;
    Failed m_failed;
    KeyedDebouncer m_bursts;
    // Per burst, the undo of its first change: back to what the device had.
    QHash<QString, Undo> m_burstUndo;
    // Per device (MAC in lower case), what waits for its connection, in order.
    QHash<QString, QList<Pending>> m_waiting;
};

} // namespace velanto
