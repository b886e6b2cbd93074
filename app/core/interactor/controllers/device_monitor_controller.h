#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QProperty>
#include <QSet>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include "core/interactor/controllers/base_controller.h"
#include "core/interactor/controllers/udp_mixin.h"
#include "core/models/device_model.h"

class QUdpSocket;

namespace velanto {

class SettingsContract;

// Keeps the stored devices in step with the announcements heard on the
// network: in consecutive listening windows it refreshes the address and
// firmware of every stored device that announces itself and, at the end of a
// window, marks each stored device online or offline. Every store write raises
// `monitorHasStateChanges`, which its users follow to reload their projects.
class DeviceMonitorController : public velanto::BaseController, public UdpMixin {
    Q_OBJECT
    Q_PROPERTY(bool monitorHasStateChanges READ monitorHasStateChanges NOTIFY monitorHasStateChangesChanged
                   BINDABLE bindableMonitorHasStateChanges)
public:
    static constexpr std::chrono::milliseconds kDefaultWindow{8000};
    static constexpr int kShortestCycleSeconds = 8;
    static constexpr int kLongestCycleSeconds = 20;

    explicit DeviceMonitorController(SettingsContract *settings, quint16 udpPort = kAnnouncementPort,
                                     QObject *parent = nullptr);
    ~DeviceMonitorController() override;

    // Runs windows every `cycleDuration` seconds (8 when absent, kept within
    // 8..20) under `label` until stopped; completes once scheduled. A start
    // under another label takes the monitor over from its current user.
    [[nodiscard]] QCoro::Task<void> startDeviceMonitor(const QString &label, std::optional<int> cycleDuration = std::nullopt);
    void stopDeviceMonitor(bool stopServer = false);

    // One listening window of `duration`. Completes once the socket is bound,
    // or with `awaitFinish` once `duration` has passed since the bind. A failed
    // bind fails the task.
    [[nodiscard]] QCoro::Task<void> scanDevices(bool awaitFinish = false, std::chrono::milliseconds duration = kDefaultWindow,
                                  bool updateActives = false);

    Q_INVOKABLE void ingestStateChanges();

    bool monitorHasStateChanges() const { return m_monitorHasStateChanges.value(); }
    QBindable<bool> bindableMonitorHasStateChanges() { return QBindable<bool>(&m_monitorHasStateChanges); }

signals:
    void monitorHasStateChangesChanged();

private:
    // The window started by the latest timer tick.
    struct PendingScan {
        QDeadlineTimer end;
        bool over = false; // cancelled, or its bind failed
        bool inProgress() const { return !over && !end.hasExpired(); }
    };

    // One listening window. It is complete when it ran its whole length: ended
    // by its own time-out, or by the bind of the next window of the cycle.
    struct Window {
        bool complete = false;
    };

    void _onTick(std::chrono::milliseconds cycle);
    [[nodiscard]] QCoro::Task<void> _runScan(std::chrono::milliseconds duration, std::shared_ptr<PendingScan> pending);
    void _cancelPendingScan();
    void _listen(QUdpSocket *socket, std::chrono::milliseconds duration, bool updateActives);
    void _readDatagrams(QUdpSocket *socket);
    void _endWindow(QUdpSocket *socket, const Window &window, bool updateActives);
    void _refreshDevice(const QString &firmware, const QString &ip, const QString &serial);
    // Writes what was heard meanwhile of each device's address and firmware.
    void _flushRefreshes();
    void _writeRefresh(const DeviceModel &stored, const QString &ip, const QString &firmware);
    void _updateActives();
    void _markHeardOnline();
    QString _logPrefix() const;

    SettingsContract *m_settings;
    bool m_running = false;
    QString m_label;
    QSet<QString> m_seenSerials;
    // A device's address or firmware heard changed is written at once, then
    // at most once per pace: a device (or a forger) flipping its address
    // thousands of times a second must not queue a write of the whole
    // project list for each. Latest heard per serial, not yet written; bounded
    // by the stored devices.
    static constexpr std::chrono::milliseconds kRefreshPace{250};
    struct Refresh {
        QString ip;
        QString firmware;
    };
    QHash<QString, Refresh> m_refreshes;
    QTimer m_refreshPace;
    // Changes heard within the current pace, for one log line per pace.
    int m_changesHeard = 0;
    QPointer<QTimer> m_cycleTimer;
    std::shared_ptr<PendingScan> m_pendingScan;
    // The window of the socket held, if any.
    std::shared_ptr<Window> m_window;
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(DeviceMonitorController, bool, m_monitorHasStateChanges, false,
                                         &DeviceMonitorController::monitorHasStateChangesChanged)
};

} // namespace velanto
