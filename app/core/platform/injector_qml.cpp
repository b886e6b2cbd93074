#include "core/platform/injector_qml.h"

#include <QQmlEngine>

#include "core/platform/app_router.h"
#include "core/platform/injector.h"
#include "core/platform/router.h"
#include "core/utils/log.h"

namespace velanto {

QObject *InjectorQml::get(const QString &typeName, QObject *owner)
{
    try {
        Injector::Lifetime lifetime;
        QObject *object = injector().getByName(typeName, &lifetime);
        if (lifetime == Injector::Lifetime::Factory)
            object->setParent(owner ? owner : this);
        // The registry decides lifetimes, never the script engine's collector.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    } catch (const std::exception &e) {
        qCCritical(lcApp).noquote() << e.what();
        return nullptr;
    }
}

Router *InjectorQml::router() const
{
    return appRouter();
}

} // namespace velanto
