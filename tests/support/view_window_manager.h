#pragma once

#include <QQuickView>
#include <QScreen>

#include "core/platform/window_manager.h"

namespace test {

// The window as the host hands it over to the program; only showing and
// sizing it matter to the tests that start the whole program in process.
class ViewWindowManager final : public velanto::WindowManager {
public:
    explicit ViewWindowManager(QQuickView *view) : m_view(view) {}
    bool isFullScreen() const override { return false; }
    bool isMaximized() const override { return false; }
    bool isMinimized() const override { return false; }
    void leaveFullScreen() override {}
    void unmaximize() override {}
    void restore() override {}
    void setSize(QSize size) override { m_view->resize(size); }
    QRect geometry() const override { return m_view->geometry(); }
    void setGeometry(QRect geometry) override { m_view->setGeometry(geometry); }
    QList<QRect> screenAreas() const override { return {m_view->screen()->availableGeometry()}; }
    void setMinimumSize(QSize size) override { m_view->setMinimumSize(size); }
    void setTransparentBackground() override {}
    void setMaximizable(bool) override {}
    void setResizable(bool) override {}
    void show() override { m_view->show(); }
    void focus() override { m_view->requestActivate(); }

private:
    QQuickView *m_view;
};

} // namespace test
