#include "core/platform/host_context.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <QCoro/QCoroQml>
#include <QCoro/QCoroTask>

#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/platform/injector.h"
#include "core/platform/window_manager.h"
#include "core/theme/bundled_fonts.h"
#include "core/utils/log.h"

namespace velanto {

namespace {

const QSize kWindowSize(650, 730);

// Runs on its own, interleaved with the rest of the start-up: the window
// appears when it is ready, whatever the shell is doing.
void prepareWindow(WindowManager *wm)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [wm] {
        // A platform may restore the last session's state; always open plain.
        if (wm->isFullScreen())
            wm->leaveFullScreen();
        if (wm->isMaximized())
            wm->unmaximize();
        if (wm->isMinimized())
            wm->restore();
        wm->setSize(kWindowSize);
        wm->setMinimumSize(kWindowSize);
        wm->setTransparentBackground();

        wm->setMaximizable(true);
        wm->setResizable(true);
        wm->show();
        wm->focus();
    });
}

void fail(const QString &message)
{
    qCCritical(lcApp).noquote() << message;
    // The host's event loop is about to start; ending it ends the program.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
}

QCoro::Task<void> startApplication(QPointer<QQuickView> view)
{
    // Records already print as their type name with their properties listed.
    QGuiApplication::inputMethod()->hide();

    BoxPtr box;
    try {
        box = co_await BoxUtils::init();
    } catch (const std::exception &e) {
        fail(QStringLiteral("Cannot open the application box: %1").arg(QString::fromUtf8(e.what())));
        co_return;
    }

    // The registry's first use: its set-up registers the controllers first.
    injector().registerLazySingleton<SettingsContract>([box] { return new BoxSettings(box); });
    injector().commit();

    if (!view)
        co_return;
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velanto/Main.qml")));
    if (view->status() == QQuickView::Error) {
        QStringList errors;
        for (const QQmlError &error : view->errors())
            errors << error.toString();
        fail(QStringLiteral("Cannot load the shell: %1").arg(errors.join(u'\n')));
    }
}

} // namespace

} // namespace velanto

extern "C" Q_DECL_EXPORT int velanto_app_main(velanto::HostContext *context)
{
    using namespace velanto;
    if (!context || !context->view || !context->windowManager)
        return 1;
    installLogPattern();
    // Before any control is loaded: the style cannot change afterwards.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    BundledFonts::load();
    // Screens wait for controller tasks with .then().
    QCoro::Qml::registerTypes();

    prepareWindow(context->windowManager);
    startApplication(context->view);
    return 0;
}
