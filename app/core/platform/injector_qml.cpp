/*
 * Answers router() with whatever appRouter() returns, keeping no pointer itself.
 */
#include "core/platform/injector_qml.h"

#include "core/platform/app_router.h"
#include "core/platform/router.h"

namespace velanto {

Router *InjectorQml::router() const
{
    return appRouter();
}

} // namespace velanto
