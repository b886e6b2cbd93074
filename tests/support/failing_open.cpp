// Stands in for open() in the whole test program (the program's own
// definition wins over the C library's), passing every call on unless its
// path is one a test chose to fail.
#undef _FORTIFY_SOURCE
#include "support/failing_open.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

// Empty means that no path is made to fail. clear() empties only this, so failures() can still be
// read afterwards.
QByteArray g_suffix;
int g_error = 0;
int g_failures = 0;

using OpenFunction = int (*)(const char *, int, ...);

bool mustFail(const char *path)
{
    if (g_suffix.isEmpty() || !path)
        return false;
    const size_t length = std::strlen(path);
    const size_t suffix = size_t(g_suffix.size());
    // Compares the tail only: for the suffix ".db" (3 bytes), "/tmp/a.db" (9 bytes) is compared
    // from byte 6. The length test comes first, or a shorter path would give a pointer before its
    // start.
    return length >= suffix && std::memcmp(path + length - suffix, g_suffix.constData(), suffix) == 0;
}

int passOn(const char *name, const char *path, int flags, mode_t mode)
{
    // RTLD_NEXT skips the definitions in this program; calling open() by name would come straight
    // back here.
    static OpenFunction open = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    static OpenFunction open64 = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open64"));
    if (mustFail(path)) {
        ++g_failures;
        errno = g_error;
        return -1;
    }
    OpenFunction real = std::strcmp(name, "open64") == 0 && open64 ? open64 : open;
    return real(path, flags, mode);
}

mode_t modeOf(int flags, va_list arguments)
{
    // The caller passes a mode only when the flags can create a file. O_TMPFILE shares bits with
    // O_DIRECTORY, so all its bits must match, or a plain directory open would read an argument
    // that is not there.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return passOn("open", path, flags, mode);
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return passOn("open64", path, flags, mode);
}

namespace test::FailingOpen {

void failPathsEndingWith(const QByteArray &suffix, int error)
{
    g_suffix = suffix;
    g_error = error;
    g_failures = 0;
}

void clear()
{
    g_suffix.clear();
}

int failures()
{
    return g_failures;
}

} // namespace test::FailingOpen
