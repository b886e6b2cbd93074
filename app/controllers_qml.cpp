#include "controllers_qml.h"

#include <QQmlEngine>

#include "core/platform/injector.h"
#include "core/utils/log.h"

namespace velanto {

namespace {

// The registry decides lifetimes, never the script engine's collector.
template <typename T>
T *lookUp(QObject *owner)
{
    try {
        T *object = injector().get<T>();
        if (owner)
            object->setParent(owner);
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    } catch (const std::exception &e) {
        qCCritical(lcApp).noquote() << e.what();
        return nullptr;
    }
}

} // namespace

HomePageController *ControllersQml::homePage() const
{
    return lookUp<HomePageController>(nullptr);
}

DeviceConfigurationPageController *ControllersQml::deviceConfigurationPage() const
{
    return lookUp<DeviceConfigurationPageController>(nullptr);
}

ConfigsPageController *ControllersQml::configsPage(QObject *owner)
{
    return lookUp<ConfigsPageController>(owner ? owner : this);
}

LoadingOverlayController *ControllersQml::loadingOverlay(QObject *owner)
{
    return lookUp<LoadingOverlayController>(owner ? owner : this);
}

EditZonesPageController *ControllersQml::editZonesPage(QObject *owner)
{
    return lookUp<EditZonesPageController>(owner ? owner : this);
}

EditChannelsBottomSheetController *ControllersQml::editChannelsBottomSheet(QObject *owner)
{
    return lookUp<EditChannelsBottomSheetController>(owner ? owner : this);
}

ScannerPageController *ControllersQml::scannerPage(QObject *owner)
{
    return lookUp<ScannerPageController>(owner ? owner : this);
}

OptionsBottomSheetController *ControllersQml::optionsBottomSheet(QObject *owner)
{
    return lookUp<OptionsBottomSheetController>(owner ? owner : this);
}

ImportDataPageController *ControllersQml::importDataPage(QObject *owner)
{
    return lookUp<ImportDataPageController>(owner ? owner : this);
}

} // namespace velanto
