#include "core/platform/host_context.h"
#include "command_line.h"
#include "termination_signals.h"
#include "window_manager_qt.h"
#include "windows_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLibrary>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>

#include <cstdio>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcHost, "velanto.host")

namespace {

int failToCreateView()
{
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
}

// A build folder keeps the library in data/ beside the program; an installed
// program finds it in the prefix's library folder, reached from the program's
// own folder so that the prefix can be anywhere.
QString libraryDirectory()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString buildFolder = programDir.filePath(QStringLiteral("data"));
    if (QDir(buildFolder).exists())
        return buildFolder;
    return QDir::cleanPath(programDir.filePath(QStringLiteral(VELANTO_LIBRARY_FROM_PROGRAM)));
}

// A command from a shortcut, a timer or a script: a core application only,
// so that no display is needed or touched.
int runCommand(int argc, char **argv)
{
    WindowsHost::attachConsole();
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Velanto"));
    application.setApplicationVersion(QStringLiteral(VELANTO_VERSION));
    QLibrary library(libraryDirectory() + QStringLiteral("/app"));
    if (!library.load()) {
        std::fprintf(stderr, "velanto: cannot load %s\n", qPrintable(library.errorString()));
        return 3;
    }
    auto entry = reinterpret_cast<int (*)(int, char **)>(library.resolve(VELANTO_COMMAND_ENTRY_POINT));
    if (!entry) {
        std::fputs("velanto: the library has no command entry\n", stderr);
        return 3;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before anything needs a display.
    switch (CommandLine::requestOf(argc, argv)) {
    case CommandLine::Request::Version:
        std::fputs(CommandLine::versionText().c_str(), stdout);
        return 0;
    case CommandLine::Request::Help:
        std::fputs(CommandLine::helpText().c_str(), stdout);
        return 0;
    case CommandLine::Request::Command:
        return runCommand(argc, argv);
    case CommandLine::Request::UnknownCommand:
        std::fputs(CommandLine::unknownCommandText(argv[1]).c_str(), stderr);
        return 2;
    case CommandLine::Request::Run:
        break;
    }

    WindowsHost::attachConsole();
    // Qt takes its own options out of the list it is given; the library gets
    // the arguments as they came.
    int qtArgc = argc;
    std::vector<char *> qtArgv(argv, argv + argc + 1);
    // High-DPI scaling is Qt's own: logical pixels everywhere.
    QGuiApplication application(qtArgc, qtArgv.data());
    application.setApplicationName(QStringLiteral("Velanto"));
    application.setApplicationVersion(QStringLiteral(VELANTO_VERSION));
    // Ties the window to the menu entry (and its icon) on Wayland and X11.
    application.setDesktopFileName(QStringLiteral("velanto"));
    WindowsHost::initializeCom();
    TerminationSignals::quitOnTermination(&application);

    // Hidden until the library shows it.
    auto view = std::make_unique<QQuickView>();
    if (!view->engine())
        return failToCreateView();
    view->setTitle(QStringLiteral("Velanto"));
    view->resize(800, 930);
    // The frame's corner, as a native window's origin is: the title bar stays
    // on screen. (A resize after this would undo it.)
    view->setFramePosition(QPoint(10, 10));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    WindowsHost::followTitleBarTheme(view.get());

    QLibrary library(libraryDirectory() + QStringLiteral("/app"));
    if (!library.load()) {
        std::fprintf(stderr, "Cannot load %s\n", qPrintable(library.errorString()));
        return failToCreateView();
    }
    auto entry = reinterpret_cast<int (*)(velanto::HostContext *)>(library.resolve(VELANTO_ENTRY_POINT));
    if (!entry)
        return failToCreateView();
    // The installed icon theme's, else the logo the library carries.
    application.setWindowIcon(
        QIcon::fromTheme(QStringLiteral("velanto"), QIcon(QStringLiteral(":/qt/qml/Velanto/assets/logo.png"))));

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
    // Marks in the log file how far a start got.
    QObject::connect(
        view.get(), &QQuickWindow::frameSwapped, &application, [] { qCInfo(lcHost) << "First frame shown"; },
        Qt::SingleShotConnection);

    // Ends when the window is closed (the last window), when the library
    // gives up during start-up, or on a termination signal.
    const int rc = application.exec();
    // The view's scene may hold objects from the library; destroy it first.
    view.reset();
    WindowsHost::uninitializeCom();
    return rc;
}
