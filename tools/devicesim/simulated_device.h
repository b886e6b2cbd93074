#pragma once

#include "device_faults.h"
#include "device_profile.h"
#include "device_state.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpServer;
class QUdpSocket;

namespace velanto::devicesim {

class DeviceConnection;

inline constexpr quint16 kDefaultAnnouncePort = 4055;
inline constexpr int kDefaultAnnounceIntervalMs = 2000;

// One simulated amplifier-matrix device: serves the command protocol on its own
// loopback address and announces itself over UDP.
class SimulatedDevice : public QObject {
    Q_OBJECT
public:
    explicit SimulatedDevice(const DeviceProfile &profile, QObject *parent = nullptr);
    ~SimulatedDevice() override;

    // Listens on the profile's address and port and starts announcing.
    bool start(QString *error = nullptr);
    void stop();
    bool isRunning() const;

    const DeviceProfile &profile() const { return m_profile; }
    QHostAddress address() const { return m_profile.address; }
    quint16 port() const { return m_profile.port; }
    QString macAddress() const { return m_profile.macAddress; }
    QString serial() const { return QString::fromLatin1(m_profile.serial); }
    DeviceState &state() { return m_state; }
    const DeviceState &state() const { return m_state; }
    int connectionCount() const;
    // A reply or a change is still on its way to a connection.
    bool hasQueuedWrites() const;

    // Faults.
    DeviceFaults &faults() { return m_faults; }
    void setLatency(int ms) { m_faults.latencyMs = ms; }
    void setNoReply(const QStringList &words); // "all" for every word; empty list clears
    void setErrorReply(const QStringList &words);
    void setSplit(int chunks, int gapMs = 40);
    void setCloseAfter(int requests) { m_faults.closeAfterLines = requests; }
    void setModelUnknown(bool on) { m_faults.modelUnknown = on; }
    void setDezor(bool on);
    // WORD is answered with `line` (its "{mac}" replaced by the MAC) and changes
    // nothing; an empty line restores the normal answer. "WORD,TARGET" answers
    // only requests for that target (third field), before a plain WORD.
    void setCannedReply(const QString &word, const QString &line);
    void clearFaults();

    // A change made as if by another controller: the device applies the request
    // "word,MAC,arguments…" and tells every open connection.
    Outcome announceChange(const QString &word, const QStringList &arguments);
    // Every open connection is closed at once, as a device that lost its
    // link does; the device keeps serving. Returns how many were closed.
    int dropConnections();
    // Serves on another loopback address: open connections are dropped.
    bool moveTo(const QHostAddress &address, QString *error = nullptr);

    // UDP announcements.
    bool setAnnounceTarget(const QHostAddress &host, quint16 port, QString *error = nullptr);
    QHostAddress announceHost() const { return m_announceHost; }
    quint16 announcePort() const { return m_announcePort; }
    void setAnnounceInterval(int ms);
    int announceInterval() const { return m_announceIntervalMs; }
    void setAnnouncing(bool on);
    // The sender address of the announcements only (the command port stays).
    bool announceFrom(const QHostAddress &address, QString *error = nullptr);
    QHostAddress announceSource() const { return m_announceSource; }
    bool announceNow();
    bool sendShortDatagram(int length = 46);
    QByteArray announcement() const;

signals:
    void requestReceived(const QString &line);
    // A connection was accepted or closed.
    void connectionsChanged();
    void announced();

private:
    void accept();
    void handleLine(DeviceConnection *from, const QString &line);
    void deliver(DeviceConnection *to, const QStringList &lines);
    void dropConnection(DeviceConnection *connection);
    bool bindUdp(const QHostAddress &source, QString *error);
    bool sendDatagram(const QByteArray &payload);

    DeviceProfile m_profile;
    DeviceState m_state;
    DeviceFaults m_faults;
    QTcpServer *m_server = nullptr;
    QUdpSocket *m_udp = nullptr;
    QList<QPointer<DeviceConnection>> m_connections;
    QTimer m_announceTimer;
    QHostAddress m_announceHost{QHostAddress::LocalHost};
    quint16 m_announcePort = kDefaultAnnouncePort;
    int m_announceIntervalMs = kDefaultAnnounceIntervalMs;
    QHostAddress m_announceSource;
};

} // namespace velanto::devicesim
