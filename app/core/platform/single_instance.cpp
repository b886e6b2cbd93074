#include "core/platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include "core/utils/log.h"

namespace velanto {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");

} // namespace

SingleInstance::SingleInstance(const QString &documentsDirectory, QObject *parent)
    : QObject(parent), m_name(serverName(documentsDirectory))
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

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerTimeout)
{
    switch (askRunningToShow(answerTimeout)) {
    case Ask::Shown:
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
