#pragma once

#include <string>

// The options the program answers itself, before any window or library: every
// other argument goes on to Qt and the library as it was given.
namespace CommandLine {

enum class Request { Run, Version, Help, Command, UnknownCommand };

// A command word (or --project / --json) as the first argument makes the
// program a command line: it runs without a window or a display connection.
// Any other first word that is not an option is a mistyped command, never a
// reason to open a window (the window takes no words).
Request requestOf(int argc, char **argv);
// What a mistyped command word gets on standard error, line end included.
std::string unknownCommandText(const char *word);
// "Velanto 0.1.0" and a line end.
std::string versionText();
// The commands, the options and the VELANTO_… settings read from the environment.
std::string helpText();

} // namespace CommandLine
