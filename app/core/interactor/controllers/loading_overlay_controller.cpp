/*
 * Turns the state changes of an attached page into toasts, an error count and, when errors repeat,
 * a probe of the page's device. attach connects the page to _onPageState, which raises the probing
 * flag and queues the probe. The probe coroutine alternates tries and pauses; once the device
 * answers, it writes success to the page, and that write returns through the reaction to lower the
 * flag and clear the count. Two flags stay separate: m_probing says a probe is wanted,
 * m_probeRunning that its loop has not ended.
 */
#include "core/interactor/controllers/loading_overlay_controller.h"

#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/toasts.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

namespace velanto {

// Settings, monitor and toasts are borrowed: the destructor deletes none of them, so they must
// stay valid while the overlay uses them.
LoadingOverlayController::LoadingOverlayController(SettingsContract *settings, DeviceMonitorController *monitor,
                                                   Toasts *toasts, std::chrono::milliseconds retryDelay,
                                                   quint16 devicePort, QObject *parent)
    : BaseController(PageState::initial(), parent),
      m_settings(settings),
      m_monitor(monitor),
      m_toasts(toasts),
      m_retryDelay(retryDelay),
      m_sessions(new DeviceSessions({.port = devicePort}, this))
{
}

LoadingOverlayController::~LoadingOverlayController() = default;

// A null object or one that is not a BaseController clears m_page and registers nothing.
void LoadingOverlayController::attach(QObject *pageController)
{
    auto *page = qobject_cast<BaseController *>(pageController);
    m_page = page;
    if (!page)
        return;
    registerReactions(kOwner, {reactTo<PageState>(page->bindableState(),
                                                  [this](const PageState &state) { _onPageState(state); })});
}

// Only success clears the count; loading and idle leave it alone. So error, idle, error counts 2:
// the first error just shows a toast, the second starts the probe if an address is set.
void LoadingOverlayController::_onPageState(const PageState &state)
{
    m_overlayPageState.setValue(state);
    if (state.isError()) {
        incrementErrorCounter();
        m_toasts->showError(state.message(), {}, 2000);
        // Without an address a probe could never succeed and would cover the
        // page for good; such pages only show their errors.
        if (m_errorCounter.value() > 1 && !m_ip.isEmpty()) {
            emit unavailable();
            startPulling();
            // Not from inside the page state's own change notification: the
            // probe writes that state.
            QTimer::singleShot(0, this, &LoadingOverlayController::_startProbe);
        }
    } else if (state.isSuccess()) {
        m_toasts->dismissAll();
        resetErrorCounter();
        stopPulling();
        emit succeeded();
    }
}

void LoadingOverlayController::_startProbe()
{
    // One probe per overlay: a second one would share and break the first's
    // connection attempt. The running one keeps going while the flag is set.
    if (m_probeRunning || !m_probing)
        return;
    startDetached(this, checkDeviceAvailability(m_ip, m_macAddress, m_page), lcController(),
                  QStringLiteral("checkDeviceAvailability"));
}

// The address and MAC are taken by value, so changing the properties later does not redirect a
// running probe. The overlay may be destroyed during any wait, hence the check of self before
// members are touched again.
QCoro::Task<void> LoadingOverlayController::checkDeviceAvailability(QString ip, QString macAddress,
                                                                    QPointer<BaseController> page)
{
    QPointer<LoadingOverlayController> self(this);
    m_probeRunning = true;
    while (true) {
        if (!page)
            break;
        page->_update(PageState::loading());
        m_overlayPageState.setValue(page->state());
        // Repeated each round: this returns at once while the monitor already runs under this
        // label, and takes it back if another label has claimed it.
        co_await m_monitor->startDeviceMonitor(kOwner);
        if (!self)
            co_return;

        const bool online = co_await m_sessions->answers(ip);
        if (!self)
            co_return;

        if (online) {
            qCInfo(lcController).noquote() << QStringLiteral("[DBG] Device [%1] -> ONLINE").arg(escapedControls(ip));
            m_monitor->stopDeviceMonitor();
            m_probeRunning = false;
            if (page) {
                page->_update(PageState::success());
                m_overlayPageState.setValue(page->state());
            }
            co_return;
        }

        // Ends at the retry signal or after m_retryDelay, whichever comes first. A retryNow during
        // the connection attempt is not remembered, as nothing listens for the signal then.
        co_await qCoro(this, &LoadingOverlayController::retryRequested, m_retryDelay);
        if (!self)
            co_return;
        if (!m_probing)
            break;
        ip = _nextAddress(ip, macAddress);
        qCInfo(lcController).noquote() << QStringLiteral("[DBG] Check availability at [%1]").arg(escapedControls(ip));
    }
    m_probeRunning = false;
}

// Looks the device up by MAC, since the monitor may have stored a new address for it meanwhile.
// Without settings, a match or a stored address, the current one is kept.
QString LoadingOverlayController::_nextAddress(const QString &ip, const QString &macAddress) const
{
    if (!m_settings)
        return ip;
    const QList<DeviceModel> devices = m_settings->devices();
    for (const DeviceModel &device : devices)
        if (device.macAddress() == macAddress)
            return device.ip().isEmpty() ? ip : device.ip();
    return ip;
}

bool LoadingOverlayController::startPulling()
{
    _setProbing(true);
    return m_probing;
}

bool LoadingOverlayController::stopPulling()
{
    _setProbing(false);
    return m_probing;
}

// The flag changes before the signal, so handlers read the new value; setting the same value again
// emits nothing.
void LoadingOverlayController::_setProbing(bool on)
{
    if (m_probing == on)
        return;
    m_probing = on;
    emit waitingForDeviceChanged();
}

void LoadingOverlayController::retryNow()
{
    emit retryRequested();
}

void LoadingOverlayController::incrementErrorCounter()
{
    m_errorCounter.setValue(m_errorCounter.value() + 1);
}

void LoadingOverlayController::resetErrorCounter()
{
    m_errorCounter.setValue(0);
}

void LoadingOverlayController::dispose()
{
    baseDispose(kOwner);
    resetErrorCounter();
    m_overlayPageState.setValue(PageState::initial());
    // The page is going away: its probe ends with it, and so does the monitor
    // run the probe started.
    if (m_probing) {
        stopPulling();
        // If the queued _startProbe has not run yet, the monitor is left alone, and that call then
        // finds the flag lowered and returns.
        if (m_probeRunning)
            m_monitor->stopDeviceMonitor();
    }
}

} // namespace velanto
