#pragma once

#include <QObject>

#include <optional>

#include "core/platform/deployment_settings.h"

class QQmlEngine;

namespace velanto {

// The application's services as one QML engine sees them. The composition
// attaches them to each engine that shows its screens; the QML singletons
// built by that engine take theirs from here. Nothing is process-wide: two
// engines may show two applications (as tests do).
namespace EngineServices {

inline constexpr const char *kApplication = "velanto.application";
inline constexpr const char *kRouter = "velanto.router";
inline constexpr const char *kToasts = "velanto.toasts";

void set(QQmlEngine *engine, const char *name, QObject *service);
// Null when nothing was attached under `name`.
QObject *get(QQmlEngine *engine, const char *name);

template <typename T>
T *get(QQmlEngine *engine, const char *name)
{
    return qobject_cast<T *>(get(engine, name));
}

// The deployment settings the application of `engine` was started with; none
// when no application was attached.
void setDeployment(QQmlEngine *engine, const DeploymentSettings &deployment);
std::optional<DeploymentSettings> deployment(QQmlEngine *engine);

} // namespace EngineServices
} // namespace velanto
