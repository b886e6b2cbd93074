#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

namespace velanto {

// The folder of the program's log file: VELANTO_LOG_DIR when set, else the
// user's state folder for the application ($XDG_STATE_HOME/velanto, by default
// ~/.local/state/velanto).
QString logDirectory();
// velanto.log in logDirectory(): what a user hands to whoever supports the
// installation.
QString logFilePath();

// A log file and the one older file beside it ("velanto.log.1"): when the next
// line would take the file past its bound, the file becomes the older one
// (replacing it) and a new file begins, so the two together never hold more
// than twice the bound. Lines may come from any thread (Qt's render and
// loader threads log too). A file that cannot be written is given up once:
// the console still has every line.
class LogFile {
public:
    static constexpr qint64 kDefaultBound = 1024 * 1024;

    explicit LogFile(const QString &path, qint64 bound = kDefaultBound);
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    QString path() const { return m_path; }
    // Appends `line` and a line end; a line longer than the bound keeps its start.
    void append(const QString &line);

private:
    bool open(QIODevice::OpenMode mode);
    void rotate();

    QMutex m_mutex;
    const QString m_path;
    const qint64 m_bound;
    QFile m_file;
    qint64 m_size = 0;
    bool m_opened = false;
    bool m_failed = false;
};

// From here on every log line also goes to logFilePath(), formatted as on the
// console; the first line names the program, its version, Qt and the system.
// Only messages are written, never the environment (which holds deployment
// settings such as the technician access digest). Without `console` the
// lines go to the file alone: a command line's standard error is for its
// own one-line messages, which scripts read.
void installLogFile(bool console = true);

} // namespace velanto
