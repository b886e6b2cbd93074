#pragma once

#include <QObject>
#include <QtQml/qqml.h>

#include "core/interactor/controllers/base_controller.h"
#include "core/interactor/controllers/loading_overlay_controller.h"

namespace velanto {

// Controller types that QML names without the controllers knowing QML: pages
// declare them as property types, and qmllint checks what is read from them
// (the page `state` every controller inherits).
struct BaseControllerForeign {
    Q_GADGET
    QML_FOREIGN(velanto::BaseController)
    QML_NAMED_ELEMENT(BaseController)
    QML_UNCREATABLE("Controllers come from the service registry")
};

struct LoadingOverlayControllerForeign {
    Q_GADGET
    QML_FOREIGN(velanto::LoadingOverlayController)
    QML_NAMED_ELEMENT(LoadingOverlayController)
    QML_UNCREATABLE("Controllers come from the service registry")
};

} // namespace velanto
