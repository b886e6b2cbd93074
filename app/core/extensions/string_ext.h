#pragma once

#include <QString>

#include <optional>

namespace velanto::StringExt {

// `or` is reserved in C++, hence the trailing underscore.
QString or_(const QString &text);
bool isNotNullOrEmpty(const std::optional<QString> &text);
QString numbersOnly(const QString &text);
QString lettersOnly(const QString &text);
QString removeSpecialChars(const QString &text);
QString capitalize(const QString &text);
QString getMd5(const QString &text);
QString toProjectId(const QString &text);

} // namespace velanto::StringExt
