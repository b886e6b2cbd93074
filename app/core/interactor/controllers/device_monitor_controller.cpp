#include "core/interactor/controllers/device_monitor_controller.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <utility>

#include "core/interactor/repositories/settings_contract.h"
#include "core/utils/datagram_data_parser.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"
#include "core/utils/udp_log_text.h"

namespace velanto {

DeviceMonitorController::DeviceMonitorController(SettingsContract *settings, quint16 udpPort, QObject *parent)
    : BaseController(PageState::initial(), parent), UdpMixin(this, udpPort), m_settings(settings)
{
    m_refreshPace.setSingleShot(true);
    m_refreshPace.setInterval(kRefreshPace);
    QObject::connect(&m_refreshPace, &QTimer::timeout, this,
                     [this] { guarded("_flushRefreshes", [this] { _flushRefreshes(); }); });
}

DeviceMonitorController::~DeviceMonitorController()
{
    // The window's end must not run against a half-destroyed monitor.
    if (QUdpSocket *socket = udpSocket())
        QObject::disconnect(socket, nullptr, this, nullptr);
    UdpMixin::stopServer();
}

QCoro::Task<void> DeviceMonitorController::startDeviceMonitor(const QString &label, std::optional<int> cycleDuration)
{
    if (m_running && m_label == label)
        co_return;
    if (m_running) {
        m_monitorHasStateChanges.setValue(false);
        stopDeviceMonitor();
        UdpMixin::stopServer();
    }
    m_running = true;
    m_label = label;

    const int seconds = std::clamp(cycleDuration.value_or(kShortestCycleSeconds), kShortestCycleSeconds,
                                   kLongestCycleSeconds);
    const std::chrono::milliseconds cycle = std::chrono::seconds(seconds);
    qCInfo(lcMonitor).noquote() << _logPrefix() + QStringLiteral("START [") + QString::number(cycle.count())
                                       + QStringLiteral("ms]");

    startDetached(this, _runScan(kDefaultWindow, nullptr), lcMonitor(), QStringLiteral("_runScan"));

    // Precise like the windows: a window of one cycle closes before the tick
    // that follows it binds the next one.
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(cycle);
    connect(timer, &QTimer::timeout, this, [this, cycle] { _onTick(cycle); });
    timer->start();
    m_cycleTimer = timer;
}

void DeviceMonitorController::stopDeviceMonitor(bool stopServer)
{
    if (stopServer)
        UdpMixin::stopServer();
    _cancelPendingScan();
    if (m_cycleTimer) {
        m_cycleTimer->stop();
        m_cycleTimer->deleteLater();
        m_cycleTimer = nullptr;
    }
    qCInfo(lcMonitor).noquote() << _logPrefix() + QStringLiteral("STOP");
    m_running = false;
}

QCoro::Task<void> DeviceMonitorController::scanDevices(bool awaitFinish, std::chrono::milliseconds duration,
                                                       bool updateActives)
{
    QPointer<DeviceMonitorController> self(this);
    QUdpSocket *socket = co_await startServer();
    if (!self)
        co_return;
    m_seenSerials.clear();
    _listen(socket, duration, updateActives);
    if (awaitFinish) {
        // Precise timers of equal length fire in the order they were started,
        // so a window that runs its full length has ended when this wait does.
        QTimer deadline;
        deadline.setTimerType(Qt::PreciseTimer);
        deadline.setSingleShot(true);
        deadline.start(duration);
        co_await deadline;
    }
}

void DeviceMonitorController::ingestStateChanges()
{
    m_monitorHasStateChanges.setValue(false);
}

void DeviceMonitorController::_onTick(std::chrono::milliseconds cycle)
{
    // The tick's scan would complete one cycle after its bind; until then it
    // counts as in progress. Nothing waits for it: a coroutine suspended for a
    // whole cycle would outlive a stopped monitor.
    // The window this tick's bind ends has run for one cycle, a little less
    // than its own time-out: it counts as complete.
    if (m_window)
        m_window->complete = true;
    auto pending = std::make_shared<PendingScan>();
    pending->end = QDeadlineTimer(cycle, Qt::PreciseTimer);
    m_pendingScan = pending;
    startDetached(this, _runScan(cycle, pending), lcMonitor(), QStringLiteral("_runScan"));
}

// The windows the monitor starts itself: a failed bind is only logged, and the
// next tick tries again.
QCoro::Task<void> DeviceMonitorController::_runScan(std::chrono::milliseconds duration,
                                                    std::shared_ptr<PendingScan> pending)
{
    // Only copies are touched after the wait: the monitor may be gone by then.
    const QString prefix = _logPrefix();
    try {
        co_await scanDevices(false, duration, true);
    } catch (const std::exception &e) {
        qCWarning(lcMonitor).noquote() << prefix + QString::fromUtf8(e.what());
        if (pending)
            pending->over = true;
    }
}

// Cancelling the running tick's window ends it at once (its online-flag update
// then uses the serials heard so far) and stops the cycle; stopDeviceMonitor
// is the only caller, so the cancellation does not stop the monitor again.
void DeviceMonitorController::_cancelPendingScan()
{
    std::shared_ptr<PendingScan> pending = std::move(m_pendingScan);
    if (!pending || !pending->inProgress())
        return;
    pending->over = true;
    if (m_cycleTimer)
        m_cycleTimer->stop();
    UdpMixin::stopServer();
}

void DeviceMonitorController::_listen(QUdpSocket *socket, std::chrono::milliseconds duration, bool updateActives)
{
    auto window = std::make_shared<Window>();
    m_window = window;
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { _readDatagrams(socket); });
    // Closing the socket ends the window, whoever closes it: the window's own
    // time-out, the bind of a newer window or a stop.
    connect(socket, &QAbstractSocket::stateChanged, this,
            [this, socket, window, updateActives](QAbstractSocket::SocketState state) {
                if (state == QAbstractSocket::UnconnectedState)
                    _endWindow(socket, *window, updateActives);
            });
    QTimer::singleShot(duration, Qt::PreciseTimer, socket, [socket, window] {
        window->complete = true;
        socket->close();
    });
}

void DeviceMonitorController::_readDatagrams(QUdpSocket *socket)
{
    while (socket->state() == QAbstractSocket::BoundState && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        try {
            const auto [serial, firmware, mac] = DatagramDataParser::getSerialMacAndFirmware(datagram.data());
            // Anyone may announce any serial number, as often as they like: only
            // the projects' devices are logged and remembered, so neither the
            // log nor the window's set grows with what strangers send.
            const QList<DeviceModel> stored = m_settings->devices();
            if (std::none_of(stored.cbegin(), stored.cend(),
                             [&](const DeviceModel &device) { return device.serialNumber() == serial; }))
                continue;
            const QString ip = UdpLogText::addressText(datagram.senderAddress());
            qCDebug(lcMonitor).noquote() << _logPrefix() + escapedControls(serial) + QStringLiteral(" -> ") + ip;
            _refreshDevice(firmware, ip, serial);
            m_seenSerials.insert(serial);
        } catch (const std::exception &) {
            // Not an announcement, or the store refused the device: the window goes on.
        }
    }
}

void DeviceMonitorController::_endWindow(QUdpSocket *socket, const Window &window, bool updateActives)
{
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (m_window.get() == &window)
        m_window.reset();
    forgetSocket(socket);
    socket->deleteLater();
    // Called from the socket's own state change: a store that cannot be
    // read (closed for an import) must not end the program. A window cut
    // short (the scanner takes the port, the monitor stops) has not listened
    // long enough to call anyone silent; what it heard is still news.
    // What the window heard is stored before anyone is called silent or
    // online, and before the scan that waits for this window returns.
    m_refreshPace.stop();
    guarded("_flushRefreshes", [this] { _flushRefreshes(); });
    if (updateActives) {
        if (window.complete)
            guarded("_updateActives", [this] { _updateActives(); });
        else
            guarded("_markHeardOnline", [this] { _markHeardOnline(); });
    }
    m_seenSerials.clear();
}

void DeviceMonitorController::_refreshDevice(const QString &firmware, const QString &ip, const QString &serial)
{
    const QList<DeviceModel> devices = m_settings->devices();
    const auto stored = std::find_if(devices.cbegin(), devices.cend(),
                                     [&](const DeviceModel &device) { return device.serialNumber() == serial; });
    if (stored == devices.cend())
        return;
    const bool unchanged = stored->ip() == ip && stored->version() == firmware;
    if (m_refreshPace.isActive()) {
        const auto pending = m_refreshes.constFind(serial);
        if (pending != m_refreshes.cend() ? pending->ip != ip || pending->firmware != firmware : !unchanged)
            ++m_changesHeard;
        if (unchanged)
            m_refreshes.remove(serial);
        else
            m_refreshes.insert(serial, {ip, firmware});
        return;
    }
    if (unchanged)
        return;
    _writeRefresh(*stored, ip, firmware);
    m_refreshPace.start();
}

void DeviceMonitorController::_writeRefresh(const DeviceModel &stored, const QString &ip, const QString &firmware)
{
    startDetached(this, m_settings->saveDevice(stored.copyWith({.ip = ip, .version = firmware})), lcMonitor(),
                  _logPrefix() + QStringLiteral("saveDevice"));
    m_monitorHasStateChanges.setValue(true);
}

void DeviceMonitorController::_flushRefreshes()
{
    if (m_changesHeard > 1)
        qCInfo(lcMonitor).noquote() << _logPrefix()
                                           + QStringLiteral("%1 address or firmware changes heard in %2 ms; the latest is kept")
                                                 .arg(m_changesHeard)
                                                 .arg(kRefreshPace.count());
    m_changesHeard = 0;
    const QHash<QString, Refresh> refreshes = std::exchange(m_refreshes, {});
    if (refreshes.isEmpty())
        return;
    bool wrote = false;
    for (const DeviceModel &stored : m_settings->devices()) {
        const auto heard = refreshes.constFind(stored.serialNumber());
        if (heard == refreshes.cend() || (stored.ip() == heard->ip && stored.version() == heard->firmware))
            continue;
        _writeRefresh(stored, heard->ip, heard->firmware);
        wrote = true;
    }
    if (wrote)
        m_refreshPace.start();
}

void DeviceMonitorController::_updateActives()
{
    const QList<DeviceModel> devices = m_settings->devices();
    for (const DeviceModel &device : devices) {
        const bool online = m_seenSerials.contains(device.serialNumber());
        if (online == device.active())
            continue;
        startDetached(this, m_settings->saveDevice(device.copyWith({.active = online})), lcMonitor(),
               _logPrefix() + QStringLiteral("saveDevice"));
        m_monitorHasStateChanges.setValue(true);
    }
}

void DeviceMonitorController::_markHeardOnline()
{
    const QList<DeviceModel> devices = m_settings->devices();
    for (const DeviceModel &device : devices) {
        if (device.active() || !m_seenSerials.contains(device.serialNumber()))
            continue;
        startDetached(this, m_settings->saveDevice(device.copyWith({.active = true})), lcMonitor(),
               _logPrefix() + QStringLiteral("saveDevice"));
        m_monitorHasStateChanges.setValue(true);
    }
}

QString DeviceMonitorController::_logPrefix() const
{
    return QStringLiteral("MONITOR [") + m_label + QStringLiteral("] --> ");
}

} // namespace velanto
