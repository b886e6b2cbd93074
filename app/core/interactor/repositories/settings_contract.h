#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/models/device_model.h"
#include "core/models/project_model.h"

namespace velanto {

// What controllers know of the settings store. Writes change the in-memory
// contents at once; the returned task completes when the change is in the file,
// so callers that only need the new contents may drop it.
class SettingsContract {
public:
    virtual ~SettingsContract() = default;

    virtual QList<ProjectModel> projects() const = 0;
    virtual QList<DeviceModel> devices() const = 0;

    virtual QString lastProjectId() const = 0;
    virtual QCoro::Task<void> setLastProjectId(const QString &) = 0;
    virtual bool expandedViewMode() const = 0;
    virtual QCoro::Task<void> setExpandedViewMode(bool) = 0;

    virtual QCoro::Task<void> saveProjects(const QList<ProjectModel> &) = 0;
    virtual QCoro::Task<void> saveProject(const ProjectModel &) = 0;
    virtual QCoro::Task<void> saveDevice(const DeviceModel &) = 0;
    virtual QCoro::Task<void> removeProject(const QString &id) = 0;
    virtual QCoro::Task<void> removeDevice(const QString &serialNumber, const QString &projectId) = 0;
};

} // namespace velanto
