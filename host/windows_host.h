#pragma once

class QWindow;

// The steps the host takes only on Windows; elsewhere they do nothing.
namespace WindowsHost {

// Output goes to the parent's console; under a debugger without one, a new
// console is opened.
void attachConsole();
void initializeCom();
void uninitializeCom();
// Dark title bar when the user's apps use the dark theme, kept in step with
// later changes of that setting.
void followTitleBarTheme(QWindow *window);

} // namespace WindowsHost
