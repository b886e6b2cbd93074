#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "core/platform/deployment_settings.h"
#include "core/platform/injector.h"

class QQmlEngine;

namespace velanto {

class BoxStore;
class Router;
class SettingsContract;
class Toasts;

// Everything the program is made of, built in one place. The constructor makes
// what exists before the store is open (the box store with the stored layouts,
// the router, the toast layer); `compose` adds the settings store over the
// opened box and every controller, and builds the device monitor. Screens see
// it through the QML engines it is attached to, never through a global.
//
// The deployment settings come from whoever starts the program, resolved once
// there; an application built without them has the compiled-in defaults. The
// box store's home directory is the starter's to set as well: nothing here
// reads the environment.
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(QObject *parent = nullptr);
    explicit Application(DeploymentSettings deployment, QObject *parent = nullptr);
    ~Application() override;

    const DeploymentSettings &deployment() const { return m_deployment; }
    BoxStore &boxStore() { return *m_boxStore; }
    Router *router() const { return m_router; }
    Toasts *toasts() const { return m_toasts; }
    // The controllers' lifetimes: singletons, lazy singletons and factories.
    Injector &controllers() { return m_registry; }

    // The composition root: `buildSettings` is called once, at the first
    // controller that needs the store.
    void compose(std::function<SettingsContract *()> buildSettings);
    bool isComposed() const { return m_registry.isCommitted(); }

    // Lets the screens of `engine` reach this application's controllers,
    // router, toasts and deployment settings.
    void attachTo(QQmlEngine *engine);
    static Application *of(QQmlEngine *engine);

private:
    const DeploymentSettings m_deployment;
    std::unique_ptr<BoxStore> m_boxStore;
    Router *m_router;
    Toasts *m_toasts;
    Injector m_registry;
};

} // namespace velanto
