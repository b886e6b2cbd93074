/*
 * Hands out sessions by address, creating each on first request with the shared settings. The
 * table holds guarded pointers, so a session destroyed elsewhere reads as null and the next
 * request makes a new one under the same key.
 */
#include "core/device/device_sessions.h"

namespace velanto {

DeviceSessions::DeviceSessions(SessionSettings settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_queues(std::make_shared<ExchangeQueues>())
{
}

DeviceSessions::~DeviceSessions()
{
    for (const QPointer<DeviceSession> &session : std::as_const(m_sessions))
        if (session)
            session->close();
}

DeviceSession *DeviceSessions::session(const QString &address, const QString &macAddress)
{
    QPointer<DeviceSession> &session = m_sessions[address];
    if (!session)
        session = new DeviceSession(address, macAddress, m_settings, this);
    else
        session->setMacAddress(macAddress);
    return session;
}

DeviceSession *DeviceSessions::find(const QString &address) const
{
    return m_sessions.value(address);
}

QCoro::Task<bool> DeviceSessions::answers(QString address)
{
    // The probe picks its connector as a session does but goes through none, so an existing
    // session's state is left alone; an exception of any kind counts as no.
    const DeviceConnector connector = m_settings.connector ? m_settings.connector
                                                           : TcpTransport::connector(m_settings.port);
    try {
        DeviceTransport *probe = co_await connector(address, this, m_settings.connect);
        probe->close();
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace velanto
