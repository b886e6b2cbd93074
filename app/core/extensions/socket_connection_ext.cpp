/*
 * Sends command lines to devices, routes their replies and keeps the connection table current. A
 * sent command is added to the connection's registry, and the listener later reports the commands
 * found in a reply to that same registry. Errors from the socket, from parsing and from the
 * registry reach one onError together with the device's ip. Failed lookups throw AppException
 * instead.
 */
#include "core/extensions/socket_connection_ext.h"

#include "core/extensions/socket_extensions.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/qz_reply_parser.h"

#include <QPointer>

namespace velanto::SocketConnectionExt {

namespace {

QString failureText(std::exception_ptr failure)
{
    // Rethrowing is how the text behind an exception_ptr is reached, so failure must not be null.
    // An exception not derived from std::exception gets the fixed text.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace

QString _getIp(const ConnectionTable &table, const QString &macAddress)
{
    for (const SocketConnection &connection : table.values())
        if (connection.macAddress.compare(macAddress, Qt::CaseInsensitive) == 0)
            return connection.ip;
    throw AppException(QStringLiteral("MacAddress não encontrado"));
}

void send(ConnectionTable &table, const QString &line, const QString &ip, const QString &macAddress)
{
    if (ip.isEmpty() && macAddress.isEmpty())
        throw AppException(QStringLiteral("É necessário informar o IP ou o MAC Address"));
    // The ip wins when both are given. This lookup runs outside the try, so an unknown MAC address
    // throws its own text without the prefix and touches no socket.
    const QString target = ip.isEmpty() ? _getIp(table, macAddress) : ip;

    SocketConnection *connection = table.find(target);
    try {
        // Thrown inside the try so that the report names the target and the line; the handler then
        // has no socket to destroy.
        if (!connection)
            throw AppException(QStringLiteral("Conexão não encontrada"));
        SocketExtensions::writeLog(connection->socket, line);
        const auto command = OrvanaCommandsExt::fromString(line);
        if (!command)
            throw AppException(QStringLiteral("Comando desconhecido"));
        connection->repository->addCommand(connection->macAddress, *command);
    } catch (...) {
        const QString cause = failureText(std::current_exception());
        if (connection)
            SocketExtensions::destroySocket(connection->socket);
        throw AppException(QStringLiteral("Enviar comando [") + target + QStringLiteral("][") + line
                           + QStringLiteral("] -> ") + cause);
    }
}

void listenTo(ConnectionTable &table, const QString &ip, OnData onData, OnError onError)
{
    SocketConnection *connection = table.find(ip);
    if (!connection)
        throw AppException(QStringLiteral("Conexão não encontrada"));
    // A second call keeps the first handlers; attaching again would deliver each chunk twice.
    if (connection->isListening)
        return;

    // The handlers hold the registry, not the record: the record may be
    // replaced or removed while the socket still delivers.
    const std::weak_ptr<SocketCommandsRespository> registry = connection->repository;
    const QString macAddress = connection->macAddress;
    auto handleData = [registry, macAddress, ip, onData, onError](const QString &text) {
        try {
            // The reply's commands are recorded before onData runs. If parsing throws, the text
            // goes no further and onError gets the reason; a registry that is gone only skips the
            // recording.
            const QList<OrvanaCommands> commands = QzCmdBuilder::groupedByCmd(QzCmdBuilder::parseResponse(text));
            if (const auto repository = registry.lock())
                for (OrvanaCommands command : commands)
                    repository->addResponse(macAddress, command);
            onData(text);
        } catch (...) {
            onError(failureText(std::current_exception()), ip);
        }
    };
    auto handleError = [ip, onError](const QString &message) { onError(message, ip); };
    if (connection->socket)
        SocketExtensions::listenString(connection->socket, handleData, handleError);
    connection->isListening = true;

    SocketCommandsRespository *repository = connection->repository.get();
    // The registry is both sender and context, so this connection ends with it and the raw pointer
    // stays valid. A shared_ptr in the lambda would keep the registry alive through its own
    // connection.
    QObject::connect(repository, &SocketCommandsRespository::errorSignalChanged, repository,
                     [repository, ip, onError] {
                         // Clearing the signal may also count as a change, so an empty report is
                         // not passed on.
                         const QString report = repository->errorSignal();
                         if (!report.isEmpty())
                             onError(report, ip);
                     });
    qCDebug(lcSocket).noquote() << "[SOCKET] listening on IP [" + ip + "]";
}

void listenAll(ConnectionTable &table, OnData onData, OnError onError)
{
    for (const QString &ip : table.keys())
        listenTo(table, ip, onData, onError);
}

void updateSocket(ConnectionTable &table, const QString &ip, QTcpSocket *socket)
{
    const SocketConnection *old = table.find(ip);
    if (!old)
        throw AppException(QStringLiteral("Conexão não encontrada"));
    // The arguments read the old record before insert() replaces it; its MAC address and timeouts
    // carry over.
    table.insert(SocketConnection::create(ip, old->macAddress, socket, old->repository->timeouts()));
}

void cancelAll(ConnectionTable &table)
{
    // Taken out first: an owner may react to a closing socket by touching the table.
    const QList<SocketConnection> connections = table.values();
    table.clear();
    for (const SocketConnection &connection : connections)
        SocketExtensions::destroySocket(connection.socket);
}

} // namespace velanto::SocketConnectionExt
