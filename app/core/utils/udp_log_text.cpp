/*
 * Builds the log text for UDP listening; both line builders print addresses through one helper, so
 * a host reads alike in each.
 */
#include "core/utils/udp_log_text.h"

#include "core/utils/log.h"

#include <QStringList>

namespace velanto::UdpLogText {

QString addressText(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

QString listening(const QHostAddress &address, quint16 port)
{
    return QStringLiteral("UDP LISTENING ON --> ") + addressText(address) + u':' + QString::number(port) + u' ';
}

QString datagram(const QByteArray &payload, const QHostAddress &sender, quint16 senderPort)
{
    QStringList bytes;
    bytes.reserve(payload.size());
    // Plain char may be signed: without the cast, byte 255 would print as -1.
    for (const char byte : payload)
        bytes << QString::number(static_cast<quint8>(byte));
    return QStringLiteral("UDP DATA --> [") + loggedText(bytes.join(QStringLiteral(", "))) + QStringLiteral("] | FROM ")
           + addressText(sender) + u':' + QString::number(senderPort);
}

} // namespace velanto::UdpLogText
