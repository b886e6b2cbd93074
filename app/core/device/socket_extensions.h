#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <chrono>

namespace velanto {

// Every device listens for commands on this TCP port.
inline constexpr quint16 kDeviceCommandPort = 4998;
// A device that is switched off must not hold anything up for the system's
// two-minute TCP default.
inline constexpr std::chrono::milliseconds kDeviceConnectTimeout{3000};

namespace SocketExtensions {

// A command line is printable ASCII: a line break from outside input would
// otherwise reach the device as a second command.
bool isCommandLine(const QString &line);

// Writes the line followed by CR LF (without waiting for the transmission) and
// logs it. Throws AppException when the line is not a command line, and with a
// text beginning "Bad state" when the connection is already closed.
void writeLog(QTcpSocket *socket, const QString &line);

// Shuts both directions at once and deletes the socket from the event loop.
void destroySocket(QTcpSocket *socket);

// Connects to a device. The socket is a child of `parent`. Throws AppException
// with the platform's failure text ("Connection refused" ...) or, after
// `timeout`, "Connection timed out".
[[nodiscard]] QCoro::Task<QTcpSocket *> connectToDevice(QString ip, quint16 port = kDeviceCommandPort, QObject *parent = nullptr,
                                          std::chrono::milliseconds timeout = kDeviceConnectTimeout);

} // namespace SocketExtensions

} // namespace velanto
