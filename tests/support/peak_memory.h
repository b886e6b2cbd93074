#pragma once

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace test {

namespace detail {
inline qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
} // namespace detail

// How far the process's resident memory rose above where it stood while `work`
// ran, in bytes; -1 where the kernel's high-water mark cannot be reset. Memory
// freed before is handed back first, so that `work` cannot hide in it.
template <typename Work>
qint64 peakGrowth(Work &&work)
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // "5" resets the high-water mark to the current resident size.
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 before = detail::statusKiB("VmRSS:");
    work();
    const qint64 peak = detail::statusKiB("VmHWM:");
    if (!reset || before < 0 || peak < 0)
        return -1;
    return (peak - before) * 1024;
}

} // namespace test
