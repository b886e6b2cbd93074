/*
 * Implements velanto::WindowManager on top of a single QWindow that is handed in at construction.
 */
#pragma once

#include "core/platform/window_manager.h"

#include <QPointer>
#include <QWindow>

class QtWindowManager final : public velanto::WindowManager {
public:
    explicit QtWindowManager(QWindow *window) : m_window(window) {}

    bool isFullScreen() const override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void leaveFullScreen() override;
    void unmaximize() override;
    void restore() override;
    void setSize(QSize size) override;
    QRect geometry() const override;
    void setGeometry(QRect geometry) override;
    QList<QRect> screenAreas() const override;
    void setMinimumSize(QSize size) override;
    void setTransparentBackground() override;
    void setMaximizable(bool on) override;
    void setResizable(bool on) override;
    void show() override;
    void focus() override;

private:
    void setFlag(Qt::WindowType flag, bool on);
    /* Not owned: the QPointer turns null once the window is destroyed, so a method has to test it
       before using the window. */
    QPointer<QWindow> m_window;
};
