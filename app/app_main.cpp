#include "core/platform/host_context.h"
#include "core/platform/window_manager.h"

#include <QQuickView>

extern "C" Q_DECL_EXPORT int velanto_app_main(velanto::HostContext *context)
{
    if (!context || !context->view || !context->windowManager)
        return 1;
    auto *wm = context->windowManager;
    wm->setSize(QSize(650, 730));
    wm->setMinimumSize(QSize(650, 730));
    wm->setMaximizable(true);
    wm->setResizable(true);
    wm->show();
    wm->focus();
    return 0;
}
