/*
 * Stores services and deployment settings as dynamic properties of a QML engine, so a lookup needs
 * only the engine and, for services, a name. Both getters accept a null engine and answer with
 * nothing.
 */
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

namespace {
constexpr const char *kDeployment = "velanto.deployment";
}

void setDeployment(QQmlEngine *engine, const DeploymentSettings &deployment)
{
    engine->setProperty(kDeployment, QVariant::fromValue(deployment));
}

std::optional<DeploymentSettings> deployment(QQmlEngine *engine)
{
    if (!engine)
        return std::nullopt;
    const QVariant value = engine->property(kDeployment);
    // An unset property gives an invalid variant, and value() would turn that into
    // default-constructed settings; comparing types first keeps "none attached" distinct from real
    // settings.
    if (value.metaType() != QMetaType::fromType<DeploymentSettings>())
        return std::nullopt;
    return value.value<DeploymentSettings>();
}

} // namespace velanto::EngineServices
