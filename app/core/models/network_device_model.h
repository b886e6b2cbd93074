#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velanto {

// A device heard on the network that is not yet part of a project. A value:
// equal when all four fields are equal; the empty value means "none selected".
class NetworkDeviceModel {
    Q_GADGET
    QML_VALUE_TYPE(networkDeviceModel)
    Q_PROPERTY(QString ip READ ip CONSTANT)
    Q_PROPERTY(QString firmware READ firmware CONSTANT)
    Q_PROPERTY(QString serialNumber READ serialNumber CONSTANT)
    Q_PROPERTY(QString macAddress READ macAddress CONSTANT)
public:
    NetworkDeviceModel() = default;
    NetworkDeviceModel(QString ip, QString firmware, QString serialNumber, QString macAddress)
        : m_ip(std::move(ip)), m_firmware(std::move(firmware)), m_serialNumber(std::move(serialNumber)),
          m_macAddress(std::move(macAddress)) {}

    static NetworkDeviceModel empty() { return NetworkDeviceModel(); }

    // The sender address of the announcement: the payload carries none.
    const QString &ip() const { return m_ip; }
    const QString &firmware() const { return m_firmware; }
    const QString &serialNumber() const { return m_serialNumber; }
    const QString &macAddress() const { return m_macAddress; }

    Q_INVOKABLE bool isEmpty() const { return *this == NetworkDeviceModel(); }
    QString toString() const;
    bool operator==(const NetworkDeviceModel &other) const = default;

private:
    QString m_ip;
    QString m_firmware;
    QString m_serialNumber;
    QString m_macAddress;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::NetworkDeviceModel)
