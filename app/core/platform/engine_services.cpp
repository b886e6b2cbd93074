#include "core/platform/engine_services.h"

#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

namespace velanto::EngineServices {

void set(QQmlEngine *engine, const char *name, QObject *service)
{
    // A guarded pointer: a service that goes before the engine reads as null.
    engine->setProperty(name, QVariant::fromValue(QPointer<QObject>(service)));
}

QObject *get(QQmlEngine *engine, const char *name)
{
    if (!engine)
        return nullptr;
    return engine->property(name).value<QPointer<QObject>>().data();
}

} // namespace velanto::EngineServices
