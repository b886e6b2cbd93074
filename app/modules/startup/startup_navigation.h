#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>

#include "core/models/project_model.h"

namespace velanto {

class DeviceMonitorController;
class Router;
class SettingsContract;

// The start-up page's controller and its one job: a short announcement scan
// (so stored devices carry fresh addresses), then the first real page: home
// when a project is stored, the configuration list otherwise. Whatever fails
// on the way, the user leaves the start-up page.
class StartupNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the application for the start-up page")
public:
    static constexpr std::chrono::seconds kScanDuration{4};

    StartupNavigation(SettingsContract *settings, DeviceMonitorController *monitor, Router *router,
                      QObject *parent = nullptr);

    // Runs the decision in its own task, after the page is built.
    Q_INVOKABLE void start();

    static QString targetRoute(const QList<ProjectModel> &projects);

private:
    [[nodiscard]] QCoro::Task<void> decide();
    void leaveFor(const QString &route);

    SettingsContract *m_settings;
    QPointer<DeviceMonitorController> m_monitor;
    QPointer<Router> m_router;
};

} // namespace velanto
