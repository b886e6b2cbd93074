#pragma once

#include <QString>

#include <exception>
#include <string>

namespace velanto {

// The one failure type of the application. Its text is "Exception: " + the
// message, which is what page states show; screens strip the prefix. The
// detail (a device's line, a server's answer) is for the log only: the user
// is told what failed in words, not in wire text.
class AppException : public std::exception {
public:
    explicit AppException(const QString &message, const QString &detail = {})
        : m_message(message), m_detail(detail), m_text(("Exception: " + message).toStdString()) {}

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    QString text() const { return QString::fromStdString(m_text); }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    QString m_message;
    QString m_detail;
    std::string m_text;
};

// The text of any failure, as logs show it: an AppException's own text
// ("Exception: …") followed by its detail in brackets, the standard
// exception's what() for anything else.
inline QString failureText(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &e) {
        return e.detail().isEmpty() ? e.text() : e.text() + QStringLiteral(" [") + e.detail() + u']';
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace velanto

namespace velanto {

// What the user is told about a failure: an AppException's message without
// its detail; the text without "Exception: " for anything else.
inline QString failureMessage(std::exception_ptr failure)
{
    if (!failure)
        return {};
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &e) {
        text = e.message();
    } catch (...) {
        text = failureText(failure);
    }
    // A failure wrapped into another carries the prefix inside its message too.
    return text.remove(QStringLiteral("Exception: "));
}

} // namespace velanto
