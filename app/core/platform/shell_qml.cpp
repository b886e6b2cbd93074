/*
 * Builds the QML singleton around the router attached to the engine; without one it logs that and
 * still returns an object, whose router is null.
 */
#include "core/platform/shell_qml.h"

#include "core/platform/engine_services.h"
#include "core/utils/log.h"

namespace velanto {

ShellQml *ShellQml::create(QQmlEngine *engine, QJSEngine *)
{
    Router *router = EngineServices::get<Router>(engine, EngineServices::kRouter);
    if (!router)
        qCCritical(lcApp) << "No router is attached to this QML engine; pages cannot navigate";
    return new ShellQml(router);
}

} // namespace velanto
