/*
 * Sets up the log categories and the message pattern, and makes text from outside fit to stand in
 * a single log entry. loggedText and loggedFailure both end in escapedControls, which does the
 * actual escaping. withShortShareCodes stands apart: none of the others calls it, so a caller that
 * logs share codes has to apply it as well.
 */
#include "core/utils/log.h"

#include "core/utils/app_exception.h"

#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcApp, "velanto.app")
Q_LOGGING_CATEGORY(lcSocket, "velanto.socket")
Q_LOGGING_CATEGORY(lcBox, "velanto.box")
Q_LOGGING_CATEGORY(lcMonitor, "velanto.monitor")
Q_LOGGING_CATEGORY(lcController, "velanto.controller")

void velanto::installLogPattern()
{
    // One level letter appears per message, as only the block of its own level is kept. LogFile
    // formats through qFormatLogMessage, so this pattern shapes the file's lines too.
    qSetMessagePattern(QStringLiteral("%{time hh:mm:ss.zzz} %{if-debug}D%{endif}%{if-info}I%{endif}"
                                      "%{if-warning}W%{endif}%{if-critical}E%{endif}%{if-fatal}F%{endif} "
                                      "%{category}: %{message}"));
}

QString velanto::loggedText(const QString &text, qsizetype limit)
{
    // Cut before escaping, so that no escape is cut in half.
    if (text.size() <= limit)
        return escapedControls(text);
    // The limit counts characters before escaping, so 200 line feeds come out as 400 characters.
    return escapedControls(text.first(limit)) + QStringLiteral("… (%1 characters)").arg(text.size());
}

namespace {
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}
} // namespace

QString velanto::escapedControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!isControl(c)) {
            escaped += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        default:
            escaped += c.unicode() > 0xff ? QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QChar(u'0'))
                                          : QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QChar(u'0'));
        }
    }
    return escaped;
}

QString velanto::loggedFailure(std::exception_ptr failure)
{
    return escapedControls(failureText(failure));
}

QString velanto::withShortShareCodes(const QString &text)
{
    // Typed codes may be lower case; percent-encoding leaves the code alone.
    static const QRegularExpression code(QStringLiteral("(QZ-[0-9A-Z]{2})[0-9A-Z]{6}(?![0-9A-Z])"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString shortened = text;
    // "qz-1a2b3c4d" becomes "qz-1a…", its case kept. A ninth letter or digit after the prefix
    // prevents the match, so longer words stay whole.
    shortened.replace(code, QStringLiteral("\\1…"));
    return shortened;
}
