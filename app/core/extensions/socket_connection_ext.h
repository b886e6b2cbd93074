#pragma once

#include <QString>
#include <QTcpSocket>

#include <functional>

#include "core/models/connection_table.h"

namespace velanto::SocketConnectionExt {

using OnData = std::function<void(const QString &text)>;
using OnError = std::function<void(const QString &message, const QString &ip)>;

// Writes one command line to a device and registers it as pending. Needs `ip`
// or `macAddress`; returns once the line is handed to the socket. A failure
// after the connection was found destroys its socket and is reported as
// "Enviar comando [ip][line] -> " + the failure's text.
void send(ConnectionTable &table, const QString &line, const QString &ip = {}, const QString &macAddress = {});

// Attaches the continuous listener to the connection of `ip`, once.
void listenTo(ConnectionTable &table, const QString &ip, OnData onData, OnError onError);
void listenAll(ConnectionTable &table, OnData onData, OnError onError);

// Replaces the connection of `ip` by a fresh one on `socket` (not listening,
// new empty registry). The old socket is its owner's to close.
void updateSocket(ConnectionTable &table, const QString &ip, QTcpSocket *socket);

// Closes every connection and empties the table.
void cancelAll(ConnectionTable &table);

// The ip of the first connection with this MAC address, in any letter case.
QString _getIp(const ConnectionTable &table, const QString &macAddress);

} // namespace velanto::SocketConnectionExt
