#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

namespace velanto {

// The folder of the program's log file: VELANTO_LOG_DIR when set, else the
// user's state folder for the application ($XDG_STATE_HOME/velanto, by default
// ~/.local/state/velanto).
QString logDirectory();
// velanto.log in logDirectory(): what a user hands to whoever supports the
// installation.
QString logFilePath();

// Keeps one source from filling the log with the same entry: of entries alike
// (same level, category and text) only the first few of a run are written;
// the rest are counted and summed up in one entry ("… 29997 more like this in
// 12 s: …") once the run ends (no repeat for a second), once it has gone on
// for ten seconds, or once newer kinds of entries push it out of the few runs
// followed at a time. What it keeps is bounded whatever is logged: a handful
// of runs, each with the start of its text. Times are milliseconds of any
// steady clock.
class RepeatedEntries {
public:
    static constexpr int kShown = 3;
    static constexpr qint64 kQuietMs = 1000;
    static constexpr qint64 kIntervalMs = 10000;
    static constexpr qsizetype kRunsFollowed = 8;
    // What a summary shows of the text, and what two entries must share
    // besides their length and hash to count as alike.
    static constexpr qsizetype kKeptText = 120;

    struct Summary {
        QtMsgType type = QtDebugMsg;
        QByteArray category;
        QString text; // the summary entry's message
    };

    // Whether the entry is to be written. `due` gets the summaries of the runs
    // that ended, to be written before it.
    bool admit(QtMsgType type, const char *category, const QString &message, qint64 nowMs, QList<Summary> &due);
    // The summaries of every run still counting, as if they all ended now.
    QList<Summary> endAll();

private:
    struct Run {
        QtMsgType type;
        QByteArray category;
        qsizetype size;
        size_t hash;
        QString start;
        int shown = 1;
        qint64 counted = 0;
        qint64 firstCounted = 0;
        qint64 lastCounted = 0;
        qint64 lastSeen = 0;
    };
    static Summary summaryOf(const Run &run);

    QList<Run> m_runs;
};

// A log file and the one older file beside it ("velanto.log.1"): when the next
// line would take the file past its bound, the file becomes the older one
// (replacing it) and a new file begins, so the two together never hold more
// than twice the bound. Lines may come from any thread (Qt's render and
// loader threads log too). A file that cannot be written is given up once:
// the console still has every line.
class LogFile {
public:
    static constexpr qint64 kDefaultBound = 1024 * 1024;

    // Milliseconds of a steady clock; tests pass their own.
    using Clock = std::function<qint64()>;

    explicit LogFile(const QString &path, qint64 bound = kDefaultBound, Clock clock = {});
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    QString path() const { return m_path; }
    // Appends `line` and a line end; a line longer than the bound keeps its start.
    void append(const QString &line);
    // Appends one log entry, formatted as on the console, unless it repeats a
    // run of entries alike (RepeatedEntries), which is summed up instead.
    void log(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // Writes the summaries of the runs still counting (at the end of the process).
    void endRuns();

private:
    bool open(QIODevice::OpenMode mode);
    void rotate();
    void appendLocked(const QString &line);
    void writeSummaries(const QList<RepeatedEntries::Summary> &summaries);

    QMutex m_mutex;
    const QString m_path;
    const qint64 m_bound;
    QFile m_file;
    qint64 m_size = 0;
    bool m_opened = false;
    bool m_failed = false;
    Clock m_clock;
    QElapsedTimer m_sinceStart;
    RepeatedEntries m_repeats;
};

// From here on every log line also goes to logFilePath(), formatted as on the
// console; the first line names the program, its version, Qt and the system.
// Only messages are written, never the environment (which holds deployment
// settings such as the technician access digest). Without `console` the
// lines go to the file alone: a command line's standard error is for its
// own one-line messages, which scripts read.
void installLogFile(bool console = true);

} // namespace velanto
