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
#include "core/models/connection_table.h"
#include "core/utils/reactions.h"

namespace velanto {

// The base of every controller: an observable page state that screens follow,
// the table of device connections it owns, `run` to wrap asynchronous work in
// loading/error states, a uniform error record, and the registry of reactions
// that screens attach, torn down by owner.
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
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> action, bool setError = false);

    Q_INVOKABLE void setError(const velanto::AppException &exception);
    void setError(std::exception_ptr exception);

    // Stores the disposers of reactions attached under `owner`, replacing the
    // list stored earlier for that owner.
    void registerReactions(const QString &owner, QList<Disposer> disposers);
    void baseDispose(const QString &owner);

    void _update(const PageState &state);

    // The device connections this controller owns, keyed by device address;
    // operated on with SocketConnectionExt. Only the home controller fills it.
    ConnectionTable &connections() { return m_connections; }
    const ConnectionTable &connections() const { return m_connections; }

signals:
    void stateChanged();

protected:
    Q_OBJECT_BINDABLE_PROPERTY(BaseController, PageState, _stateNotifier, &BaseController::stateChanged)

private:
    ConnectionTable m_connections;
    QHash<QString, QList<Disposer>> m_reactions;
    std::map<int, QPropertyNotifier> m_listeners;
    int m_nextListener = 0;
};

template <typename T>
QCoro::Task<T> BaseController::run(std::function<QCoro::Task<T>()> action, bool setError)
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
