/*
 * Wraps the desktop's clipboard and URL handling; sharing text means building a mailto URL and
 * opening it through UrlOpener, which logs a failure and returns false.
 */
#include "core/platform/desktop_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include "core/utils/log.h"

namespace velanto {

void Clipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString Clipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

bool UrlOpener::open(const QUrl &url)
{
    if (!url.isValid()) {
        qCWarning(lcApp).noquote() << "Cannot open the invalid URL" << url.toString();
        return false;
    }
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened)
        qCWarning(lcApp).noquote() << "The desktop could not open" << url.toString();
    return opened;
}

QUrl ShareSheet::messageUrl(const QString &text, const QString &subject)
{
    QByteArray query;
    // Encoding each part keeps its own "&" from splitting the query: subject "A&B" becomes
    // "subject=A%26B&".
    if (!subject.isEmpty())
        query += "subject=" + QUrl::toPercentEncoding(subject) + '&';
    query += "body=" + QUrl::toPercentEncoding(text);
    // The query is already percent-encoded, so it is parsed as such; no recipient stands before
    // the "?".
    return QUrl::fromEncoded("mailto:?" + query, QUrl::StrictMode);
}

bool ShareSheet::shareText(const QString &text, const QString &subject)
{
    return UrlOpener().open(messageUrl(text, subject));
}

} // namespace velanto
