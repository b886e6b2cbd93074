#pragma once

#include <QString>
#include <QStringList>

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
// Lines ended by CR LF, a lone CR or a lone LF, as devices send them; empty
// lines are kept unless skipped.
QStringList splitLines(const QString &text, Qt::SplitBehavior behavior = Qt::KeepEmptyParts);

} // namespace velanto::StringExt
