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
    [](QPointer<HomePageController> self) -> QCoro::Task<void> {
        QCoro::Task<bool> opening = openConnectionsOrLog(self);
        if (!co_await std::move(opening))
            co_return;
        try {
            QCoro::Task<void> sync = self->syncLocalData(true, true);
            co_await std::move(sync);
        } catch (...) {
            qCDebug(lcController).noquote() << "[DBG] syncLocalData --> " + failureText(std::current_exception());
        }
    }(QPointer<HomePageController>(this));
}

void HomePageController::restoreFactoryDefaults()
{
    [](QPointer<HomePageController> self) -> QCoro::Task<void> {
        bool restored = false;
        try {
            QCoro::Task<bool> restore = self->onFactoryRestore();
            restored = co_await std::move(restore);
        } catch (...) {
            qCDebug(lcController).noquote() << "[DBG] onFactoryRestore --> " + failureText(std::current_exception());
        }
        if (self && restored)
            emit self->factoryRestored();
    }(QPointer<HomePageController>(this));
}

void HomePageController::resync(bool awaitUpdate)
{
    settle(syncLocalData(true, awaitUpdate), lcController(), QStringLiteral("syncLocalData"));
}

void HomePageController::choosePreset(const EqualizerModel &preset)
{
    settle(setEqualizer(preset), lcController(), QStringLiteral("setEqualizer"));
}

void HomePageController::disableAllZones()
{
    settle(onConfirmDisableAllZones(), lcController(), QStringLiteral("onConfirmDisableAllZones"));
}

void HomePageController::setBandLevel(const Frequency &band, int level)
{
    setFrequency(band.copyWith(level));
}

} // namespace velanto
