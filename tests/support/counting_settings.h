/*
 * Wraps a settings store and hands each call on to it, returning the store's own result or task.
 * Only saveDevice() does more: it raises a public counter before forwarding. Reads come straight
 * from the wrapped store, so a test sees the stored state and the number of saves side by side.
 */
#pragma once

#include "core/interactor/repositories/settings_contract.h"

// Passes everything on to a settings store and counts the device writes, so
// that tests can tell "nothing written" apart from "written the same value".
namespace test {

class CountingSettings : public velanto::SettingsContract {
public:
    // The store is not owned and must outlive this object, as every call goes through the pointer.
    explicit CountingSettings(velanto::SettingsContract *store) : m_store(store) {}

    // Nothing here resets it; a test can set it to zero or compare the values before and after a
    // step.
    int deviceWrites = 0;

    // The stored device with this serial (the empty device when there is none).
    velanto::DeviceModel device(const QString &serialNumber) const
    {
        // Searches the store's current list and returns a copy of the first match, so changing the
        // result does not touch the store.
        for (const auto &device : devices())
            if (device.serialNumber() == serialNumber)
                return device;
        return velanto::DeviceModel::empty();
    }

    QList<velanto::ProjectModel> projects() const override { return m_store->projects(); }
    QList<velanto::DeviceModel> devices() const override { return m_store->devices(); }
    QString lastProjectId() const override { return m_store->lastProjectId(); }
    QCoro::Task<void> setLastProjectId(const QString &id) override { return m_store->setLastProjectId(id); }
    bool expandedViewMode() const override { return m_store->expandedViewMode(); }
    QCoro::Task<void> setExpandedViewMode(bool on) override { return m_store->setExpandedViewMode(on); }
    QCoro::Task<void> saveProjects(const QList<velanto::ProjectModel> &projects) override
    {
        return m_store->saveProjects(projects);
    }
    QCoro::Task<void> saveProject(const velanto::ProjectModel &project) override
    {
        return m_store->saveProject(project);
    }
    QCoro::Task<void> saveReportedProject(const velanto::ProjectModel &project) override
    {
        return m_store->saveReportedProject(project);
    }
    QCoro::Task<void> saveDevice(const velanto::DeviceModel &device) override
    {
        // Counted when the call is made, not when the task finishes, so a save that later fails
        // still counts, as does one that repeats the stored value. Saving projects or removing a
        // device through this class leaves the counter alone.
        ++deviceWrites;
        return m_store->saveDevice(device);
    }
    QCoro::Task<void> removeProject(const QString &id) override { return m_store->removeProject(id); }
    QCoro::Task<void> removeDevice(const QString &serialNumber, const QString &projectId) override
    {
        return m_store->removeDevice(serialNumber, projectId);
    }
    QList<velanto::SceneModel> scenes(const QString &projectId) const override { return m_store->scenes(projectId); }
    QCoro::Task<void> saveScenes(const QString &projectId, const QList<velanto::SceneModel> &scenes) override
    {
        return m_store->saveScenes(projectId, scenes);
    }
    velanto::BoxPtr updateReference(velanto::BoxPtr box) override { return m_store->updateReference(box); }

private:
    velanto::SettingsContract *m_store;
};

} // namespace test
