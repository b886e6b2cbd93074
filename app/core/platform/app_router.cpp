/*
 * Creates the single router on the first call, handing it the application object existing then.
 */
#include "core/platform/app_router.h"

#include <QCoreApplication>

#include "core/platform/router.h"

namespace velanto {

Router *appRouter()
{
    static Router *router = new Router(QCoreApplication::instance());
    return router;
}

} // namespace velanto
