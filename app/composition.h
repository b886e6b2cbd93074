#pragma once

#include <functional>

namespace velanto {

class Injector;
class Router;
class SettingsContract;
class Toasts;

// What the application's objects are built over: the settings store (built at
// its first lookup, over the opened box), the router the shell follows and the
// toast layer over the window.
struct Services {
    std::function<SettingsContract *()> buildSettings;
    Router *router = nullptr;
    Toasts *toasts = nullptr;
};

// The program's one composition root: registers the controllers in
// `registry`, then the settings store, and commits it, which builds the
// device monitor. Every controller gets what it needs through its constructor.
void composeApplication(Injector &registry, Services services);

} // namespace velanto
