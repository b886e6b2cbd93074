#pragma once

#include <QList>
#include <QObject>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

#include "core/device/device_sessions.h"
#include "core/models/device_model.h"

namespace velanto {

// The home page's device links: the session of each device of the project,
// opened, reconnected and closed here, in project order. Every text a device
// sends and every failure of a connection goes to the handlers given at
// construction. Commands are written without waiting for their replies.
class HomeConnections {
public:
    using OnData = std::function<void(const QString &text)>;
    using OnError = std::function<void(const QString &message, const QString &ip)>;
    using OnUnconfirmed = std::function<void(const UnconfirmedCommand &command, const QString &ip)>;

    // `owner`: the controller these connections belong to; nothing here is
    // touched once it is gone.
    HomeConnections(QObject *owner, DeviceSessions *sessions, OnData onData, OnError onError,
                    OnUnconfirmed onUnconfirmed);
    ~HomeConnections();

    HomeConnections(const HomeConnections &) = delete;
    HomeConnections &operator=(const HomeConnections &) = delete;

    // The sessions this page holds open, in project order.
    QList<DeviceSession *> sessions() const;
    // Null when the page holds no session for `ip`.
    DeviceSession *find(const QString &ip) const;
    // How many sessions the page holds connected or once connected.
    qsizetype size() const { return m_open.size() - m_connecting.size(); }
    quint16 port() const { return m_sessions->settings().port; }

    // A connection to each device that has none listening (an existing but
    // silent one is replaced), then every connection listened to. A device
    // that cannot be reached is handed to `unreachable` and the others are
    // still opened.
    [[nodiscard]] QCoro::Task<void> open(QList<DeviceModel> devices, std::function<void(const DeviceModel &)> unreachable);
    // The connection of `ip` replaced by a new one, listened to; the old
    // socket is closed. Fails when the connection was closed meanwhile.
    [[nodiscard]] QCoro::Task<void> restart(QString ip, std::function<void()> onListenError = {});
    void closeAll();

    // Writes one line to the device at `ip`, or with `mac`; throws when it
    // cannot be written.
    void send(const QString &line, const QString &ip, const QString &mac = {});
    // Whether the device at `ip` accepts a connection now.
    [[nodiscard]] QCoro::Task<bool> answers(QString ip) { return m_sessions->answers(ip); }

    // Whether the device with `mac` has a listening connection.
    bool isReady(const QString &mac) const;
    // Whether connections are being opened now.
    bool isOpening() const { return m_opening > 0; }
    // Waits while connections are being opened until the device with `mac`
    // has a listening connection; no longer than `bound`. True when it has.
    [[nodiscard]] QCoro::Task<bool> whenReady(QString mac, std::chrono::milliseconds bound);
    // Whether a command sent on any of the connections still waits for its
    // reply, or a connection is being restarted.
    bool hasUnanswered() const;

private:
    void listen(DeviceSession *session, std::function<void()> onListenError = {});
    DeviceSession *withMac(const QString &mac) const;

    QPointer<QObject> m_owner;
    QPointer<DeviceSessions> m_sessions;
    OnData m_onData;
    OnError m_onError;
    OnUnconfirmed m_onUnconfirmed;
    // The addresses held open, in project order.
    QList<QString> m_open;
    // Per address, the handlers of its current listening; dropped on close.
    QHash<QString, QList<QMetaObject::Connection>> m_wiring;
    // Per address, when its connection was last restarted and how long the
    // next restart close after it waits.
    struct Backoff {
        QElapsedTimer last;
        std::chrono::milliseconds pause{0};
    };
    static constexpr std::chrono::milliseconds kBackoffWindow{5000};
    static constexpr std::chrono::milliseconds kFirstPause{500};
    static constexpr std::chrono::milliseconds kLongestPause{8000};
    QHash<QString, Backoff> m_backoff;
    // Addresses whose connection an opening is making now.
    QSet<QString> m_connecting;
    int m_opening = 0;
    int m_restarting = 0;
};

} // namespace velanto
