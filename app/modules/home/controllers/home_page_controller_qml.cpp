// The equaliser query as the screens ask for it: a failure has already been
// logged by the channel, and the zone keeps the equaliser it shows.
#include "modules/home/controllers/home_page_controller.h"

#include "core/utils/log.h"

namespace velanto {

void HomePageController::qmlGetEqualizer()
{
    try {
        getEqualizer();
    } catch (...) {
        qCDebug(lcController).noquote() << "[DBG] getEqualizer --> " + failureText(std::current_exception());
    }
}

} // namespace velanto
