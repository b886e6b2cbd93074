#include "core/platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/utils/log.h"

namespace velanto {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");

} // namespace

SingleInstance::SingleInstance(const QString &documentsDirectory, QObject *parent)
    : SingleInstance(documentsDirectory, runtimeFolder(), uint(::geteuid()), parent)
{
}

SingleInstance::SingleInstance(const QString &documentsDirectory, const QString &folder, uint owner,
                               QObject *parent)
    : QObject(parent), m_folder(QDir::cleanPath(folder)), m_owner(owner),
      m_name(m_folder + u'/' + serverName(documentsDirectory))
{
    // Only the same user's programs may ask.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QString SingleInstance::serverName(const QString &documentsDirectory)
{
    const QFileInfo folder(documentsDirectory);
    QString path = folder.exists() ? folder.canonicalFilePath() : QDir::cleanPath(folder.absoluteFilePath());
#ifdef Q_OS_WIN
    path = path.toLower();
#endif
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("velanto-") + QString::fromLatin1(digest.left(32));
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/velanto-runtime-") + QString::number(::geteuid());
    // Made for the user alone; one that is already there is checked before use.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0) {
        const int error = errno;
        if (error != EEXIST)
            qCWarning(lcApp).noquote() << "Cannot create the runtime folder" << own << "--"
                                       << QString::fromLocal8Bit(std::strerror(error));
    }
    return own;
}

QString SingleInstance::whyNotPrivate(const QString &folder, const QString &socket, uint owner)
{
    struct stat info {};
    // lstat: a link would lead wherever its maker chose.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        const int error = errno;
        return QStringLiteral("%1 cannot be read: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (info.st_uid != owner)
        return QStringLiteral("%1 belongs to user %2, not %3").arg(folder).arg(info.st_uid).arg(owner);
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("%1 is open to other users (mode %2)").arg(folder).arg(info.st_mode & 07777, 4, 8,
                                                                                   QChar(u'0'));
    if (::lstat(QFile::encodeName(socket).constData(), &info) != 0) {
        const int error = errno;
        return error == ENOENT ? QString()
                               : QStringLiteral("%1 cannot be read: %2")
                                     .arg(socket, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (info.st_uid != owner)
        return QStringLiteral("%1 belongs to user %2, not %3").arg(socket).arg(info.st_uid).arg(owner);
    return {};
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerTimeout)
{
    if (const QString why = whyNotPrivate(m_folder, m_name, m_owner); !why.isEmpty()) {
        qCWarning(lcApp).noquote() << "Not looking for another start, and later starts cannot reach this one:"
                                   << why;
        return Claim::First;
    }
    switch (askRunningToShow(answerTimeout)) {
    case Ask::Shown:
        qCInfo(lcApp).noquote() << "Handed over to the program already running on this documents folder";
        return Claim::HandedOver;
    case Ask::NoAnswer:
        // Its name stays its own: the box lock keeps the two apart.
        qCWarning(lcApp).noquote() << "Another start on this documents folder did not answer";
        return Claim::Unanswered;
    case Ask::NoServer:
        break;
    }
    if (!listen())
        qCWarning(lcApp).noquote() << "Later starts cannot reach this one:" << m_server.errorString();
    return Claim::First;
}

SingleInstance::Ask SingleInstance::askRunningToShow(std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(int(timeout.count()))) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return Ask::NoServer;
        default:
            return Ask::NoAnswer;
        }
    }
    socket.write(kShowRequest);
    socket.flush();
    const QDeadlineTimer deadline(timeout);
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Ask::NoAnswer;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return Ask::NoAnswer;
    }
    return socket.readLine() == kShownAnswer ? Ask::Shown : Ask::NoAnswer;
}

bool SingleInstance::listen()
{
    if (m_server.listen(m_name))
        return true;
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Nobody answered on the name: the program that made it ended without
    // closing it (a crash leaves the socket file behind).
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        while (socket->canReadLine()) {
            if (socket->readLine() != kShowRequest)
                continue;
            qCInfo(lcApp).noquote() << "Another start asked for the window";
            emit showRequested();
            socket->write(kShownAnswer);
            socket->disconnectFromServer();
            return;
        }
        // A peer that never ends its line cannot make this one hold its text.
        if (socket->bytesAvailable() > kShowRequest.size())
            socket->abort();
    });
}

} // namespace velanto
