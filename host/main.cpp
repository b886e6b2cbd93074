#include "core/platform/host_context.h"
#include "window_manager_qt.h"
#include "windows_host.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibrary>
#include <QQmlEngine>
#include <QQuickView>

#include <cstdio>
#include <memory>

namespace {

int failToCreateView()
{
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    WindowsHost::attachConsole();
    // High-DPI scaling is Qt's own: logical pixels everywhere.
    QGuiApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Velanto"));
    WindowsHost::initializeCom();

    // Hidden until the library shows it.
    auto view = std::make_unique<QQuickView>();
    if (!view->engine())
        return failToCreateView();
    view->setTitle(QStringLiteral("Velanto"));
    view->setPosition(10, 10);
    view->resize(800, 930);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    WindowsHost::followTitleBarTheme(view.get());

    const QString dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    QLibrary library(dataDir + QStringLiteral("/app"));
    if (!library.load()) {
        std::fprintf(stderr, "Cannot load %s\n", qPrintable(library.errorString()));
        return failToCreateView();
    }
    auto entry = reinterpret_cast<int (*)(velanto::HostContext *)>(library.resolve(VELANTO_ENTRY_POINT));
    if (!entry)
        return failToCreateView();

    // The platform services the library uses; window management is the one
    // this host provides.
    QtWindowManager windowManager(view.get());
    velanto::HostContext context{view.get(), &windowManager, argc, argv};
    switch (static_cast<velanto::EntryResult>(entry(&context))) {
    case velanto::EntryResult::Run:
        break;
    case velanto::EntryResult::HandedOver:
        // The program already running on the same data shows its window instead.
        WindowsHost::uninitializeCom();
        return 0;
    default:
        return failToCreateView();
    }

    // Ends when the window is closed (the last window), or when the library
    // gives up during start-up.
    const int rc = application.exec();
    // The view's scene may hold objects from the library; destroy it first.
    view.reset();
    WindowsHost::uninitializeCom();
    return rc;
}
