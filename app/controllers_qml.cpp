/*
 * Hands QML screens the controllers held by the application's registry, looked up by type.
 * `create` finds the application through the engine, and the accessors pass their type to
 * `lookUp`, which turns a standard exception from the registry into a logged null. The two page
 * getters pass no owner, while the operations pass the caller's object or, without one, this
 * object.
 */
#include "controllers_qml.h"

#include <QQmlEngine>

#include "application.h"
#include "core/utils/log.h"

namespace velanto {

ControllersQml::ControllersQml(Application *application, QObject *parent)
    : QObject(parent), m_application(application)
{
}

ControllersQml *ControllersQml::create(QQmlEngine *engine, QJSEngine *)
{
    Application *application = Application::of(engine);
    // A missing application does not stop creation: the object is still made, and its lookups then
    // return null.
    if (!application)
        qCCritical(lcApp) << "No application is attached to this QML engine; screens get no controllers";
    return new ControllersQml(application);
}

// The registry decides lifetimes, never the script engine's collector.
template <typename T>
T *ControllersQml::lookUp(QObject *owner) const
{
    // The QPointer also becomes null when the application is destroyed, so a late call gets null
    // instead of reaching a dead registry.
    if (!m_application)
        return nullptr;
    try {
        T *object = m_application->controllers().get<T>();
        // The parent deletes the controller with itself. Singletons come here without an owner,
        // because the registry hands the same object to later callers.
        if (owner)
            object->setParent(owner);
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    } catch (const std::exception &e) {
        // The exception ends here, since it must not unwind through the QML engine that made the
        // call.
        qCCritical(lcApp).noquote() << e.what();
        return nullptr;
    }
}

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
    // A null owner falls back to this object, so the new controller still has a parent to delete
    // it.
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

StartupNavigation *ControllersQml::startupNavigation(QObject *owner)
{
    return lookUp<StartupNavigation>(owner ? owner : this);
}

} // namespace velanto
