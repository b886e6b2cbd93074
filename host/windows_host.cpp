/*
 * Carries out start-up steps that matter only on Windows: console output, COM on the calling
 * thread, and a title bar matching the user's light or dark app setting. The title bar is set
 * once, then set again by a native event filter when a colour change message arrives. On other
 * platforms the same functions are empty, so callers need no #ifdef.
 */
#include "windows_host.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#include <cstdio>
#include <iostream>

#include <dwmapi.h>
#include <objbase.h>
#include <windows.h>

namespace {

constexpr DWORD kImmersiveDarkMode = 20;

void applyTitleBarTheme(QWindow *window)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    // The setting is 0 for dark apps, so 0 turns the dark title bar on. A failed read has already
    // returned and leaves the bar as it was.
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kImmersiveDarkMode, &dark, sizeof(dark));
}

class ThemeChangeFilter final : public QAbstractNativeEventFilter {
public:
    explicit ThemeChangeFilter(QWindow *window) : m_window(window) {}
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (m_window && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
            applyTitleBarTheme(m_window);
        return false;
    }

private:
    // Null once the window is gone; the filter then ignores the message instead of touching a dead
    // window.
    QPointer<QWindow> m_window;
};

} // namespace

void WindowsHost::attachConsole()
{
    // Without a debugger a failed attach ends here too, so an ordinary launch never gets a new
    // console window.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    AllocConsole();
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

void WindowsHost::initializeCom()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void WindowsHost::uninitializeCom()
{
    CoUninitialize();
}

void WindowsHost::followTitleBarTheme(QWindow *window)
{
    applyTitleBarTheme(window);
    QCoreApplication::instance()->installNativeEventFilter(new ThemeChangeFilter(window));
}

#else

void WindowsHost::attachConsole() {}
void WindowsHost::initializeCom() {}
void WindowsHost::uninitializeCom() {}
void WindowsHost::followTitleBarTheme(QWindow *) {}

#endif
