#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/platform/router.h"

class QQmlEngine;
class QJSEngine;

namespace velanto {



// How screens reach the service registry and the router. A controller that
// the registry makes anew for every lookup belongs to the item that asked
// for it and goes with it; the screen still disposes it first.
class InjectorQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Injector)
    QML_SINGLETON
    Q_PROPERTY(velanto::Router *router READ router CONSTANT)
public:
    explicit InjectorQml(QObject *parent = nullptr) : QObject(parent) {}
    static InjectorQml *create(QQmlEngine *, QJSEngine *) { return new InjectorQml; }

    // The instance registered under `typeName` ("HomePageController").
    Q_INVOKABLE QObject *get(const QString &typeName, QObject *owner = nullptr);

    Router *router() const;
};

} // namespace velanto
