#pragma once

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
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setTransparentBackground() = 0;
    virtual void setMaximizable(bool on) = 0;
    virtual void setResizable(bool on) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
};

} // namespace velanto
