#include "core/interactor/repositories/box_settings.h"

#include "core/box/record_adapter.h"
#include "core/extensions/list_ext.h"
#include "core/utils/task_failure.h"

namespace velanto {

namespace {
QCoro::Task<void> nothingToWrite()
{
    co_return;
}

QCoro::Task<void> bothWritten(QCoro::Task<void> first, QCoro::Task<void> second)
{
    co_await first;
    co_await second;
}

// Inputs of the project's devices that link to the removed device get their
// own id back as their name. Only the first slave's links (virtualname) are
// undone; links held in virtualname1 stay as they were.
void unlinkInputsOf(QList<DeviceModel> &devices, const QString &serialNumber)
{
    auto removed = std::find_if(devices.cbegin(), devices.cend(),
                                [&](const DeviceModel &d) { return d.serialNumber() == serialNumber; });
    if (removed == devices.cend())
        return;
    const QString mac = removed->macAddress();
    for (DeviceModel &d : devices) {
        QList<ChannelModel> channels = d.channels();
        bool changed = false;
        for (ChannelModel &c : channels) {
            if (c.virtualname().contains(mac)) {
                c = c.copyWith({.virtualname = c.id()});
                changed = true;
            }
        }
        if (changed)
            d = d.copyWith({.channels = channels});
    }
}

} // namespace

QList<ProjectModel> BoxSettings::projects() const
{
    const QVariantList stored = m_box->get(kProjects, QVariantList()).toList();
    QList<ProjectModel> projects;
    projects.reserve(stored.size());
    for (const QVariant &value : stored)
        projects.append(value.value<ProjectModel>());
    return projects;
}

QList<DeviceModel> BoxSettings::devices() const
{
    QList<DeviceModel> devices;
    for (const ProjectModel &project : projects())
        devices.append(project.devices());
    return devices;
}

QString BoxSettings::lastProjectId() const
{
    return m_box->get(kLastProjectId, QString()).toString();
}

QCoro::Task<void> BoxSettings::setLastProjectId(const QString &id)
{
    return m_box->put(kLastProjectId, id);
}

bool BoxSettings::expandedViewMode() const
{
    return m_box->get(kExpandedViewMode, false).toBool();
}

QCoro::Task<void> BoxSettings::setExpandedViewMode(bool expanded)
{
    return m_box->put(kExpandedViewMode, expanded);
}

QCoro::Task<void> BoxSettings::putProjects(const QList<ProjectModel> &projects)
{
    return m_box->put(kProjects, toVariantList(projects));
}

QCoro::Task<void> BoxSettings::saveProjects(const QList<ProjectModel> &projects)
{
    return putProjects(projects);
}

QCoro::Task<void> BoxSettings::saveProject(const ProjectModel &project)
{
    return startTask([&] {
        // A project that is not stored yet is not added here.
        QList<ProjectModel> stored = projects();
        ListExt::replaceWhere(stored, [&](const ProjectModel &p) { return p.id() == project.id(); }, project);
        return putProjects(stored);
    });
}

QCoro::Task<void> BoxSettings::saveDevice(const DeviceModel &device)
{
    return startTask([&] {
        const QList<ProjectModel> stored = projects();
        if (stored.isEmpty())
            return nothingToWrite();
        auto owner = std::find_if(stored.cbegin(), stored.cend(),
                                  [&](const ProjectModel &p) { return p.id() == device.projectId(); });
        const ProjectModel project = owner != stored.cend() ? *owner : stored.first();

        QList<DeviceModel> devices = project.devices();
        ListExt::replaceWhere(
            devices, [&](const DeviceModel &d) { return d.serialNumber() == device.serialNumber(); }, device);
        project.replaceSharedDevices(devices);
        return saveProject(project.copyWith(devices));
    });
}

QCoro::Task<void> BoxSettings::removeProject(const QString &id)
{
    return startTask([&] {
        QList<ProjectModel> stored = projects();
        stored.removeIf([&](const ProjectModel &p) { return p.id() == id; });
        if (lastProjectId() != id)
            return putProjects(stored);
        // Written before the list, in queue order.
        QCoro::Task<void> cleared = m_box->put(kLastProjectId, QString());
        return bothWritten(std::move(cleared), putProjects(stored));
    });
}

QCoro::Task<void> BoxSettings::removeDevice(const QString &serialNumber, const QString &projectId)
{
    return startTask([&] {
        const QList<ProjectModel> stored = projects();
        auto owner = std::find_if(stored.cbegin(), stored.cend(),
                                  [&](const ProjectModel &p) { return p.id() == projectId; });
        if (owner == stored.cend())
            return nothingToWrite();
        const ProjectModel project = *owner;

        QList<DeviceModel> devices = project.devices();
        if (devices.size() > 1)
            unlinkInputsOf(devices, serialNumber);
        devices.removeIf([&](const DeviceModel &d) { return d.serialNumber() == serialNumber; });
        project.replaceSharedDevices(devices);
        return saveProject(project.copyWith(devices));
    });
}

BoxPtr BoxSettings::updateReference(BoxPtr box)
{
    m_box = std::move(box);
    return m_box;
}

} // namespace velanto
