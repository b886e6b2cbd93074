#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velanto {

// What whoever supports an installation asks first: the program's version,
// Qt's, the operating system and where the log file is.
class Diagnostics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Diagnostics(QObject *parent = nullptr) : QObject(parent) {}

    // One fact per line, ready to paste into a message.
    static QString summary();
    // The summary on the clipboard, with a toast saying so.
    Q_INVOKABLE void copyToClipboard();
};

} // namespace velanto
