#include "core/platform/host_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "application.h"
#include "core/box/box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/platform/deployment_settings.h"
#include "core/platform/single_instance.h"
#include "core/platform/window_manager.h"
#include "core/platform/window_placement.h"
#include "core/theme/bundled_fonts.h"
#include "core/utils/log.h"
#include "core/utils/log_file.h"
#include "core/utils/task_failure.h"
#include "modules/cli/zone_command.h"
#include "modules/cli/zone_command_runner.h"
#include "modules/startup/controllers/store_failure_controller.h"

namespace velanto {

namespace {

const QSize kWindowSize(650, 730);
const QUrl kShell(QStringLiteral("qrc:/qt/qml/Velanto/Main.qml"));
const QUrl kStoreErrorPage(QStringLiteral("qrc:/qt/qml/Velanto/modules/startup/pages/StoreErrorPage.qml"));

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

void bringToFront(WindowManager *wm)
{
    if (wm->isMinimized())
        wm->restore();
    wm->show();
    wm->focus();
}

void exitWithFailure()
{
    // The host's event loop may not run yet; ending it ends the program.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
}

void loadPage(QQuickView *view, const QUrl &page, const QVariantMap &properties = {})
{
    view->setInitialProperties(properties);
    view->setSource(page);
    if (view->status() != QQuickView::Error)
        return;
    QStringList errors;
    for (const QQmlError &error : view->errors())
        errors << error.toString();
    qCCritical(lcApp).noquote() << "Cannot load" << page.toString() << errors.join(u'\n');
    exitWithFailure();
}

void showStoreLost(QQuickView *view, Application *app, std::exception_ptr failure);

// Calls back when its window is asked to close.
class CloseWatcher : public QObject {
public:
    CloseWatcher(std::function<void()> onClose, QObject *parent) : QObject(parent), m_onClose(std::move(onClose)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            m_onClose();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClose;
};

// The window goes back to where it was closed, once the store can say where;
// it is written when the window closes, or the program is ended otherwise.
void keepWindowPlacement(QQuickView *view, Application *app, WindowManager *wm)
{
    auto *settings = dynamic_cast<BoxSettings *>(app->controllers().get<SettingsContract>());
    if (!settings)
        return;
    auto placement = std::make_shared<WindowPlacement>(wm, settings);
    // After the start-up's own sizing, which is queued before.
    QTimer::singleShot(0, app, [placement] { placement->restore(); });
    // Closed by the user, not hidden by its own destruction: by then the
    // window manager may be gone.
    view->installEventFilter(new CloseWatcher([placement] { placement->save(); }, app));
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, app,
                     [placement] { placement->save(); });
}

// The composition over the opened box, then the shell.
void showShell(QQuickView *view, Application *app, BoxPtr box, WindowManager *wm)
{
    QPointer<QQuickView> shown(view);
    app->compose([box, shown, app] {
        auto *settings = new BoxSettings(box);
        // Never inside the write that found the box closed: the page replaces
        // the shell whose controller is writing.
        settings->setLostHandler([shown, app](std::exception_ptr failure) {
            QTimer::singleShot(0, app, [shown, app, failure] {
                if (shown)
                    showStoreLost(shown, app, failure);
            });
        });
        return settings;
    });
    keepWindowPlacement(view, app, wm);
    loadPage(view, kShell);
}

// The running program's store closed under it: the user sees why instead of
// losing every later write, and the shell comes back over the reopened box.
void showStoreLost(QQuickView *view, Application *app, std::exception_ptr failure)
{
    qCCritical(lcApp).noquote() << "The application box is no longer usable:" << loggedFailure(failure);
    auto *controller = new StoreFailureController(failure, &app->boxStore(), view);
    QObject::connect(controller, &StoreFailureController::storeOpened, view, [view, app, controller] {
        app->controllers().get<SettingsContract>()->updateReference(controller->openedBox());
        loadPage(view, kShell);
        controller->deleteLater();
    });
    QObject::connect(controller, &StoreFailureController::quitRequested, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(1); });
    loadPage(view, kStoreErrorPage, {{QStringLiteral("controller"), QVariant::fromValue(controller)}});
}

// The box cannot be opened: the user sees why and chooses. Keeping a damaged
// file aside gives an empty box, trying again opens a file that was only out
// of reach, and the start-up goes on from there. A box that opened empty
// because all of its file was damaged is shown the same way, so that the user
// learns where the bytes went before finding no projects.
void showStoreFailure(QQuickView *view, Application *app, StoreFailureController *controller, WindowManager *wm)
{
    QObject::connect(controller, &StoreFailureController::storeOpened, view, [view, app, controller, wm] {
        showShell(view, app, controller->openedBox(), wm);
        controller->deleteLater();
    });
    // The program did not get to run: a failure, for whoever started it.
    QObject::connect(controller, &StoreFailureController::quitRequested, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(1); });
    loadPage(view, kStoreErrorPage, {{QStringLiteral("controller"), QVariant::fromValue(controller)}});
}

// A command handed over by a later start, performed here so that the
// window's store and screens follow it. Until the store is open there is
// nothing to perform it with.
QCoro::Task<SingleInstance::CommandAnswer> performCommand(QPointer<Application> app, QStringList arguments)
{
    if (!app || !app->isComposed())
        co_return SingleInstance::CommandAnswer{
            ZoneCommand::StoreProblem, {}, QStringLiteral("velanto: the running program has no open store\n")};
    const ZoneCommandRunner::Answer answer = co_await app->controllers().get<ZoneCommandRunner>()->perform(arguments);
    co_return SingleInstance::CommandAnswer{answer.status, answer.out, answer.err};
}

QCoro::Task<void> startApplication(QPointer<QQuickView> view, QPointer<Application> app, WindowManager *wm)
{
    QGuiApplication::inputMethod()->hide();

    BoxPtr box;
    std::exception_ptr failure;
    try {
        box = co_await BoxUtils::init(app->boxStore());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!view || !app)
        co_return;
    if (failure) {
        qCCritical(lcApp).noquote() << "Cannot open the application box:" << loggedFailure(failure);
        showStoreFailure(view, app, new StoreFailureController(failure, &app->boxStore(), view), wm);
        co_return;
    }
    if (!StoreFailureController::setAsideWhole(box).isEmpty()) {
        showStoreFailure(view, app, new StoreFailureController(box, &app->boxStore(), view), wm);
        co_return;
    }
    showShell(view, app, box, wm);
}

} // namespace

} // namespace velanto

extern "C" Q_DECL_EXPORT int velanto_app_main(velanto::HostContext *context)
{
    using namespace velanto;
    if (!context || !context->view || !context->windowManager)
        return int(EntryResult::Failed);
    installLogPattern();
    installLogFile();

    // The environment is read here and nowhere else: whatever needs one of
    // these values is handed it from here.
    const QString documents = BoxUtils::documentsDirectory();
    const DeploymentSettings deployment = DeploymentSettings::fromEnvironment();

    // Before the box: a second start on the same data would only fail on its lock.
    auto *instance = new SingleInstance(documents, QCoreApplication::instance());
    if (instance->claim() == SingleInstance::Claim::HandedOver) {
        delete instance;
        return int(EntryResult::HandedOver);
    }
    WindowManager *wm = context->windowManager;
    QObject::connect(instance, &SingleInstance::showRequested, instance, [wm] { bringToFront(wm); });

    // Before any control is loaded: the style cannot change afterwards.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    BundledFonts::load();

    // The whole program, built here and nowhere else; it lives until the end.
    auto *app = new Application(deployment, QCoreApplication::instance());
    app->boxStore().setHomeDirectory(documents);
    app->attachTo(context->view->engine());
    instance->setCommandHandler([app = QPointer<Application>(app)](QStringList arguments) {
        return performCommand(app, std::move(arguments));
    });

    prepareWindow(wm);
    startDetached(app, startApplication(context->view, app, wm), lcApp(), QStringLiteral("Start-up"));
    return int(EntryResult::Run);
}
