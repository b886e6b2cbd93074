#include "core/device/socket_extensions.h"

#include "core/device/chunk_assembler.h"
#include "core/device/socket_wakeup.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QPointer>

#include <memory>

namespace velanto::SocketExtensions {

namespace {

const char *const kListenerName = "velanto.lineListener";

} // namespace

bool isCommandLine(const QString &line)
{
    for (QChar c : line)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

void writeLog(QTcpSocket *socket, const QString &line)
{
    if (!isCommandLine(line))
        throw AppException(QStringLiteral("Linha de comando inválida: só ASCII visível, sem quebra de linha"));
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        throw AppException(QStringLiteral("Bad state: the connection is closed"));
    if (socket->write(line.toLatin1() + "\r\n") < 0)
        throw AppException(QStringLiteral("Bad state: ") + socket->errorString());
    qCInfo(lcSocket).noquote() << "[DBG] >>> " + line;
}

bool listenString(QTcpSocket *socket, std::function<void(const QString &)> onData,
                  std::function<void(const QString &)> onError)
{
    // One listener per socket: a second one would see half of every reply.
    if (socket->findChild<QObject *>(QLatin1String(kListenerName), Qt::FindDirectChildrenOnly))
        return false;
    auto *listener = new QObject(socket);
    listener->setObjectName(QLatin1String(kListenerName));
    auto assembler = std::make_shared<ChunkAssembler>();
    QPointer<QTcpSocket> guard(socket);

    auto drain = [guard, assembler, onData, onError] {
        if (!guard)
            return;
        const QByteArray bytes = guard->readAll();
        if (bytes.isEmpty())
            return;
        const QString chunk = ChunkAssembler::chunkText(bytes);
        qCDebug(lcSocket).noquote() << "[DBG] <<< " + loggedText(chunk);
        std::optional<ChunkAssembler::Text> complete;
        try {
            complete = assembler->feed(chunk);
        } catch (const std::exception &e) {
            onError(QString::fromUtf8(e.what()));
            return;
        }
        if (!complete)
            return;
        if (complete->isError)
            onError(complete->text);
        else
            onData(complete->text);
    };

    QObject::connect(socket, &QTcpSocket::readyRead, listener, drain);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, listener,
                     [guard, listener, drain, onError](QAbstractSocket::SocketError) {
                         if (!guard)
                             return;
                         // Bytes that came with the error are still the device's.
                         drain();
                         if (!guard)
                             return;
                         const QString text = guard->errorString();
                         QObject::disconnect(guard, nullptr, listener, nullptr);
                         onError(text);
                     });
    return true;
}

void destroySocket(QTcpSocket *socket)
{
    if (!socket)
        return;
    socket->abort();
    socket->deleteLater();
}

QCoro::Task<QTcpSocket *> connectToDevice(QString ip, quint16 port, QObject *parent, std::chrono::milliseconds timeout)
{
    const QHostAddress address(ip);
    if (address.isNull())
        throw AppException(QStringLiteral("Invalid address [") + ip + u']');
    QPointer<QTcpSocket> socket = new QTcpSocket(parent);
    SocketWakeup wakeup(socket, SocketWakeup::Connected);
    socket->connectToHost(address, port);
    if (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState) {
        wakeup.setTimeout(timeout);
        co_await qCoro(&wakeup, &SocketWakeup::fired);
    }
    if (!socket)
        throw AppException(QStringLiteral("Connection cancelled"));
    if (socket->state() == QAbstractSocket::ConnectedState)
        co_return socket.data();
    const QString failure = socket->error() != QAbstractSocket::UnknownSocketError
                                ? socket->errorString()
                                : QStringLiteral("Connection timed out");
    destroySocket(socket);
    throw AppException(failure);
}

} // namespace velanto::SocketExtensions
