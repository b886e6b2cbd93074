#pragma once

class QQuickView;

namespace velanto {

class WindowManager;

// Everything the host hands to the library's entry point. The host keeps
// ownership of all of it.
struct HostContext {
    QQuickView *view = nullptr;
    WindowManager *windowManager = nullptr;
    int argc = 0;
    char **argv = nullptr;
};

} // namespace velanto

// Resolved by name by the host after it loads the library.
#define VELANTO_ENTRY_POINT "velanto_app_main"
extern "C" int velanto_app_main(velanto::HostContext *context);
