#include "core/utils/log_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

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

LogFile::LogFile(const QString &path, qint64 bound) : m_path(path), m_bound(bound), m_file(path) {}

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
    m_size = m_opened ? m_file.size() : 0;
    return m_opened;
}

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
    QByteArray bytes = line.toUtf8();
    bytes.truncate(m_bound - 1);
    bytes.append('\n');

    QMutexLocker lock(&m_mutex);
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
    if (m_size > 0 && m_size + bytes.size() > m_bound) {
        rotate();
        if (!m_opened)
            return;
    }
    const qint64 written = m_file.write(bytes);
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
    s_logFile->append(qFormatLogMessage(type, context, message));
    if (s_console)
        s_consoleHandler(type, context, message);
}

} // namespace

void installLogFile(bool console)
{
    if (s_logFile)
        return;
    s_console = console;
    // Kept for the life of the process: Qt may still log while static objects go.
    s_logFile = new LogFile(logFilePath());
    s_consoleHandler = qInstallMessageHandler(&writeBoth);
    qCInfo(lcApp).noquote() << QStringLiteral("%1 %2 started on %3 (Qt %4, %5, %6 %7)")
                                   .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                                        QDateTime::currentDateTime().toString(Qt::ISODate),
                                        QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(),
                                        QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

} // namespace velanto
