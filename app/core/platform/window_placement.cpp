#include "core/platform/window_placement.h"

#include "core/interactor/repositories/box_settings.h"
#include "core/platform/window_manager.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

#include <algorithm>

namespace velanto {

bool WindowPlacement::fitsAScreen(QRect geometry, const QList<QRect> &screens)
{
    if (!geometry.isValid())
        return false;
    return std::any_of(screens.begin(), screens.end(), [&](QRect screen) { return screen.contains(geometry); });
}

bool WindowPlacement::restore()
{
    const QRect stored = m_settings->windowGeometry();
    if (!fitsAScreen(stored, m_windowManager->screenAreas()))
        return false;
    m_windowManager->setGeometry(stored);
    return true;
}

void WindowPlacement::save()
{
    if (m_windowManager->isMaximized() || m_windowManager->isMinimized() || m_windowManager->isFullScreen())
        return;
    // A store closed under the program (its page shows why) takes no write.
    if (!m_settings->box()->isOpen())
        return;
    const QRect geometry = m_windowManager->geometry();
    if (!geometry.isValid() || geometry == m_settings->windowGeometry())
        return;
    // Nobody's: the write must be heard of even while the program ends.
    startDetached(nullptr, m_settings->setWindowGeometry(geometry), lcApp(),
                  QStringLiteral("Storing the window's placement"));
}

} // namespace velanto
