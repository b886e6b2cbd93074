#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <type_traits>

#include "core/enums/page_state.h"
#include "core/utils/reactions.h"

namespace velanto {

// The base of every controller: an observable page state that screens follow,
// `run` to wrap asynchronous work in
// loading/error states, a uniform error record, and the registry of reactions
// that screens attach, torn down by owner.
//
// Controllers name this base with its namespace (`public velanto::BaseController`):
// Qt 6.4's QML type registrar finds a base class only by the name written in
// the class head, and only then do pages see the inherited `state`.
class BaseController : public QObject {
    Q_OBJECT
    Q_PROPERTY(velanto::PageState state READ state NOTIFY stateChanged BINDABLE bindableState)
public:
    explicit BaseController(PageState initialState = PageState::initial(), QObject *parent = nullptr);
    ~BaseController() override;

    PageState state() const { return _stateNotifier.value(); }
    QBindable<PageState> bindableState() { return QBindable<PageState>(&_stateNotifier); }

    // A callback for every change of the page state, in order. Returns a handle for removeListener.
    int addListener(std::function<void(const PageState &)> listener);
    void removeListener(int handle);

    // Loading while `action` runs; idle (InitialState, not SuccessState) after
    // success; on failure ErrorState (with setError) or idle, and the failure
    // always goes on to the caller.
    template <typename T>
    [[nodiscard]] QCoro::Task<T> run(std::function<QCoro::Task<T>()> action, bool setError = false);

    Q_INVOKABLE void setError(const velanto::AppException &exception);
    void setError(std::exception_ptr exception);

    // For a store write nobody waits for: a failure is logged and becomes the
    // page's error state ("Erro ao salvar os dados"); nothing else is undone,
    // and the next write of the list writes all of it again.
    void reportWrite(QCoro::Task<void> write);

    // Stores the disposers of reactions attached under `owner`, replacing the
    // list stored earlier for that owner.
    void registerReactions(const QString &owner, QList<Disposer> disposers);
    void baseDispose(const QString &owner);

    void _update(const PageState &state);

signals:
    void stateChanged();

protected:
    Q_OBJECT_BINDABLE_PROPERTY(BaseController, PageState, _stateNotifier, &BaseController::stateChanged)

private:
    QHash<QString, QList<Disposer>> m_reactions;
    std::map<int, QPropertyNotifier> m_listeners;
    int m_nextListener = 0;
};

// On co_await and GCC 12: GCC 12 destroys a lambda's closure object twice when
// the lambda expression is written inside the operand of a co_await, as in
// `co_await run<void>([self] () -> QCoro::Task<void> { … })`: the lambda
// becomes the std::function argument and its captures are destroyed once at
// the end of the full expression and once more when the coroutine frame goes.
// Other temporaries of the operand (a QString argument, the awaited Task) are
// destroyed once. So a lambda is never written inside a co_await: an
// operation that only hands on `run`'s task returns it from a plain
// function, and where the result is awaited the task is bound to a variable
// first and awaited with std::move.
template <typename T>
[[nodiscard]] QCoro::Task<T> BaseController::run(std::function<QCoro::Task<T>()> action, bool setError)
{
    QPointer<BaseController> self(this);
    _update(PageState::loading());
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await action();
            if (self)
                self->_update(PageState::initial());
            co_return;
        } else {
            T result = co_await action();
            if (self)
                self->_update(PageState::initial());
            co_return result;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->_update(setError ? PageState::error(failure) : PageState::initial());
    std::rethrow_exception(failure);
}

} // namespace velanto
