#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// One category per area; the system's own log texts are written as they stand.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcSocket)
Q_DECLARE_LOGGING_CATEGORY(lcBox)
Q_DECLARE_LOGGING_CATEGORY(lcMonitor)
Q_DECLARE_LOGGING_CATEGORY(lcController)

namespace velanto {
// Installs the one-line message pattern used by the program and the tools.
void installLogPattern();

// Received text is logged at most this long: a device or a stray sender can
// send any amount, and one entry must stay one readable line.
inline constexpr qsizetype kLoggedTextLimit = 200;

// `text` as it goes into a log entry: whole when it fits, else its first
// `limit` characters, an ellipsis and the full length ("… (5000 characters)");
// control characters written out as escapedControls does.
QString loggedText(const QString &text, qsizetype limit = kLoggedTextLimit);

// `text` with every control character written out: "\n", "\r", "\t" and
// "\xNN" ("\uNNNN" above 0xFF, line and paragraph separators included). Text
// from outside (devices, announcements, servers, shared files) goes through it
// on its way into the log, so that it cannot end an entry and forge the next.
QString escapedControls(const QString &text);

// A failure as it goes into a log entry: its whole text (failureText) with
// control characters written out. A failure's text may carry a device's line
// or a server's answer, so a failure reaches the log through this and no
// other way.
QString loggedFailure(std::exception_ptr failure);

// `text` with every share code ("QZ-" and 8 characters) cut to its first two
// characters and an ellipsis ("QZ-1A…"): a code is all it takes to download
// the shared project, and logs are handed around.
QString withShortShareCodes(const QString &text);
} // namespace velanto
