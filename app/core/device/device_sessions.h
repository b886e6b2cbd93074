#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/device/device_session.h"
#include "core/device/exchange_queue.h"

namespace velanto {

// The program's device links: one session per device address, made here and
// nowhere else, and the one queue of exchanges that every request/response
// channel waits in. The composition builds one registry and hands it to
// whoever talks to a device.
class DeviceSessions : public QObject {
    Q_OBJECT
public:
    explicit DeviceSessions(SessionSettings settings = {}, QObject *parent = nullptr);
    ~DeviceSessions() override;

    // The session of `address`, made on first use. `macAddress` is the
    // device's stored address, by which its commands are reported.
    DeviceSession *session(const QString &address, const QString &macAddress);
    // Null when there is none.
    DeviceSession *find(const QString &address) const;

    // Whether the device at `address` accepts a connection now; the probe's
    // own connection is closed at once.
    [[nodiscard]] QCoro::Task<bool> answers(QString address);

    const std::shared_ptr<ExchangeQueues> &queues() const { return m_queues; }
    const SessionSettings &settings() const { return m_settings; }

private:
    SessionSettings m_settings;
    QHash<QString, QPointer<DeviceSession>> m_sessions;
    std::shared_ptr<ExchangeQueues> m_queues;
};

} // namespace velanto
