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

// What the entry point asks of the host.
enum class EntryResult : int {
    Run = 0,        // run the event loop: the library has started
    Failed = 1,     // nothing can be shown
    HandedOver = 2, // a program already running on the same data shows its window; end with status 0
};

} // namespace velanto

// Resolved by name by the host after it loads the library.
#define VELANTO_ENTRY_POINT "velanto_app_main"
extern "C" int velanto_app_main(velanto::HostContext *context);
// The command line's entry: runs one command on the host's core application
// (no window, no display) and returns the program's exit status.
#define VELANTO_COMMAND_ENTRY_POINT "velanto_command_main"
extern "C" int velanto_command_main(int argc, char **argv);
