#pragma once

#include <QBindable>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <memory>

#include "core/interactor/repositories/socket_commands_respository.h"

namespace velanto {

// One open device connection of a controller's connection table.
struct SocketConnection {
    // The device address, also the connection's key in the table.
    QString ip;
    // As stored in the device record; pending commands are keyed by it.
    QString macAddress;
    // Owned by the controller that opened it; empty once destroyed.
    QPointer<QTcpSocket> socket;
    bool isListening = false;
    // Shared by the copies of one record; a fresh record gets a fresh registry.
    std::shared_ptr<SocketCommandsRespository> repository;

    // Time-out reports of the connection's pending commands.
    QBindable<QString> errorSignal() const { return repository->bindableErrorSignal(); }

    // A new record, not listening, with a new empty registry.
    static SocketConnection create(const QString &ip, const QString &macAddress, QTcpSocket *socket,
                                   CommandTimeouts timeouts = {});
};

} // namespace velanto
