#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

#include "core/extensions/socket_connection_ext.h"
#include "core/interactor/controllers/socket_mixin.h"
#include "core/models/connection_table.h"
#include "core/models/device_model.h"

namespace velanto {

// The home page's device connections: one listening connection per device of
// the project, opened, reconnected and closed here. Every text a device sends
// and every failure of a connection goes to the handlers given at
// construction. Commands are written without waiting for their replies.
class HomeConnections : public SocketMixin {
public:
    // `owner`: the controller these connections belong to; their sockets are
    // its children and nothing here is touched once it is gone.
    HomeConnections(QObject *owner, SocketConnectionExt::OnData onData, SocketConnectionExt::OnError onError);
    ~HomeConnections() override;

    ConnectionTable &table() { return m_table; }
    const ConnectionTable &table() const { return m_table; }

    // A connection to each device that has none listening (an existing but
    // silent one is replaced), then every connection listened to. A device
    // that cannot be reached is handed to `unreachable` and the others are
    // still opened.
    QCoro::Task<void> open(QList<DeviceModel> devices, std::function<void(const DeviceModel &)> unreachable);
    // The connection of `ip` replaced by a new one, listened to; the old
    // socket is closed. Fails when the connection was closed meanwhile.
    QCoro::Task<void> restart(QString ip, std::function<void()> onListenError = {});
    void closeAll();

    // Writes one line to the device at `ip`, or with `mac`; throws when it
    // cannot be written.
    void send(const QString &line, const QString &ip, const QString &mac = {});
    // Whether the device at `ip` accepts a connection now; the probe's own
    // connection is closed at once.
    QCoro::Task<bool> answers(QString ip);

    // Whether the device with `mac` has a listening connection.
    bool isReady(const QString &mac) const;
    // Whether connections are being opened now.
    bool isOpening() const { return m_opening > 0; }
    // Waits while connections are being opened until the device with `mac`
    // has a listening connection; no longer than `bound`. True when it has.
    QCoro::Task<bool> whenReady(QString mac, std::chrono::milliseconds bound);

private:
    void listen(const QString &ip, std::function<void()> onListenError = {});

    QPointer<QObject> m_owner;
    SocketConnectionExt::OnData m_onData;
    SocketConnectionExt::OnError m_onError;
    ConnectionTable m_table;
    int m_opening = 0;
};

} // namespace velanto
