#pragma once

// Devices in process: a device's own state machine (the simulator's, which
// knows nothing of sockets) behind a session's transport. What the program
// writes is handled line by line as the device handles it, and the answers
// come back on a later turn of the event loop: in one read, held back and
// then delivered together, or cut into reads of a few bytes. No socket, no
// namespace, and the test decides exactly how the reads fall.
#include "device_state.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <memory>

#include "core/device/device_sessions.h"
#include "core/utils/app_exception.h"

namespace testsupport {

class SimulatedTransport : public velanto::DeviceTransport {
public:
    SimulatedTransport(velanto::devicesim::DeviceState *state, QObject *parent)
        : velanto::DeviceTransport(parent), m_state(state)
    {
    }

    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open)
            return false;
        m_in += bytes;
        for (qsizetype end = m_in.indexOf("\r\n"); end >= 0; end = m_in.indexOf("\r\n")) {
            const QString line = QString::fromLatin1(m_in.left(end));
            m_in.remove(0, end + 2);
            written.append(line);
            for (const QString &reply : m_state->handle(line).lines)
                m_out += reply.toLatin1() + "\r\n";
        }
        schedule();
        return true;
    }
    QByteArray readAll() override
    {
        const qsizetype size = m_cut > 0 ? std::min<qsizetype>(m_cut, m_out.size()) : m_out.size();
        const QByteArray read = m_out.left(size);
        m_out.remove(0, size);
        schedule();
        return read;
    }
    QString errorString() const override { return QStringLiteral("The remote host closed the connection"); }
    void close() override
    {
        m_open = false;
        deleteLater();
    }

    // Answers wait until release(); they then arrive in one read.
    void hold() { m_held = true; }
    void release()
    {
        m_held = false;
        schedule();
    }
    // Every read takes at most `bytes` bytes (0: all there is).
    void setCut(int bytes) { m_cut = bytes; }
    // The device closes the connection.
    void drop()
    {
        m_open = false;
        emit failed();
    }

    QStringList written;

private:
    void schedule()
    {
        if (m_scheduled || m_held || m_out.isEmpty())
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scheduled = false;
                if (!m_held && !m_out.isEmpty())
                    emit readyRead();
            },
            Qt::QueuedConnection);
    }

    velanto::devicesim::DeviceState *m_state;
    QByteArray m_in;
    QByteArray m_out;
    bool m_open = true;
    bool m_held = false;
    bool m_scheduled = false;
    int m_cut = 0;
};

// Device states by address, and the connector that opens a transport to one.
class SimulatedDevices {
public:
    // `option` as the simulator's --device takes it ("127.0.0.9,RE8r8,master").
    velanto::devicesim::DeviceState *add(const QString &option)
    {
        velanto::devicesim::DeviceProfile profile;
        QString error;
        if (!velanto::devicesim::parseDeviceOption(option, profile, &error))
            return nullptr;
        auto state = std::make_shared<velanto::devicesim::DeviceState>(profile);
        m_states.insert(profile.address.toString(), state);
        return state.get();
    }

    // The transport the program opened last to `address`.
    SimulatedTransport *transport(const QString &address) const { return m_transports.value(address); }

    velanto::DeviceConnector connector()
    {
        return [this](QString address, QObject *parent, std::chrono::milliseconds) {
            return open(this, std::move(address), parent);
        };
    }

private:
    static QCoro::Task<velanto::DeviceTransport *> open(SimulatedDevices *devices, QString address, QObject *parent)
    {
        const auto state = devices->m_states.value(address);
        if (!state)
            throw velanto::AppException(QStringLiteral("Connection refused"));
        auto *transport = new SimulatedTransport(state.get(), parent);
        devices->m_transports.insert(address, transport);
        co_return transport;
    }

    QHash<QString, std::shared_ptr<velanto::devicesim::DeviceState>> m_states;
    QHash<QString, QPointer<SimulatedTransport>> m_transports;
};

} // namespace testsupport
