#pragma once

#include <QString>

namespace velanto {
class BoxStore;
}

namespace velanto::BoxTool {

// `load` also ends with 2 when a running program holds the target box open.
enum ExitCode { Success = 0, Incomplete = 1, Unreadable = 2, HeldByProgram = 2, UsageOrFile = 3 };

// Prints the box file at `path` as JSON; never writes to it or beside it.
int dump(const QString &path, const BoxStore &store);
// Writes a fresh box file `outPath` from a dump's entries, or nothing at all:
// the file is put in place only after it has been read back as the program
// reads a box when it opens it. Refused while a program holds `outPath` open.
int load(const QString &jsonPath, const QString &outPath, BoxStore &store);

} // namespace velanto::BoxTool
