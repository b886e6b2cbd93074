#include "core/utils/log.h"

Q_LOGGING_CATEGORY(lcApp, "velanto.app")
Q_LOGGING_CATEGORY(lcSocket, "velanto.socket")
Q_LOGGING_CATEGORY(lcBox, "velanto.box")
Q_LOGGING_CATEGORY(lcMonitor, "velanto.monitor")
Q_LOGGING_CATEGORY(lcController, "velanto.controller")

void velanto::installLogPattern()
{
    qSetMessagePattern(QStringLiteral("%{time hh:mm:ss.zzz} %{if-debug}D%{endif}%{if-info}I%{endif}"
                                      "%{if-warning}W%{endif}%{if-critical}E%{endif}%{if-fatal}F%{endif} "
                                      "%{category}: %{message}"));
}

QString velanto::loggedText(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    return text.first(limit) + QStringLiteral("… (%1 characters)").arg(text.size());
}
