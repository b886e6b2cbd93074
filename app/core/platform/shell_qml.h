#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "core/platform/router.h"

class QQmlEngine;
class QJSEngine;

namespace velanto {

// How the shell and the pages reach the application's router (the one
// attached to their engine). Screens reach their controllers typed, through
// `Controllers`.
class ShellQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
    Q_PROPERTY(velanto::Router *router READ router CONSTANT)
public:
    explicit ShellQml(Router *router, QObject *parent = nullptr) : QObject(parent), m_router(router) {}
    static ShellQml *create(QQmlEngine *engine, QJSEngine *);

    Router *router() const { return m_router; }

private:
    QPointer<Router> m_router;
};

} // namespace velanto
