#include "core/interactor/repositories/box_settings.h"

#include "core/box/record_adapter.h"
#include "core/extensions/list_ext.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

#include <QSet>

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

bool alreadyStored(const BoxPtr &box, const QString &key, const QVariant &value)
{
    return box->isOpen() && box->containsKey(key) && box->get(key) == value;
}

// Every view shows the devices of the first stored project with its id. A
// view whose project is gone keeps what it showed.
void showStored(ProjectViews &views, const QList<ProjectModel> &stored)
{
    QSet<QString> seen;
    for (const ProjectModel &project : stored) {
        if (seen.contains(project.id()))
            continue;
        seen.insert(project.id());
        std::shared_ptr<ProjectView> &view = views[project.id()];
        if (!view)
            view = std::make_shared<ProjectView>();
        view->devices = project.devices();
    }
}

QList<ProjectModel> projectsOf(const QVariant &stored)
{
    const QVariantList list = stored.toList();
    QList<ProjectModel> projects;
    projects.reserve(list.size());
    for (const QVariant &value : list)
        projects.append(value.value<ProjectModel>());
    return projects;
}

// A failed write leaves the box at the value before it; the views follow.
QCoro::Task<void> viewsFollowFailure(QCoro::Task<void> write, std::shared_ptr<ProjectViews> views, BoxPtr box)
{
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (box->isOpen())
        showStored(*views, projectsOf(box->get(BoxSettings::kProjects, QVariantList())));
    std::rethrow_exception(failure);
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
    const QList<ProjectModel> stored = projectsOf(m_box->get(kProjects, QVariantList()));
    // The box is the truth: a view that a failed write left ahead of it is
    // set back here at the latest.
    showStored(*m_views, stored);
    QList<ProjectModel> projects;
    projects.reserve(stored.size());
    QSet<QString> seen;
    for (const ProjectModel &project : stored) {
        const bool first = !seen.contains(project.id());
        seen.insert(project.id());
        projects.append(first ? project.seenThrough(m_views->value(project.id())) : project);
    }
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
    checkOpen();
    // The home page sets it again on every change of its project, which is
    // every line a device sends: an unchanged value is not written again.
    if (alreadyStored(m_box, kLastProjectId, id))
        return nothingToWrite();
    return m_box->put(kLastProjectId, id);
}

bool BoxSettings::expandedViewMode() const
{
    return m_box->get(kExpandedViewMode, false).toBool();
}

QCoro::Task<void> BoxSettings::setExpandedViewMode(bool expanded)
{
    checkOpen();
    if (alreadyStored(m_box, kExpandedViewMode, expanded))
        return nothingToWrite();
    return m_box->put(kExpandedViewMode, expanded);
}

// Four integers: x and y of the frame's corner, width and height.
QRect BoxSettings::windowGeometry() const
{
    // Asked when the window hides, which may be while the store is closed.
    if (!m_box->isOpen())
        return {};
    const QVariantList stored = m_box->get(kWindowGeometry, QVariantList()).toList();
    if (stored.size() != 4)
        return {};
    return QRect(stored[0].toInt(), stored[1].toInt(), stored[2].toInt(), stored[3].toInt());
}

QCoro::Task<void> BoxSettings::setWindowGeometry(QRect geometry)
{
    checkOpen();
    const QVariantList value{geometry.x(), geometry.y(), geometry.width(), geometry.height()};
    if (alreadyStored(m_box, kWindowGeometry, value))
        return nothingToWrite();
    return m_box->put(kWindowGeometry, value);
}

void BoxSettings::checkOpen()
{
    if (m_box->isOpen() || m_lostTold || !m_lost)
        return;
    m_lostTold = true;
    m_lost(std::make_exception_ptr(AppException(QStringLiteral("Box has already been closed."))));
}

QCoro::Task<void> BoxSettings::putProjects(const QList<ProjectModel> &projects, Pace pace)
{
    checkOpen();
    return startTask([&] {
        QList<ProjectModel> kept;
        kept.reserve(projects.size());
        for (const ProjectModel &project : projects)
            kept.append(project.kept());
        const QVariant value = toVariantList(kept);
        QCoro::Task<void> write = pace == Pace::Coalesced
                                      ? m_box->putCoalesced(kProjects, value, kReportedStateDelay)
                                      : m_box->put(kProjects, value);
        // Only a put that started changed the box; a refused one (the box is
        // closed) leaves the views as they are.
        if (m_box->isOpen())
            showStored(*m_views, kept);
        return viewsFollowFailure(std::move(write), m_views, m_box);
    });
}

QCoro::Task<void> BoxSettings::putProjectList(const QList<ProjectModel> &projects)
{
    QCoro::Task<void> list = putProjects(projects);
    if (!m_box->isOpen())
        return list;
    const QVariant stored = m_box->get(kScenes, QVariant());
    QVariant kept = stored;
    bool dropped = false;
    for (const auto &[id, scenes] : SceneExt::storedProjects(stored)) {
        const bool listed = std::any_of(projects.cbegin(), projects.cend(),
                                        [&id = id](const ProjectModel &p) { return p.id() == id; });
        if (!listed) {
            kept = SceneExt::withProjectScenes(kept, id, {});
            dropped = true;
        }
    }
    if (!dropped)
        return list;
    return bothWritten(std::move(list), m_box->put(kScenes, kept));
}

QCoro::Task<void> BoxSettings::saveProjects(const QList<ProjectModel> &projects)
{
    return startTask([&] { return putProjectList(projects); });
}

QCoro::Task<void> BoxSettings::saveProject(const ProjectModel &project)
{
    checkOpen();
    return startTask([&] {
        // A project that is not stored yet is not added here.
        QList<ProjectModel> stored = projects();
        ListExt::replaceWhere(stored, [&](const ProjectModel &p) { return p.id() == project.id(); }, project);
        return putProjects(stored);
    });
}

QCoro::Task<void> BoxSettings::saveReportedProject(const ProjectModel &project)
{
    checkOpen();
    return startTask([&] {
        QList<ProjectModel> stored = projects();
        ListExt::replaceWhere(stored, [&](const ProjectModel &p) { return p.id() == project.id(); }, project);
        return putProjects(stored, Pace::Coalesced);
    });
}

QCoro::Task<void> BoxSettings::saveDevice(const DeviceModel &device)
{
    checkOpen();
    return startTask([&] {
        const QList<ProjectModel> stored = projects();
        auto owner = std::find_if(stored.cbegin(), stored.cend(),
                                  [&](const ProjectModel &p) { return p.id() == device.projectId(); });
        // A device whose project id names no project (records kept from
        // before imports were checked may carry a stale one) is still the
        // device of the project that holds its serial number: dropping the
        // save would leave its address and state behind for good. An import
        // can no longer bring a device naming another project, so this never
        // lets a shared device overwrite one of the user's.
        if (owner == stored.cend()) {
            owner = std::find_if(stored.cbegin(), stored.cend(), [&](const ProjectModel &p) {
                const QList<DeviceModel> &devices = p.devices();
                return std::any_of(devices.cbegin(), devices.cend(),
                                   [&](const DeviceModel &d) { return d.serialNumber() == device.serialNumber(); });
            });
        }
        if (owner == stored.cend()) {
            qCWarning(lcBox).noquote() << "Device" << escapedControls(device.serialNumber()) << "not saved: no project"
                                       << escapedControls(device.projectId()) << "and none holds it";
            return nothingToWrite();
        }
        const ProjectModel project = *owner;

        QList<DeviceModel> devices = project.devices();
        ListExt::replaceWhere(
            devices, [&](const DeviceModel &d) { return d.serialNumber() == device.serialNumber(); }, device);
        return saveProject(project.copyWith(devices));
    });
}

QCoro::Task<void> BoxSettings::removeProject(const QString &id)
{
    checkOpen();
    return startTask([&] {
        QList<ProjectModel> stored = projects();
        stored.removeIf([&](const ProjectModel &p) { return p.id() == id; });
        if (lastProjectId() != id)
            return putProjectList(stored);
        // Written before the list, in queue order.
        QCoro::Task<void> cleared = m_box->put(kLastProjectId, QString());
        return bothWritten(std::move(cleared), putProjectList(stored));
    });
}

QCoro::Task<void> BoxSettings::removeDevice(const QString &serialNumber, const QString &projectId)
{
    checkOpen();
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
        return saveProject(project.copyWith(devices));
    });
}

QList<SceneModel> BoxSettings::scenes(const QString &projectId) const
{
    for (const auto &[id, stored] : SceneExt::storedProjects(m_box->get(kScenes, QVariant())))
        if (id == projectId)
            return SceneExt::fromStoredScenes(stored);
    return {};
}

QCoro::Task<void> BoxSettings::saveScenes(const QString &projectId, const QList<SceneModel> &scenes)
{
    checkOpen();
    return startTask([&] {
        const QVariant value = SceneExt::withProjectScenes(m_box->get(kScenes, QVariant()), projectId, scenes);
        if (alreadyStored(m_box, kScenes, value))
            return nothingToWrite();
        return m_box->put(kScenes, value);
    });
}

BoxPtr BoxSettings::updateReference(BoxPtr box)
{
    m_box = std::move(box);
    m_lostTold = false;
    return m_box;
}

} // namespace velanto
