#include "modules/home/controllers/zone_command_sender.h"

#include "core/device/socket_extensions.h"
#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"
#include "modules/home/controllers/home_connections.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <chrono>

namespace velanto {

namespace {
constexpr int kBurstMs = 200;
constexpr std::chrono::milliseconds kBandPause{100};

// The device needs the full pause between two bands; a coarse timer may end
// up to 5 % early.
QCoro::Task<void> bandPause()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(kBandPause);
    // Awaited as a timer, not as its timeout signal: the signal's private
    // argument reaches a generic signal awaiter as a null reference.
    co_await timer;
}
} // namespace

QCoro::Task<void> ZoneCommandSender::sendPaced(QList<ZoneSettings::Line> lines, QString mac)
{
    QPointer<QObject> owner = m_owner;
    co_await m_connections.whenReady(mac, kDeviceConnectTimeout);
    // The pause goes between two bands only: after the last one the lines
    // are done, and the page is not held under its barrier.
    for (const ZoneSettings::Line &line : lines) {
        if (!owner)
            co_return;
        if (line.pausedBefore) {
            co_await bandPause();
            if (!owner)
                co_return;
        }
        m_connections.send(line.line, {}, mac);
    }
}

ZoneCommandSender::ZoneCommandSender(HomeConnections &connections, QObject *owner, Failed failed)
    : m_connections(connections), m_owner(owner), m_failed(std::move(failed)), m_bursts(kBurstMs, owner)
{
}

QString ZoneCommandSender::burstKey(const QString &line)
{
    const QStringList fields = line.split(u',');
    QStringList key = fields.mid(0, 3);
    if (fields.value(0) == QLatin1String("qz_eq_set"))
        key.append(fields.value(3));
    if (key.size() > 1)
        key[1] = key.at(1).toLower();
    return key.join(u',');
}

void ZoneCommandSender::send(const QString &line, const QString &mac, Undo undo, bool debounce)
{
    if (!debounce) {
        deliver({{line}, std::move(undo)}, mac);
        return;
    }
    const QString key = burstKey(line);
    QPointer<QObject> owner = m_owner;
    const bool starts = m_bursts.call(key, [this, owner, key, line, mac] {
        if (!owner)
            return;
        guarded("_debounceSendCommand", [&] { deliver({{line}, m_burstUndo.take(key)}, mac); });
    });
    if (starts)
        m_burstUndo.insert(key, std::move(undo));
}

bool ZoneCommandSender::sendNow(const QStringList &lines, const QString &mac, Undo undo)
{
    return deliver({lines, std::move(undo)}, mac);
}

bool ZoneCommandSender::deliver(const Pending &pending, const QString &mac)
{
    const QString device = mac.toLower();
    // Behind lines already waiting, or until the connection being opened is there.
    if (m_waiting.contains(device) || (!m_connections.isReady(mac) && m_connections.isOpening())) {
        const bool first = !m_waiting.contains(device);
        m_waiting[device].append(pending);
        if (first)
            startDetached(m_owner, deliverWhenReady(mac), lcController(), QStringLiteral("_sendWhenConnected"));
        return true;
    }
    return write(pending, mac);
}

bool ZoneCommandSender::write(const Pending &pending, const QString &mac)
{
    for (const QString &line : pending.lines) {
        try {
            m_connections.send(line, {}, mac);
        } catch (...) {
            fail(line, mac, failureText(std::current_exception()), pending.undo);
            return false;
        }
    }
    return true;
}

QCoro::Task<void> ZoneCommandSender::deliverWhenReady(QString mac)
{
    QPointer<QObject> owner = m_owner;
    co_await m_connections.whenReady(mac, kDeviceConnectTimeout);
    if (!owner)
        co_return;
    // Whatever the wait's outcome, the lines go now: written, or failed and
    // undone like any line that cannot be written.
    const QList<Pending> waiting = m_waiting.take(mac.toLower());
    for (const Pending &pending : waiting)
        write(pending, mac);
}

void ZoneCommandSender::fail(const QString &line, const QString &mac, const QString &failure, Undo undo)
{
    startDetached(m_owner, failThenUndo(line, mac, failure, std::move(undo)), lcController(),
                  QStringLiteral("_commandFailed"));
}

QCoro::Task<void> ZoneCommandSender::failThenUndo(QString line, QString mac, QString failure, Undo undo)
{
    QPointer<QObject> owner = m_owner;
    try {
        QCoro::Task<void> failed = m_failed(line, mac, failure);
        co_await std::move(failed);
    } catch (...) {
        // A failed reconnection must not keep the local change alive: the
        // device never got the command.
        if (owner)
            qCCritical(lcController).noquote()
                << "Erro no comando [" + escapedControls(line) + "] --> " + loggedFailure(std::current_exception());
    }
    if (owner && undo)
        undo();
}

} // namespace velanto
