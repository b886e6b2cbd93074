#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

#include "core/utils/debouncer.h"

namespace velanto {

class HomeConnections;

// How the home page's zone commands leave: written at once, or for sliders
// once a burst of changes settles (only the burst's last line goes out), never
// waiting for the reply. A line that cannot be written is handed to the
// failure step, then its local change is undone: the device never got it.
class ZoneCommandSender {
public:
    // What a failed line sets off before its change is undone (showing the
    // error, reconnecting).
    using Failed = std::function<QCoro::Task<void>(QString line, QString mac, QString failure)>;
    using Undo = std::function<void()>;

    ZoneCommandSender(HomeConnections &connections, QObject *owner, Failed failed);

    // `line` for the device with `mac`; `undo` runs when it cannot be written.
    void send(const QString &line, const QString &mac, Undo undo, bool debounce = true);
    // The failure path of a line that was not written, for a caller that
    // wrote it itself.
    void fail(const QString &line, const QString &mac, const QString &failure, Undo undo);

private:
    QCoro::Task<void> failThenUndo(QString line, QString mac, QString failure, Undo undo);

    HomeConnections &m_connections;
    QPointer<QObject> m_owner;
    Failed m_failed;
    Debouncer m_debouncer;
};

} // namespace velanto
