#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// Log lines of whoever listens for announcements on the UDP port.
namespace velanto::UdpLogText {

// "UDP LISTENING ON --> 0.0.0.0:4055 " (the trailing blank is part of the line).
QString listening(const QHostAddress &address, quint16 port);

// "UDP DATA --> [79, 82, …] | FROM 127.0.0.2:40001": the payload as its byte
// values, cut like any received text (loggedText).
QString datagram(const QByteArray &payload, const QHostAddress &sender, quint16 senderPort);

// Dotted IPv4 text of a sender, also when the socket reports it IPv4-mapped.
QString addressText(const QHostAddress &address);

} // namespace velanto::UdpLogText
