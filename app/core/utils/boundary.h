#pragma once

#include <QString>

#include <exception>
#include <functional>

#include "core/utils/app_exception.h"
#include "core/utils/log.h"

namespace velanto {

// Where Qt calls into our code (a signal handler, a property notifier, a
// reaction, a socket slot, an invokable called from QML) an exception has no
// one above it to catch it: it would end the program. Every such entry runs
// its work through `guarded`, which logs the failure under `what` and, when
// given, hands it to `onFailure` (a page state, usually).
inline bool guarded(const char *what, const std::function<void()> &work,
                    const std::function<void(std::exception_ptr)> &onFailure = {})
{
    try {
        work();
        return true;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCCritical(lcApp).noquote() << QString::fromLatin1(what) + QStringLiteral(" --> ") + loggedFailure(failure);
        if (onFailure) {
            try {
                onFailure(failure);
            } catch (...) {
                qCCritical(lcApp).noquote() << QString::fromLatin1(what) + QStringLiteral(" (report) --> ")
                                                   + loggedFailure(std::current_exception());
            }
        }
        return false;
    }
}

} // namespace velanto
