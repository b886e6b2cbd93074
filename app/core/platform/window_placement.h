#pragma once

#include <QList>
#include <QRect>

namespace velanto {

class BoxSettings;
class WindowManager;

// Where the main window was when it was last closed: kept in the settings
// store and given back to the window at the next start, unless it no longer
// fits any screen (a monitor unplugged, a resolution lowered).
class WindowPlacement {
public:
    WindowPlacement(WindowManager *windowManager, BoxSettings *settings)
        : m_windowManager(windowManager), m_settings(settings)
    {
    }

    // Puts the window where it was stored; false when nothing stored fits a
    // screen, and the window keeps the place and size it has.
    bool restore();
    // Stores the window's place and size. A maximised, minimised or full-screen
    // window keeps the last plain placement: that is where it comes back to.
    void save();

    static bool fitsAScreen(QRect geometry, const QList<QRect> &screens);

private:
    WindowManager *m_windowManager;
    BoxSettings *m_settings;
};

} // namespace velanto
