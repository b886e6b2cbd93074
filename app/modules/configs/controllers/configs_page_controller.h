#pragma once

#include <QList>
#include <QProperty>
#include <QtQml/qqmlregistration.h>

#include "core/interactor/controllers/base_controller.h"
#include "core/models/project_model.h"
#include "core/models/record_list_model.h"

namespace velanto {

class SettingsContract;

// The configuration list: the stored projects from which the technician picks
// a device. One per page.
class ConfigsPageController : public velanto::BaseController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Configuration list controllers come from the service registry")
    Q_PROPERTY(QList<velanto::ProjectModel> projects READ projects NOTIFY projectsChanged BINDABLE bindableProjects)
    // `projects` row by row, for the screen.
    Q_PROPERTY(velanto::RecordListModel *projectList READ projectList CONSTANT)
public:
    static inline const QString kOwner = QStringLiteral("ConfigsPageController");

    explicit ConfigsPageController(SettingsContract *settings, QObject *parent = nullptr);
    ~ConfigsPageController() override;

    QList<ProjectModel> projects() const { return m_projects.value(); }
    QBindable<QList<ProjectModel>> bindableProjects() { return &m_projects; }
    RecordListModel *projectList() const { return m_projectList; }

    // Projects without any device are what an abandoned setup leaves behind:
    // when no project has a device, the stored list is emptied.
    Q_INVOKABLE void syncDevices();
    Q_INVOKABLE void removeProject(const velanto::ProjectModel &project);
    Q_INVOKABLE void dispose();

signals:
    void projectsChanged();

private:
    void reload();

    Q_OBJECT_BINDABLE_PROPERTY(ConfigsPageController, QList<ProjectModel>, m_projects,
                               &ConfigsPageController::projectsChanged)
    SettingsContract *m_settings;
    RecordListModel *m_projectList;
};

} // namespace velanto
