// What single controls of the home screens ask for when their action is more
// than one controller step.
#include "modules/home/controllers/home_page_controller.h"

#include "core/platform/router.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

namespace velanto {

void HomePageController::openZone(const ZoneModel &zone)
{
    setCurrentZone(zone);
    qmlGetEqualizer();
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
    startDetached(this, reopenAndSync(), lcController(), QStringLiteral("reopenConnections"));
}

QCoro::Task<void> HomePageController::reopenAndSync()
{
    QPointer<HomePageController> self(this);
    QCoro::Task<bool> opening = openConnectionsOrLog(self);
    if (!co_await std::move(opening))
        co_return;
    QCoro::Task<void> sync = self->syncLocalData(true, true);
    co_await std::move(sync);
}

void HomePageController::restoreFactoryDefaults()
{
    startDetached(this, restoreAndTell(), lcController(), QStringLiteral("onFactoryRestore"));
}

QCoro::Task<void> HomePageController::restoreAndTell()
{
    QPointer<HomePageController> self(this);
    QCoro::Task<bool> restore = onFactoryRestore();
    const bool restored = co_await std::move(restore);
    if (self && restored)
        emit self->factoryRestored();
}

void HomePageController::resync(bool awaitUpdate)
{
    startDetached(this, syncLocalData(true, awaitUpdate), lcController(), QStringLiteral("syncLocalData"));
}

void HomePageController::choosePreset(const EqualizerModel &preset)
{
    startDetached(this, setEqualizer(preset), lcController(), QStringLiteral("setEqualizer"));
}

void HomePageController::disableAllZones()
{
    startDetached(this, onConfirmDisableAllZones(), lcController(), QStringLiteral("onConfirmDisableAllZones"));
}

void HomePageController::inputSheetClosed()
{
    resync(false);
}

void HomePageController::qmlGetEqualizer()
{
    // The zone keeps the equaliser it shows; the failure is only logged.
    try {
        getEqualizer();
    } catch (...) {
        qCDebug(lcController).noquote() << "[DBG] getEqualizer --> " + failureText(std::current_exception());
    }
}

void HomePageController::setBandLevel(const Frequency &band, int level)
{
    setFrequency(band.copyWith(level));
}

} // namespace velanto
