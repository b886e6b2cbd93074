#pragma once

#include <string>

// The options the program answers itself, before any window or library: every
// other argument goes on to Qt and the library as it was given.
namespace CommandLine {

enum class Request { Run, Version, Help };

Request requestOf(int argc, char **argv);
// "Velanto 0.1.0" and a line end.
std::string versionText();
// The options and the VELANTO_… settings read from the environment.
std::string helpText();

} // namespace CommandLine
