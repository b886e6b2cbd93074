#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/models/project_model.h"

namespace velanto {

// What controllers remember between runs: the projects with everything in them,
// the project last shown and the home view mode. Writes change the in-memory
// contents at once; their tasks complete when the frame is in the file, and a
// caller that does not need that may drop them.
class SettingsContract {
public:
    virtual ~SettingsContract() = default;

    virtual QList<ProjectModel> projects() const = 0;
    virtual QList<DeviceModel> devices() const = 0;
    virtual QString lastProjectId() const = 0;
    virtual QCoro::Task<void> setLastProjectId(const QString &id) = 0;
    virtual bool expandedViewMode() const = 0;
    virtual QCoro::Task<void> setExpandedViewMode(bool expanded) = 0;

    virtual QCoro::Task<void> saveProjects(const QList<ProjectModel> &projects) = 0;
    virtual QCoro::Task<void> saveProject(const ProjectModel &project) = 0;
    virtual QCoro::Task<void> saveDevice(const DeviceModel &device) = 0;
    virtual QCoro::Task<void> removeProject(const QString &id) = 0;
    virtual QCoro::Task<void> removeDevice(const QString &serialNumber, const QString &projectId) = 0;
};

} // namespace velanto
