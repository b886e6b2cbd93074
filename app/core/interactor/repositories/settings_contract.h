#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/box/box.h"
#include "core/models/project_model.h"
#include "core/models/scene_model.h"

namespace velanto {

// What controllers remember between runs: the projects with everything in them,
// the project last shown and the home view mode.
//
// Writers never throw. They change the in-memory contents at once and return a
// task that completes when the frame is in the file; every failure (the box is
// closed; a value cannot be encoded; the file write fails) is a failure of that
// task, and the in-memory contents are back at the value before it. A caller that does not await
// the task hands it to startDetached() (core/utils/task_failure.h), which logs the
// failure; a dropped task loses it silently. Since every save writes the whole
// list, the first save after the box is open again stores everything.
//
// Readers throw while the box is closed.
class SettingsContract {
public:
    virtual ~SettingsContract() = default;

    virtual QList<ProjectModel> projects() const = 0;
    virtual QList<DeviceModel> devices() const = 0;
    virtual QString lastProjectId() const = 0;
    [[nodiscard]] virtual QCoro::Task<void> setLastProjectId(const QString &id) = 0;
    virtual bool expandedViewMode() const = 0;
    [[nodiscard]] virtual QCoro::Task<void> setExpandedViewMode(bool expanded) = 0;

    [[nodiscard]] virtual QCoro::Task<void> saveProjects(const QList<ProjectModel> &projects) = 0;
    [[nodiscard]] virtual QCoro::Task<void> saveProject(const ProjectModel &project) = 0;
    // saveProject for state the devices reported: readers see it at once, but
    // the file gets it at most a few times a second, with the latest state.
    // Any other write of the projects, and closing the store, write it first.
    [[nodiscard]] virtual QCoro::Task<void> saveReportedProject(const ProjectModel &project) { return saveProject(project); }
    [[nodiscard]] virtual QCoro::Task<void> saveDevice(const DeviceModel &device) = 0;
    [[nodiscard]] virtual QCoro::Task<void> removeProject(const QString &id) = 0;
    [[nodiscard]] virtual QCoro::Task<void> removeDevice(const QString &serialNumber, const QString &projectId) = 0;

    // The scenes of one project, in the order the user saved them; kept apart
    // from the projects so that the projects' stored layout stays as it is.
    virtual QList<SceneModel> scenes(const QString &projectId) const = 0;
    // An empty list removes the project's scenes.
    [[nodiscard]] virtual QCoro::Task<void> saveScenes(const QString &projectId, const QList<SceneModel> &scenes) = 0;

    // After the application box was closed and opened again: every later
    // operation uses `box`.
    virtual BoxPtr updateReference(BoxPtr box) = 0;
};

} // namespace velanto
