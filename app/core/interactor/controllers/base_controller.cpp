#include "core/interactor/controllers/base_controller.h"

#include "core/utils/log.h"
#include "core/utils/stack_trace.h"
#include "core/utils/task_failure.h"

namespace velanto {

BaseController::BaseController(PageState initialState, QObject *parent) : QObject(parent)
{
    _stateNotifier.setValue(initialState);
}

BaseController::~BaseController() = default;

int BaseController::addListener(std::function<void(const PageState &)> listener)
{
    const int handle = ++m_nextListener;
    m_listeners.emplace(handle, _stateNotifier.addNotifier([this, listener] { listener(_stateNotifier.value()); }));
    return handle;
}

void BaseController::removeListener(int handle)
{
    m_listeners.erase(handle);
}

void BaseController::setError(const AppException &exception)
{
    setError(std::make_exception_ptr(exception));
}

void BaseController::setError(std::exception_ptr exception)
{
    _update(PageState::error(exception));
    // The failure may carry a device's or a server's text; the trace has lines of its own.
    qCCritical(lcController).noquote() << "BaseController<PageState>.setError --> ["
                                              + loggedFailure(exception) + "]"
                                       << "\n" + currentStackTrace();
}

namespace {
// The write's failure goes to the log and becomes the page's error.
QCoro::Task<void> writeOrShow(QPointer<BaseController> self, QCoro::Task<void> pending)
{
    std::exception_ptr failure;
    try {
        co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    qCWarning(lcController).noquote() << "Erro ao salvar os dados --> " + loggedFailure(failure);
    if (self)
        self->setError(AppException(QStringLiteral("Erro ao salvar os dados")));
}
} // namespace

void BaseController::reportWrite(QCoro::Task<void> write)
{
    // A lost write matters after the page is gone too: it is logged either way.
    startDetached(nullptr, writeOrShow(QPointer<BaseController>(this), std::move(write)), lcController(),
                  QStringLiteral("reportWrite"));
}

void BaseController::registerReactions(const QString &owner, QList<Disposer> disposers)
{
    m_reactions.insert(owner, std::move(disposers));
}

void BaseController::baseDispose(const QString &owner)
{
    _update(PageState::initial());
    // The list stays stored: disposers are safe to call again.
    const QList<Disposer> disposers = m_reactions.value(owner);
    for (const Disposer &dispose : disposers)
        if (dispose)
            dispose();
}

void BaseController::_update(const PageState &state)
{
    _stateNotifier.setValue(state);
}

} // namespace velanto
