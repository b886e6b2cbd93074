#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "core/interactor/controllers/loading_overlay_controller.h"
#include "modules/configs/controllers/configs_page_controller.h"
#include "modules/configs/controllers/device_configuration_page_controller.h"
#include "modules/controls/controllers/options_bottom_sheet_controller.h"
#include "modules/home/controllers/edit_channels_bottom_sheet_controller.h"
#include "modules/home/controllers/edit_zones_page_controller.h"
#include "modules/home/controllers/home_page_controller.h"
#include "modules/shared/controllers/import_data_page_controller.h"
#include "modules/scanner/controllers/scanner_page_controller.h"
#include "modules/startup/startup_navigation.h"

class QQmlEngine;
class QJSEngine;

namespace velanto {

class Application;

// How screens reach their controllers, typed: the controllers of the
// application attached to the engine. A lazy singleton is a constant property;
// a factory entry is an operation that makes a new controller owned by the
// item that asked (which still disposes it first). A lookup that fails is
// logged and gives null.
class ControllersQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Controllers)
    QML_SINGLETON
    Q_PROPERTY(velanto::HomePageController *homePage READ homePage CONSTANT)
    Q_PROPERTY(velanto::DeviceConfigurationPageController *deviceConfigurationPage READ deviceConfigurationPage CONSTANT)
public:
    explicit ControllersQml(Application *application, QObject *parent = nullptr);
    static ControllersQml *create(QQmlEngine *engine, QJSEngine *);

    HomePageController *homePage() const;
    DeviceConfigurationPageController *deviceConfigurationPage() const;
    Q_INVOKABLE velanto::ConfigsPageController *configsPage(QObject *owner);
    Q_INVOKABLE velanto::LoadingOverlayController *loadingOverlay(QObject *owner);
    Q_INVOKABLE velanto::EditZonesPageController *editZonesPage(QObject *owner);
    Q_INVOKABLE velanto::EditChannelsBottomSheetController *editChannelsBottomSheet(QObject *owner);
    Q_INVOKABLE velanto::OptionsBottomSheetController *optionsBottomSheet(QObject *owner);
    Q_INVOKABLE velanto::ImportDataPageController *importDataPage(QObject *owner);
    Q_INVOKABLE velanto::ScannerPageController *scannerPage(QObject *owner);
    Q_INVOKABLE velanto::StartupNavigation *startupNavigation(QObject *owner);

private:
    template <typename T>
    T *lookUp(QObject *owner) const;

    QPointer<Application> m_application;
};

} // namespace velanto
