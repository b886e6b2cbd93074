#pragma once

#include <QPointer>
#include <QProperty>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

#include "core/interactor/controllers/base_controller.h"
#include "core/device/device_sessions.h"

namespace velanto {

class DeviceMonitorController;
class SettingsContract;
class Toasts;

// Follows the page state of the page it covers: shows every error as a toast,
// and when errors repeat on a device's page, treats the device as unreachable
// and probes it (with the page covered and the device monitor running, so a
// device that moved is found under its new address) until it answers again.
// The base is named with its namespace: Qt 6.4's QML type registrar finds a base
// class only by the name written here, and QML then sees the page `state`.
class LoadingOverlayController : public velanto::BaseController {
    Q_OBJECT
    Q_PROPERTY(velanto::PageState overlayPageState READ overlayPageState NOTIFY overlayPageStateChanged
                   BINDABLE bindableOverlayPageState)
    Q_PROPERTY(int errorCounter READ errorCounter NOTIFY errorCounterChanged BINDABLE bindableErrorCounter)
    // The device of the covered page; empty when the page does not belong to one.
    Q_PROPERTY(QString ip MEMBER m_ip NOTIFY ipChanged)
    Q_PROPERTY(QString macAddress MEMBER m_macAddress NOTIFY macAddressChanged)
    // The page is covered because its device does not answer (not a plain wait).
    Q_PROPERTY(bool waitingForDevice READ waitingForDevice NOTIFY waitingForDeviceChanged)
public:
    static inline const QString kOwner = QStringLiteral("LoadingOverlayController");
    static constexpr std::chrono::milliseconds kRetryDelay{4000};

    LoadingOverlayController(SettingsContract *settings, DeviceMonitorController *monitor, Toasts *toasts,
                             std::chrono::milliseconds retryDelay = kRetryDelay,
                             quint16 devicePort = kDeviceCommandPort, QObject *parent = nullptr);
    ~LoadingOverlayController() override;

    // Starts following `page`'s state.
    Q_INVOKABLE void attach(QObject *page);

    [[nodiscard]] QCoro::Task<void> checkDeviceAvailability(QString ip, QString macAddress, QPointer<BaseController> page);

    bool startPulling();
    bool stopPulling();
    void incrementErrorCounter();
    void resetErrorCounter();
    Q_INVOKABLE void dispose();
    bool waitingForDevice() const { return m_probing; }
    // The user asks: the device is tried again now, not after the pause.
    Q_INVOKABLE void retryNow();

    PageState overlayPageState() const { return m_overlayPageState.value(); }
    QBindable<PageState> bindableOverlayPageState() { return QBindable<PageState>(&m_overlayPageState); }
    int errorCounter() const { return m_errorCounter.value(); }
    QBindable<int> bindableErrorCounter() { return QBindable<int>(&m_errorCounter); }

signals:
    void overlayPageStateChanged();
    void errorCounterChanged();
    void ipChanged();
    void macAddressChanged();
    // The covered page's callbacks.
    void unavailable();
    void succeeded();
    void waitingForDeviceChanged();
    void retryRequested();

private:
    void _onPageState(const PageState &state);
    void _startProbe();
    QString _nextAddress(const QString &ip, const QString &macAddress) const;
    void _setProbing(bool on);

    SettingsContract *m_settings;
    DeviceMonitorController *m_monitor;
    Toasts *m_toasts;
    std::chrono::milliseconds m_retryDelay;
    DeviceSessions *m_sessions;
    QPointer<BaseController> m_page;
    QString m_ip;
    QString m_macAddress;
    bool m_probing = false;
    bool m_probeRunning = false;
    Q_OBJECT_BINDABLE_PROPERTY(LoadingOverlayController, PageState, m_overlayPageState,
                               &LoadingOverlayController::overlayPageStateChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(LoadingOverlayController, int, m_errorCounter, 0,
                                         &LoadingOverlayController::errorCounterChanged)
};

} // namespace velanto
