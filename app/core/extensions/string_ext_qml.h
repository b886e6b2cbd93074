#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velanto {

// The text helpers as screens call them: `StringExt.capitalize(name)`.
class StringExtQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(StringExt)
    QML_SINGLETON
public:
    explicit StringExtQml(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString capitalize(const QString &text) const;
    Q_INVOKABLE QString numbersOnly(const QString &text) const;
};

} // namespace velanto
