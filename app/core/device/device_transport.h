#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace velanto {

// How a session reaches its device: the device's TCP connection, or anything
// else that carries the same bytes (the tests put a device's state machine
// here, in process). Bytes come in through `readyRead`; `failed` tells once
// that the link broke or the device closed it (bytes that came with it are
// still readable).
class DeviceTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    // Hands the bytes on without waiting; false when the link is closed.
    virtual bool write(const QByteArray &bytes) = 0;
    virtual QByteArray readAll() = 0;
    virtual QString errorString() const = 0;
    // Shuts both directions at once; the transport deletes itself later.
    virtual void close() = 0;

signals:
    void readyRead();
    void failed();
};

// Opens a transport to the device at `address`, a child of `parent`, within
// `timeout`; throws AppException with the reason when it cannot.
using DeviceConnector =
    std::function<QCoro::Task<DeviceTransport *>(QString address, QObject *parent, std::chrono::milliseconds timeout)>;

// The devices' own transport: TCP to `port` on the device's address.
class TcpTransport : public DeviceTransport {
    Q_OBJECT
public:
    // Takes `socket` (connected) as its child.
    explicit TcpTransport(QTcpSocket *socket, QObject *parent = nullptr);

    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QString errorString() const override;
    void close() override;

    static DeviceConnector connector(quint16 port);

private:
    QPointer<QTcpSocket> m_socket;
};

} // namespace velanto
