/*
 * Implements the settings contract on plain members, for tests that need no box on disk. The
 * writing coroutines wait for nothing, so each runs to its end in one go. Devices exist only
 * inside their projects, so writing or removing one rebuilds the project around it. Scenes are
 * held apart under their project's id and have to be pruned when projects go.
 */
#pragma once

#include "core/interactor/repositories/settings_contract.h"

#include <QHash>

#include <algorithm>

// The settings store kept in memory, with the store's replacement rules, and a
// count of device writes so that tests can tell "nothing written" apart.
namespace test {

class MemorySettings : public velanto::SettingsContract {
public:
    explicit MemorySettings(QList<velanto::ProjectModel> projects = {}) : m_projects(std::move(projects)) {}

    // Rises with each saveDevice call, even one that finds no project to write to; saveProject and
    // removeDevice leave it alone.
    int deviceWrites = 0;

    QList<velanto::ProjectModel> projects() const override { return m_projects; }
    QList<velanto::DeviceModel> devices() const override
    {
        QList<velanto::DeviceModel> all;
        for (const auto &project : m_projects)
            all += project.devices();
        return all;
    }
    // The stored device with this serial (the empty device when there is none).
    velanto::DeviceModel device(const QString &serialNumber) const
    {
        // If two projects hold the same serial number, the earlier project's device is returned.
        for (const auto &device : devices())
            if (device.serialNumber() == serialNumber)
                return device;
        return velanto::DeviceModel::empty();
    }

    QString lastProjectId() const override { return m_lastProjectId; }
    QCoro::Task<void> setLastProjectId(const QString &id) override
    {
        m_lastProjectId = id;
        co_return;
    }
    bool expandedViewMode() const override { return m_expandedViewMode; }
    QCoro::Task<void> setExpandedViewMode(bool on) override
    {
        m_expandedViewMode = on;
        co_return;
    }

    QCoro::Task<void> saveProjects(const QList<velanto::ProjectModel> &projects) override
    {
        m_projects = projects;
        dropScenesOfDeletedProjects();
        co_return;
    }
    QCoro::Task<void> saveProject(const velanto::ProjectModel &project) override
    {
        // Replaces by id only: a project that is not in the list yet is not added.
        std::replace_if(
            m_projects.begin(), m_projects.end(), [&](const auto &p) { return p.id() == project.id(); }, project);
        co_return;
    }
    QCoro::Task<void> saveDevice(const velanto::DeviceModel &device) override
    {
        ++deviceWrites;
        auto project = std::find_if(m_projects.begin(), m_projects.end(),
                                    [&](const auto &p) { return p.id() == device.projectId(); });
        // Like the box store: into the project the device names, else into
        // the first project that holds its serial number.
        if (project == m_projects.end()) {
            project = std::find_if(m_projects.begin(), m_projects.end(), [&](const auto &p) {
                // Both iterators must come from one list, and two calls to devices() could return
                // separate copies.
                const auto list = p.devices();
                return std::any_of(list.begin(), list.end(),
                                   [&](const auto &d) { return d.serialNumber() == device.serialNumber(); });
            });
        }
        if (project == m_projects.end())
            co_return;
        QList<velanto::DeviceModel> list = project->devices();
        // When the project named by the device lacks this serial number, nothing is replaced or
        // appended; the search by serial number runs only if no project has the id.
        std::replace_if(
            list.begin(), list.end(), [&](const auto &d) { return d.serialNumber() == device.serialNumber(); },
            device);
        *project = project->copyWith(list);
        co_return;
    }
    QCoro::Task<void> removeProject(const QString &id) override
    {
        m_projects.removeIf([&](const auto &p) { return p.id() == id; });
        if (m_lastProjectId == id)
            m_lastProjectId.clear();
        // Has to follow the removal, because it keeps the scenes of whatever projects are still in
        // the list.
        dropScenesOfDeletedProjects();
        co_return;
    }
    QCoro::Task<void> removeDevice(const QString &serialNumber, const QString &projectId) override
    {
        for (auto &project : m_projects) {
            // The same serial number in another project stays where it is.
            if (project.id() != projectId)
                continue;
            QList<velanto::DeviceModel> list = project.devices();
            list.removeIf([&](const auto &d) { return d.serialNumber() == serialNumber; });
            project = project.copyWith(list);
        }
        co_return;
    }

    QList<velanto::SceneModel> scenes(const QString &projectId) const override
    {
        return m_scenes.value(projectId);
    }
    QCoro::Task<void> saveScenes(const QString &projectId, const QList<velanto::SceneModel> &scenes) override
    {
        // An empty list drops the entry; scenes() returns an empty list for a missing id, so
        // readers see no difference.
        if (scenes.isEmpty())
            m_scenes.remove(projectId);
        else
            m_scenes.insert(projectId, scenes);
        co_return;
    }

    // Kept in memory: the store does not live in a box.
    velanto::BoxPtr updateReference(velanto::BoxPtr box) override { return box; }

private:
    // Like the box store: a deleted project's scenes go with it.
    void dropScenesOfDeletedProjects()
    {
        // With projects A and B left and scenes stored under A and C, only C's entry goes, as no
        // project has that id. With no projects left, every entry goes.
        m_scenes.removeIf([&](const auto &entry) {
            return std::none_of(m_projects.cbegin(), m_projects.cend(),
                                [&](const auto &p) { return p.id() == entry.key(); });
        });
    }

    QList<velanto::ProjectModel> m_projects;
    QString m_lastProjectId;
    bool m_expandedViewMode = false;
    QHash<QString, QList<velanto::SceneModel>> m_scenes;
};

} // namespace test
