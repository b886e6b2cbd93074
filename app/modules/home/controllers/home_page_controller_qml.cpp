// The entry points the home screens call for operations that wait or can fail.
// A failure has already been logged and, where the user must see it, recorded
// in the page state; QML only learns that there is no result.
#include "modules/home/controllers/home_page_controller.h"

#include "core/utils/log.h"

namespace velanto {

namespace {

template <typename T>
QCoro::Task<QVariant> settled(QCoro::Task<T> task, QString operation)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return QVariant();
        } else {
            co_return QVariant::fromValue(co_await std::move(task));
        }
    } catch (...) {
        qCDebug(lcController).noquote() << "[DBG] " + operation + " --> " + failureText(std::current_exception());
    }
    co_return QVariant();
}

} // namespace

QCoro::QmlTask HomePageController::qmlOpenSocketConnections()
{
    return settled(openSocketConnections(), QStringLiteral("openSocketConnections"));
}

QCoro::QmlTask HomePageController::qmlSyncLocalData(bool allDevices, bool awaitUpdate)
{
    return settled(syncLocalData(allDevices, awaitUpdate), QStringLiteral("syncLocalData"));
}

void HomePageController::qmlGetEqualizer()
{
    try {
        getEqualizer();
    } catch (...) {
        qCDebug(lcController).noquote() << "[DBG] getEqualizer --> " + failureText(std::current_exception());
    }
}

QCoro::QmlTask HomePageController::qmlSetEqualizer(const EqualizerModel &preset)
{
    return settled(setEqualizer(preset), QStringLiteral("setEqualizer"));
}

QCoro::QmlTask HomePageController::qmlOnConfirmDisableAllZones()
{
    return settled(onConfirmDisableAllZones(), QStringLiteral("onConfirmDisableAllZones"));
}

QCoro::QmlTask HomePageController::qmlOnFactoryRestore()
{
    return settled(onFactoryRestore(), QStringLiteral("onFactoryRestore"));
}

} // namespace velanto
