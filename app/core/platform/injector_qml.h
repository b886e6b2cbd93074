#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "core/platform/router.h"

class QQmlEngine;
class QJSEngine;

namespace velanto {

// How the shell reaches the router. Screens reach their controllers typed,
// through `Controllers`.
class InjectorQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Injector)
    QML_SINGLETON
    Q_PROPERTY(velanto::Router *router READ router CONSTANT)
public:
    explicit InjectorQml(QObject *parent = nullptr) : QObject(parent) {}
    static InjectorQml *create(QQmlEngine *, QJSEngine *) { return new InjectorQml; }

    Router *router() const;
};

} // namespace velanto
