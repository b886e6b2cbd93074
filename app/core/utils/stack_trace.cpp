/*
 * Renders the native call stack, taken with backtrace, as numbered text, at most 32 frames deep
 * with the skipped ones counted in.
 */
#include "core/utils/stack_trace.h"

#include <QStringList>

#include <cstdlib>
#include <execinfo.h>

QString velanto::currentStackTrace(int skipFrames)
{
    void *frames[32];
    const int count = backtrace(frames, 32);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = skipFrames; i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - skipFrames).arg(QString::fromLocal8Bit(symbols[i]));
    // One free releases the whole array, its strings included.
    std::free(symbols);
    return lines.join(u'\n');
}
