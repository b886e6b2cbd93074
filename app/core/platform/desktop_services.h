#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace velanto {

// The system clipboard, for screens.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Clipboard(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE QString text() const;
};

// Opens a URL with the desktop's handler for it (the browser for web pages).
class UrlOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit UrlOpener(QObject *parent = nullptr) : QObject(parent) {}
    // False when the desktop could not open it.
    Q_INVOKABLE bool open(const QUrl &url);
};

// What a desktop has of a system share sheet: a new e-mail message holding the
// text, in the user's mail program.
class ShareSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ShareSheet(QObject *parent = nullptr) : QObject(parent) {}
    static QUrl messageUrl(const QString &text, const QString &subject);
    // False when there is no program to hand the text to.
    Q_INVOKABLE bool shareText(const QString &text, const QString &subject = QString());
};

} // namespace velanto
