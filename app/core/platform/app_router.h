#pragma once

namespace velanto {

class Router;

// The application's one router: controllers and the shell navigate through it.
Router *appRouter();

} // namespace velanto
