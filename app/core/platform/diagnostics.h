#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velanto {

class Toasts;

// What whoever supports an installation asks first: the program's version,
// Qt's, the operating system and where the log file is.
class Diagnostics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // `toasts`: where "copied" is said; none, and nothing is said.
    explicit Diagnostics(Toasts *toasts, QObject *parent = nullptr);
    static Diagnostics *create(QQmlEngine *engine, QJSEngine *);

    // One fact per line, ready to paste into a message.
    static QString summary();
    // The summary on the clipboard, with a toast saying so.
    Q_INVOKABLE void copyToClipboard();

private:
    QPointer<Toasts> m_toasts;
};

} // namespace velanto
