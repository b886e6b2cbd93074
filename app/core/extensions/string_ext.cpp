#include "core/extensions/string_ext.h"

#include <QCryptographicHash>

namespace velanto::StringExt {

namespace {

template <typename Keep>
QString keepOnly(const QString &text, Keep keep)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (keep(c.unicode()))
            out.append(c);
    return out;
}

} // namespace

QString or_(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("...") : text;
}

bool isNotNullOrEmpty(const std::optional<QString> &text)
{
    return text.has_value() && !text->isEmpty();
}

QString numbersOnly(const QString &text)
{
    return keepOnly(text, [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; });
}

QString lettersOnly(const QString &text)
{
    return keepOnly(text, [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

QString removeSpecialChars(const QString &text)
{
    return keepOnly(text, [](char16_t c) { return c != u'\r' && c != u'\n' && c != u'\t'; });
}

QString capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Upper-casing may change the length (ß → SS), so the first character is
    // upper-cased as a text of its own.
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(firstLength).toUpper() + text.mid(firstLength);
}

QString getMd5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString toProjectId(const QString &text)
{
    return QStringLiteral("QZ-") + getMd5(text).left(8).toUpper();
}

// By hand rather than with a regular expression: this runs on every device
// reply, and the expression engine alone costs the program half a mebibyte.
QStringList splitLines(const QString &text, Qt::SplitBehavior behavior)
{
    QStringList lines;
    const auto add = [&](qsizetype from, qsizetype to) {
        if (to > from || !behavior.testFlag(Qt::SkipEmptyParts))
            lines.append(text.mid(from, to - from));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        add(start, i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    add(start, text.size());
    return lines;
}

} // namespace velanto::StringExt
