/*
 * Builds page states through one private constructor that stamps a fresh serial, the sole basis of
 * equality. A failure is held as an exception_ptr; its text is taken once at construction, its
 * message on each request. A cancel callback sits in shared storage, so cancelling one copy spends
 * it for the others too.
 */
#include "core/enums/page_state.h"

#include "core/models/record_identity.h"

#include <utility>

namespace velanto {

PageState::PageState() : PageState(Kind::InitialState, nullptr) {}

// m_exception is declared before m_exceptionText, so it already holds the moved failure when
// failureText() reads it; swapping the two fields would break that.
PageState::PageState(Kind kind, std::exception_ptr failure)
    : m_kind(kind), m_exception(std::move(failure)), m_exceptionText(failureText(m_exception)),
      m_serial(nextRecordIdentity())
{
}

PageState PageState::initial() { return PageState(Kind::InitialState, nullptr); }
PageState PageState::loading() { return PageState(Kind::LoadingState, nullptr); }
PageState PageState::loading(std::function<void()> cancel)
{
    PageState state(Kind::LoadingState, nullptr);
    // An empty callback leaves m_cancel null, so isCancellable() stays false.
    if (cancel)
        state.m_cancel = std::make_shared<std::function<void()>>(std::move(cancel));
    return state;
}
PageState PageState::success() { return PageState(Kind::SuccessState, nullptr); }
PageState PageState::error(std::exception_ptr failure) { return PageState(Kind::ErrorState, std::move(failure)); }
PageState PageState::error(const AppException &failure) { return error(std::make_exception_ptr(failure)); }

void PageState::cancel() const
{
    if (!m_cancel || !*m_cancel)
        return;
    // Taken out first: the call may end the wait, and with it this state.
    const std::function<void()> cancel = std::exchange(*m_cancel, nullptr);
    cancel();
}

QString PageState::message() const
{
    return failureMessage(m_exception);
}

QString PageState::toString() const
{
    switch (m_kind) {
    case Kind::InitialState: return QStringLiteral("InitialState");
    case Kind::LoadingState: return QStringLiteral("LoadingState");
    case Kind::SuccessState: return QStringLiteral("SuccessState");
    case Kind::ErrorState: return QStringLiteral("ErrorState<Exception> [") + m_exceptionText + u']';
    }
    return {};
}

} // namespace velanto
