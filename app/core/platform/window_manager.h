#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace velanto {

// What the library may ask of the host's window. The host owns the window; the
// library only sizes, shows and focuses it, through this service.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual bool isFullScreen() const = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void leaveFullScreen() = 0;
    virtual void unmaximize() = 0;
    virtual void restore() = 0;

    virtual void setSize(QSize size) = 0;
    // The frame's corner and the content's size, in logical pixels: what
    // brings the window back to where the user left it.
    virtual QRect geometry() const = 0;
    virtual void setGeometry(QRect geometry) = 0;
    // The part of each screen a window may take (without panels and docks).
    virtual QList<QRect> screenAreas() const = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setTransparentBackground() = 0;
    virtual void setMaximizable(bool on) = 0;
    virtual void setResizable(bool on) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
};

} // namespace velanto
