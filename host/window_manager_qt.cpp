/*
 * Carries out window requests on the one window that m_window refers to, translating them into
 * QWindow calls. Each method that touches the window tests m_window first, so without a window the
 * setters do nothing and the queries give false or an empty rectangle. Positions are those of the
 * frame's corner, while sizes are those of the content inside the frame.
 */
#include "window_manager_qt.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

bool QtWindowManager::isFullScreen() const { return m_window && m_window->windowStates() & Qt::WindowFullScreen; }
bool QtWindowManager::isMaximized() const { return m_window && m_window->windowStates() & Qt::WindowMaximized; }
bool QtWindowManager::isMinimized() const { return m_window && m_window->windowStates() & Qt::WindowMinimized; }

// Clears a single bit and keeps the others, so a window that was both maximized and full screen
// stays maximized.
void QtWindowManager::leaveFullScreen()
{
    if (m_window) m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowFullScreen);
}

void QtWindowManager::unmaximize()
{
    if (m_window) m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMaximized);
}

void QtWindowManager::restore()
{
    if (m_window) m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
}

void QtWindowManager::setSize(QSize size)
{
    if (!m_window) return;
    // Qt's resize makes the last position count without the frame again; the
    // frame keeps its corner, so the title bar stays where it was.
    const QPoint frameCorner = m_window->framePosition();
    m_window->resize(size);
    m_window->setFramePosition(frameCorner);
}

// Pairs the frame's corner with the content size, the same mix setGeometry takes, so a stored
// result can be handed back unchanged.
QRect QtWindowManager::geometry() const
{
    if (!m_window) return {};
    return QRect(m_window->framePosition(), m_window->size());
}

void QtWindowManager::setGeometry(QRect geometry)
{
    if (!m_window) return;
    // Resize comes first: done after the move, it would undo the frame position, as described in
    // setSize.
    m_window->resize(geometry.size());
    m_window->setFramePosition(geometry.topLeft());
}

// Leaves out space the desktop reserves, such as panels and task bars, where the platform reports
// it.
QList<QRect> QtWindowManager::screenAreas() const
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

void QtWindowManager::setMinimumSize(QSize size)
{
    if (m_window) m_window->setMinimumSize(size);
}

void QtWindowManager::setTransparentBackground()
{
    if (!m_window) return;
    // The format only counts before the window is first shown.
    QSurfaceFormat format = m_window->format();
    // Changes a copy of the current format, so the window's other surface settings are kept when
    // it is set back.
    format.setAlphaBufferSize(8);
    m_window->setFormat(format);
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(m_window.data()))
        quickWindow->setColor(Qt::transparent);
}

void QtWindowManager::setFlag(Qt::WindowType flag, bool on)
{
    if (m_window) m_window->setFlag(flag, on);
}

void QtWindowManager::setMaximizable(bool on) { setFlag(Qt::WindowMaximizeButtonHint, on); }

void QtWindowManager::setResizable(bool on)
{
    if (!m_window) return;
    // A fixed size is how Qt expresses "not resizable"; undo it by restoring the limits.
    if (!on) {
        m_window->setMaximumSize(m_window->size());
        m_window->setMinimumSize(m_window->size());
    } else {
        m_window->setMaximumSize(QSize(16777215, 16777215));
    }
}

void QtWindowManager::show()
{
    if (m_window) m_window->show();
}

void QtWindowManager::focus()
{
    if (!m_window) return;
    m_window->raise();
    // Raising changes only the stacking order; keyboard focus has to be requested separately, and
    // the window system may decline.
    m_window->requestActivate();
}
