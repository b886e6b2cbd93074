#pragma once

#include <QUdpSocket>

// A UDP port that nothing on the machine holds right now, so that test
// programs running side by side each listen on a port of their own.
namespace test {

inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress))
        return 0;
    return probe.localPort();
}

} // namespace test
