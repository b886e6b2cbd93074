#pragma once

#include <QString>

#include <exception>
#include <string>

namespace velanto {

// The one failure type of the application. Its text is "Exception: " + the
// message, which is what logs and page states show; screens strip the prefix.
class AppException : public std::exception {
public:
    explicit AppException(const QString &message)
        : m_message(message), m_text(("Exception: " + message).toStdString()) {}

    const QString &message() const { return m_message; }
    QString text() const { return QString::fromStdString(m_text); }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    QString m_message;
    std::string m_text;
};

// The text of any failure: an AppException's own text ("Exception: …"), the
// standard exception's what() for anything else.
inline QString failureText(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace velanto
