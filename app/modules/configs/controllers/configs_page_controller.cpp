/*
 * Keeps a bindable copy of the stored projects and mirrors it row by row into a list model for the
 * screen. Changes go to the settings store first and are then read back through reload(), whose
 * new value triggers the reaction that refills the rows. Exceptions inside the guarded blocks end
 * up in setError().
 */
#include "modules/configs/controllers/configs_page_controller.h"

#include <algorithm>

#include "core/interactor/repositories/settings_contract.h"
#include "core/utils/boundary.h"
#include "core/utils/reactions.h"

namespace velanto {

namespace {

// Separate from kOwner, which dispose() releases: the row reaction stays registered until the
// destructor, so clearing m_projects in dispose() empties the rows too.
const QString kListOwner = QStringLiteral("ConfigsPageController.list");

} // namespace

ConfigsPageController::ConfigsPageController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings),
      m_projectList(RecordListModel::of<ProjectModel>([](const ProjectModel &p) { return p.id(); }, this))
{
    guarded("ConfigsPageController", [this] { reload(); }, [this](std::exception_ptr e) { setError(e); });
    registerReactions(kListOwner, {react([this] { m_projectList->setRecords(m_projects.value()); },
                                         bindableProjects())});
}

ConfigsPageController::~ConfigsPageController()
{
    baseDispose(kListOwner);
}

void ConfigsPageController::reload()
{
    m_projects.setValue(m_settings->projects());
}

void ConfigsPageController::syncDevices()
{
    guarded("syncDevices", [this] {
        reload();
        const QList<ProjectModel> projects = m_projects.value();
        const bool anyDevice = std::any_of(projects.cbegin(), projects.cend(),
                                           [](const ProjectModel &p) { return !p.devices().isEmpty(); });
        // One project with a device is enough to keep the whole list, including projects that have
        // none.
        if (anyDevice || projects.isEmpty())
            return;
        reportWrite(m_settings->saveProjects({}));
        reload();
    }, [this](std::exception_ptr e) { setError(e); });
}

void ConfigsPageController::removeProject(const ProjectModel &project)
{
    guarded("removeProject", [&] {
        reportWrite(m_settings->removeProject(project.id()));
        reload();
    }, [this](std::exception_ptr e) { setError(e); });
}

void ConfigsPageController::dispose()
{
    baseDispose(kOwner);
    m_projects.setValue({});
}

} // namespace velanto
