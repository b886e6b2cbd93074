/*
 * Sends each Qt message to a log file of bounded size and, if wanted, to the console. writeBoth is
 * the installed handler; it passes a message to LogFile::log, where RepeatedEntries decides
 * whether it is written or only counted. Summaries that have fallen due go out first, then
 * appendLocked opens the file on first use, rotates it when full and writes. One mutex guards the
 * file and the runs, so the private helpers of LogFile expect it to be held already. Trouble with
 * the file is reported straight to standard error.
 */
#include "core/utils/log_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cstdio>

#include "core/utils/log.h"

namespace velanto {

QString logDirectory()
{
    const QString overridden = qEnvironmentVariable("VELANTO_LOG_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Qt 6.4 has no location for state files. A relative XDG_STATE_HOME is
    // invalid by the XDG rules and ignored.
    const QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable reads as empty text, which is not absolute, so it takes the home folder
    // branch too.
    const QString base = QDir::isAbsolutePath(stateHome) ? stateHome
                                                         : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/velanto"));
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/log");
#endif
}

QString logFilePath()
{
    return logDirectory() + QStringLiteral("/velanto.log");
}

// Every call first sweeps all runs, then looks at its own entry. There is no timer: a run's end is
// noticed only when another entry of any kind arrives, or in endAll. The times must not run
// backwards.
bool RepeatedEntries::admit(QtMsgType type, const char *category, const QString &message, qint64 nowMs,
                            QList<Summary> &due)
{
    const char *categoryName = category ? category : "";
    const size_t hash = qHash(message);
    // Only runs after it may be dropped once it is found: the index holds.
    qsizetype same = -1;
    for (qsizetype i = 0; i < m_runs.size();) {
        Run &run = m_runs[i];
        const bool quiet = nowMs - run.lastSeen >= kQuietMs;
        // A run past the interval is summed up but stays followed, with its shown count still
        // full, so later repeats are counted rather than written. An entry repeated every 100 ms
        // from 0 is written at 0, 100 and 200; at 10300 a summary covers the 100 counted from 300
        // to 10200, and that entry opens the next count.
        if (run.counted > 0 && (quiet || nowMs - run.firstCounted >= kIntervalMs)) {
            due << summaryOf(run);
            run.counted = 0;
        }
        // A run that has fallen quiet is over: the next entry alike starts a
        // new one and is written again.
        if (quiet) {
            m_runs.removeAt(i);
            continue;
        }
        // The cheap comparisons come first. Texts that differ only after their first 120
        // characters are told apart by length and hash.
        if (run.type == type && run.size == message.size() && run.hash == hash
            && qstrcmp(run.category.constData(), categoryName) == 0 && message.startsWith(run.start))
            same = i;
        ++i;
    }
    if (same < 0) {
        // The table is full, so the run unseen for longest gives way, and its count is reported
        // before it is lost.
        if (m_runs.size() >= kRunsFollowed) {
            const auto oldest = std::min_element(m_runs.begin(), m_runs.end(), [](const Run &a, const Run &b) {
                return a.lastSeen < b.lastSeen;
            });
            if (oldest->counted > 0)
                due << summaryOf(*oldest);
            m_runs.erase(oldest);
        }
        m_runs.append(Run{type, QByteArray(categoryName), message.size(), hash,
                          message.first(std::min(message.size(), kKeptText))});
        // Left at its default of 0, this would make the new run look quiet at the next sweep.
        m_runs.last().lastSeen = nowMs;
        return true;
    }
    Run &run = m_runs[same];
    run.lastSeen = nowMs;
    // A new run starts with one shown, so the second and third entries pass here and the fourth is
    // the first to be counted.
    if (run.shown < kShown) {
        ++run.shown;
        return true;
    }
    if (run.counted++ == 0)
        run.firstCounted = nowMs;
    run.lastCounted = nowMs;
    return false;
}

QList<RepeatedEntries::Summary> RepeatedEntries::endAll()
{
    QList<Summary> due;
    for (const Run &run : std::as_const(m_runs))
        if (run.counted > 0)
            due << summaryOf(run);
    m_runs.clear();
    return due;
}

RepeatedEntries::Summary RepeatedEntries::summaryOf(const Run &run)
{
    // The seconds are whole ones between the first and last counted entry, so a single repeat
    // reads "0 s". The logged text is joined on after the arg calls; a "%1" inside it is therefore
    // not taken for a placeholder.
    const QString text = QStringLiteral("… %1 more like this in %2 s: ")
                             .arg(run.counted)
                             .arg((run.lastCounted - run.firstCounted) / 1000)
                         + escapedControls(run.start)
                         + (run.start.size() < run.size ? QStringLiteral("…") : QString());
    return {run.type, run.category, text};
}

// Touches no file yet. The default clock captures this object, which is one reason it must not be
// copied.
LogFile::LogFile(const QString &path, qint64 bound, Clock clock)
    : m_path(path), m_bound(bound), m_file(path), m_clock(std::move(clock))
{
    m_sinceStart.start();
    if (!m_clock)
        m_clock = [this] { return m_sinceStart.elapsed(); };
}

bool LogFile::open(QIODevice::OpenMode mode)
{
    // The log holds addresses, serial numbers and what devices said: the
    // user's alone, from the moment it is created; a file left readable by an
    // older version is closed up too.
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    m_opened = m_file.open(mode | QIODevice::WriteOnly, kOwnerOnly);
    if (m_opened)
        m_file.setPermissions(kOwnerOnly);
    if (!m_opened) {
        // Never through Qt's logging: this runs inside the message handler.
        std::fprintf(stderr, "Cannot write the log file %s: %s\n", qPrintable(m_path),
                     qPrintable(m_file.errorString()));
        m_failed = true;
    }
    // Appending counts what earlier sessions left in the file towards the bound.
    m_size = m_opened ? m_file.size() : 0;
    return m_opened;
}

// QFile::rename does not overwrite, so the old second file has to go first. Reopening can fail,
// and the caller must look at m_opened afterwards.
void LogFile::rotate()
{
    m_file.close();
    const QString older = m_path + QStringLiteral(".1");
    QFile::remove(older);
    // A file that cannot be moved aside starts over, so the bound still holds.
    if (QFile::rename(m_path, older))
        open(QIODevice::Append);
    else
        open(QIODevice::Truncate);
}

void LogFile::append(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    appendLocked(line);
}

void LogFile::log(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The clock is read under the lock as well, so entries from several threads reach admit in
    // time order.
    QMutexLocker lock(&m_mutex);
    QList<RepeatedEntries::Summary> due;
    const bool written = m_repeats.admit(type, context.category, message, m_clock(), due);
    writeSummaries(due);
    if (written)
        appendLocked(qFormatLogMessage(type, context, message));
}

void LogFile::endRuns()
{
    QMutexLocker lock(&m_mutex);
    writeSummaries(m_repeats.endAll());
}

void LogFile::writeSummaries(const QList<RepeatedEntries::Summary> &summaries)
{
    for (const RepeatedEntries::Summary &summary : summaries) {
        // The context only borrows the category's bytes; the summary outlives it here.
        const QMessageLogContext context(nullptr, 0, nullptr, summary.category.constData());
        appendLocked(qFormatLogMessage(summary.type, context, summary.text));
    }
}

void LogFile::appendLocked(const QString &line)
{
    QByteArray bytes = line.toUtf8();
    // Counts UTF-8 bytes and leaves one for the line end, so a line by itself never exceeds the
    // bound.
    bytes.truncate(m_bound - 1);
    bytes.append('\n');

    // Set once and never cleared: after a failure to create the folder or open the file, later
    // lines are dropped without another report.
    if (m_failed)
        return;
    if (!m_opened) {
        if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
            std::fprintf(stderr, "Cannot create the folder of the log file %s\n", qPrintable(m_path));
            m_failed = true;
            return;
        }
        if (!open(QIODevice::Append))
            return;
    }
    // Reaching the bound exactly is allowed. An empty file is not rotated, as that would only
    // throw away the older one.
    if (m_size > 0 && m_size + bytes.size() > m_bound) {
        rotate();
        if (!m_opened)
            return;
    }
    const qint64 written = m_file.write(bytes);
    // Hands the line to the system at once, so it survives a crash of the program.
    m_file.flush();
    if (written > 0)
        m_size += written;
}

namespace {

LogFile *s_logFile = nullptr;
QtMessageHandler s_consoleHandler = nullptr;
bool s_console = true;

void writeBoth(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_logFile->log(type, context, message);
    if (s_console)
        s_consoleHandler(type, context, message);
}

} // namespace

void installLogFile(bool console)
{
    // A second call changes nothing, not even the console choice. Installing twice would make
    // writeBoth its own console handler and recurse without end.
    if (s_logFile)
        return;
    s_console = console;
    // Kept for the life of the process: Qt may still log while static objects go.
    s_logFile = new LogFile(logFilePath());
    // The log file must exist by now, since writeBoth uses it unchecked from the first message on.
    s_consoleHandler = qInstallMessageHandler(&writeBoth);
    // The runs still counting when the program ends are summed up too.
    qAddPostRoutine([] { s_logFile->endRuns(); });
    qCInfo(lcApp).noquote() << QStringLiteral("%1 %2 started on %3 (Qt %4, %5, %6 %7)")
                                   .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                                        QDateTime::currentDateTime().toString(Qt::ISODate),
                                        QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(),
                                        QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

} // namespace velanto
