#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>

#include "core/utils/app_exception.h"

namespace velanto {

// The state of a controller as screens see it. Every state built is a new
// value: two states compare equal only when one is a copy of the other, so
// that two errors in a row (or two loadings) each reach the listeners.
class PageState {
    Q_GADGET
    QML_VALUE_TYPE(pageState)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool isError READ isError CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading CONSTANT)
    Q_PROPERTY(bool isSuccess READ isSuccess CONSTANT)
    // The failure's message without "Exception: ", as toasts show it.
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString text READ toString CONSTANT)
    // A wait the user may end (a transfer): the loading barrier offers to.
    Q_PROPERTY(bool isCancellable READ isCancellable CONSTANT)
public:
    enum class Kind { InitialState, LoadingState, SuccessState, ErrorState };
    Q_ENUM(Kind)

    PageState(); // an InitialState

    static PageState initial();
    static PageState loading();
    // Loading, and `cancel` ends the wait. It runs at most once, from
    // whichever copy is cancelled first, so it must do nothing once the wait
    // is over.
    static PageState loading(std::function<void()> cancel);
    static PageState success();
    static PageState error(std::exception_ptr failure);
    static PageState error(const AppException &failure);

    Kind kind() const { return m_kind; }
    bool isError() const { return m_kind == Kind::ErrorState; }
    bool isLoading() const { return m_kind == Kind::LoadingState; }
    bool isSuccess() const { return m_kind == Kind::SuccessState; }
    bool isCancellable() const { return m_cancel != nullptr; }
    // Ends the wait this state stands for; nothing when it cannot be ended.
    Q_INVOKABLE void cancel() const;
    std::exception_ptr exception() const { return m_exception; }
    QString message() const;

    // "InitialState", "LoadingState", "SuccessState", "ErrorState<Exception> [Exception: x]".
    QString toString() const;

    bool operator==(const PageState &other) const { return m_serial == other.m_serial; }

private:
    PageState(Kind kind, std::exception_ptr failure);

    Kind m_kind;
    std::exception_ptr m_exception;
    QString m_exceptionText;
    quint64 m_serial;
    // Shared by the copies: the first call takes it.
    std::shared_ptr<std::function<void()>> m_cancel;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::PageState)
