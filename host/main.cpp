#include "core/platform/host_context.h"
#include "window_manager_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QQmlEngine>
#include <QQuickView>

#include <cstdio>
#include <memory>

namespace {

int fail(const char *message)
{
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Velanto"));

    auto view = std::make_unique<QQuickView>();
    if (!view->engine())
        return fail("Failed to create view controller.");
    view->setTitle(QStringLiteral("Velanto"));
    view->resize(800, 930);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));

    const QString dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    QLibrary library(dataDir + QStringLiteral("/app"));
    if (!library.load()) {
        std::fprintf(stderr, "Cannot load %s\n", qPrintable(library.errorString()));
        return fail("Failed to create view controller.");
    }
    auto entry = reinterpret_cast<int (*)(velanto::HostContext *)>(library.resolve(VELANTO_ENTRY_POINT));
    if (!entry)
        return fail("Failed to create view controller.");

    QtWindowManager windowManager(view.get());
    velanto::HostContext context{view.get(), &windowManager, argc, argv};
    if (entry(&context) != 0)
        return fail("Failed to create view controller.");

    const int rc = application.exec();
    // The view's scene may hold objects from the library; destroy it before unloading.
    view.reset();
    return rc == 0 ? 0 : rc;
}
