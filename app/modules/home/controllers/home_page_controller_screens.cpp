// What single controls of the home screens ask for when their action is more
// than one controller step.
#include "modules/home/controllers/home_page_controller.h"

#include "core/platform/router.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

namespace velanto {

// Opens a zone by making it current before reading the equaliser and clearing the search, pushes
// the zone editing route with the current project, and reopens the connections as a tracked task
// that syncs only once the opening reports success.
void HomePageController::openZone(const ZoneModel &zone)
{
    setCurrentZone(zone);
    readEqualizer();
    setSearchVisibility(false);
    setSearchText(QString());
}

void HomePageController::openEditZones()
{
    guarded("openEditZones", [&] {
        if (m_router)
            m_router->push(Router::kEditZones,
                           {{QStringLiteral("project"), QVariant::fromValue(m_currentProject.value())}});
    });
}

void HomePageController::reopenConnections()
{
    track(reopenAndSync(), QStringLiteral("reopenConnections"));
}

QCoro::Task<void> HomePageController::reopenAndSync()
{
    QPointer<HomePageController> self(this);
    QCoro::Task<bool> opening = openConnectionsOrLog(self);
    // A false result ends the task here, so no sync follows an opening that failed.
    if (!co_await std::move(opening))
        co_return;
    QCoro::Task<void> syncing = self->sync(true);
    co_await std::move(syncing);
}

} // namespace velanto
