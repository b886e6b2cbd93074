/*
 * Runs one simulated device: a TCP server that answers request lines and a UDP socket that sends
 * announcements on a timer. A received line first meets the faults in m_faults and reaches m_state
 * only if none of them supplies the reply; the answer then leaves through deliver(), which applies
 * latency and splitting. Nothing is served or announced until start() succeeds, and stop() closes
 * everything while keeping device state and faults, which is what lets moveTo() restart on another
 * address. Listening, source and target addresses must all be loopback.
 */
#include "simulated_device.h"

#include "announcement.h"
#include "device_connection.h"
#include "wire_commands.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>

namespace velanto::devicesim {

namespace {
// Splits a fault's word list into a flag and a set. "none" is dropped, so a list of just "none"
// gives false and an empty set, which switches the fault off. *all is written on each call, so an
// earlier "all" doesn't linger.
QSet<QString> wordSet(const QStringList &words, bool *all)
{
    *all = words.contains(QLatin1String("all"));
    QSet<QString> set;
    for (const QString &word : words)
        if (word != QLatin1String("all") && word != QLatin1String("none"))
            set.insert(word);
    return set;
}
} // namespace

SimulatedDevice::SimulatedDevice(const DeviceProfile &profile, QObject *parent)
    : QObject(parent), m_profile(profile), m_state(profile), m_announceSource(profile.address)
{
    connect(&m_announceTimer, &QTimer::timeout, this, &SimulatedDevice::announceNow);
}

SimulatedDevice::~SimulatedDevice()
{
    // Closes the sockets while the members still exist; QObject's own child cleanup would run only
    // after m_connections is gone.
    stop();
}

bool SimulatedDevice::start(QString *error)
{
    stop();
    if (!isLoopback(m_profile.address)) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(m_profile.address.toString());
        return false;
    }
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &SimulatedDevice::accept);
    if (!m_server->listen(m_profile.address, m_profile.port)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(m_profile.address.toString())
                         .arg(m_profile.port)
                         .arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // With port 0 the system picks one. Storing it makes a later start(), as in moveTo(), ask for
    // the same port again.
    m_profile.port = m_server->serverPort();
    if (!bindUdp(m_announceSource, error)) {
        stop();
        return false;
    }
    m_announceTimer.start(m_announceIntervalMs);
    return true;
}

void SimulatedDevice::stop()
{
    m_announceTimer.stop();
    dropConnections();
    delete m_server;
    m_server = nullptr;
    delete m_udp;
    m_udp = nullptr;
}

int SimulatedDevice::dropConnections()
{
    // The list is emptied before any connection is touched, so code reached from here finds no
    // half-closed entries. Cutting the signals first keeps abort() from leading back into
    // dropConnection().
    const auto connections = m_connections;
    m_connections.clear();
    int dropped = 0;
    for (const auto &connection : connections)
        if (connection) {
            connection->disconnect(this);
            connection->abort();
            connection->deleteLater();
            ++dropped;
        }
    if (dropped > 0)
        emit connectionsChanged();
    return dropped;
}

bool SimulatedDevice::isRunning() const
{
    return m_server && m_server->isListening();
}

int SimulatedDevice::connectionCount() const
{
    int count = 0;
    for (const auto &connection : m_connections)
        if (connection && !connection->isClosing())
            ++count;
    return count;
}

bool SimulatedDevice::hasQueuedWrites() const
{
    // Counts closing connections too, unlike connectionCount(), since they may still have replies
    // to send.
    return std::any_of(m_connections.cbegin(), m_connections.cend(),
                       [](const auto &connection) { return connection && connection->hasQueued(); });
}

void SimulatedDevice::accept()
{
    // One newConnection signal can stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new DeviceConnection(socket, this);
        m_connections << connection;
        connect(connection, &DeviceConnection::lineReceived, this,
                [this, connection](const QString &line) { handleLine(connection, line); });
        connect(connection, &DeviceConnection::closed, this,
                [this, connection] { dropConnection(connection); });
        emit connectionsChanged();
    }
}

void SimulatedDevice::dropConnection(DeviceConnection *connection)
{
    // The count guards against a repeated closed signal: deletion and notification happen only for
    // a connection still listed.
    if (m_connections.removeAll(connection) > 0) {
        connection->deleteLater();
        emit connectionsChanged();
    }
}

void SimulatedDevice::deliver(DeviceConnection *to, const QStringList &lines)
{
    if (!to || lines.isEmpty())
        return;
    // All lines go out as one block, so splitting cuts the whole reply, not each line.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    to->send(bytes, m_faults.latencyMs, m_faults.splitChunks, m_faults.splitGapMs);
}

void SimulatedDevice::handleLine(DeviceConnection *from, const QString &line)
{
    emit requestReceived(line);
    from->countRequest();
    const QString word = line.section(QLatin1Char(','), 0, 0).trimmed();

    Outcome outcome;
    // Skips the MAC field: "qz_vol_get,<MAC>,Z1" gives the key "qz_vol_get,Z1". A canned reply for
    // that key wins over one for the bare word, and either wins over the model and error faults.
    // None of these replies touches m_state.
    const QString targeted = word + QLatin1Char(',') + line.section(QLatin1Char(','), 2, 2).trimmed();
    const QString cannedKey = m_faults.cannedReplies.contains(targeted) ? targeted : word;
    if (m_faults.cannedReplies.contains(cannedKey)) {
        QString canned = m_faults.cannedReplies.value(cannedKey);
        outcome.lines << canned.replace(QLatin1String("{mac}"), m_profile.macAddress);
    } else if (word == wire::ledsCfgGet && m_faults.modelUnknown) {
        outcome.lines << wire::unknownCommand;
    } else if (wire::isKnownWord(word) && m_faults.fails(word)) {
        outcome.lines << QStringLiteral("%1,%2,ERROR simulated").arg(word, m_profile.macAddress);
    } else {
        outcome = m_state.handle(line);
    }

    // Silence affects only the requester: the request has already been acted on, and the other
    // connections still hear of a change.
    if (!m_faults.silences(word))
        deliver(from, outcome.lines);
    if (outcome.announce)
        for (const auto &other : m_connections)
            if (other && other != from && !other->isClosing())
                deliver(other, outcome.lines);

    // Unanswered requests count too. The latency is passed on so that a delayed last reply isn't
    // cut off by the close.
    if (m_faults.closeAfterLines > 0 && from->handledRequests() >= m_faults.closeAfterLines)
        from->closeAfterQueued(m_faults.latencyMs);
}

// Plays a change made by another controller: the line goes straight to m_state, past canned, error
// and no-reply faults, and each open connection is told. Latency and splitting still apply. If the
// state reports an error, nothing is sent and the caller gets the outcome.
Outcome SimulatedDevice::announceChange(const QString &word, const QStringList &arguments)
{
    const QString line = (QStringList{word, m_profile.macAddress} + arguments).join(QLatin1Char(','));
    Outcome outcome = m_state.handle(line);
    if (!outcome.error)
        for (const auto &connection : m_connections)
            if (connection && !connection->isClosing())
                deliver(connection, outcome.lines);
    return outcome;
}

void SimulatedDevice::setNoReply(const QStringList &words)
{
    m_faults.noReplyWords = wordSet(words, &m_faults.noReplyAll);
}

void SimulatedDevice::setErrorReply(const QStringList &words)
{
    m_faults.errorWords = wordSet(words, &m_faults.errorAll);
}

void SimulatedDevice::setSplit(int chunks, int gapMs)
{
    m_faults.splitChunks = std::max(1, chunks);
    m_faults.splitGapMs = std::max(0, gapMs);
}

void SimulatedDevice::setDezor(bool on)
{
    m_state.setReportedModel(on ? QStringLiteral("DEZOR") : m_profile.model);
}

void SimulatedDevice::setCannedReply(const QString &word, const QString &line)
{
    if (line.isEmpty())
        m_faults.cannedReplies.remove(word);
    else
        m_faults.cannedReplies.insert(word, line);
}

void SimulatedDevice::clearFaults()
{
    // Carried over because the reset would otherwise turn a muted device's announcements back to
    // the default.
    const bool announcing = m_faults.announcing;
    m_faults = DeviceFaults{};
    m_faults.announcing = announcing;
    setDezor(false);
}

bool SimulatedDevice::moveTo(const QHostAddress &address, QString *error)
{
    if (!isLoopback(address)) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(address.toString());
        return false;
    }
    const DeviceProfile previous = m_profile;
    const QHostAddress previousSource = m_announceSource;
    // Compared before the address changes: a source set apart through announceFrom() stays where
    // it is.
    const bool followed = m_announceSource == m_profile.address;
    m_profile.address = address;
    if (followed)
        m_announceSource = address;
    if (start(error))
        return true;
    // The failed start() has already closed the old sockets, so the device is restarted where it
    // was, without its former connections. No error pointer is passed, which preserves the first
    // message.
    m_profile = previous;
    m_announceSource = previousSource;
    start();
    return false;
}

bool SimulatedDevice::bindUdp(const QHostAddress &source, QString *error)
{
    auto *udp = new QUdpSocket(this);
    // Bound to the device's own address, so that listeners see it as the sender.
    if (!udp->bind(source, 0)) {
        if (error)
            *error = QStringLiteral("cannot bind UDP to %1: %2").arg(source.toString(), udp->errorString());
        delete udp;
        return false;
    }
    // The old socket goes only once the new one is bound, so a failed bind leaves announcements
    // running.
    delete m_udp;
    m_udp = udp;
    return true;
}

bool SimulatedDevice::setAnnounceTarget(const QHostAddress &host, quint16 port, QString *error)
{
    if (!isLoopback(host)) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(host.toString());
        return false;
    }
    m_announceHost = host;
    m_announcePort = port;
    return true;
}

void SimulatedDevice::setAnnounceInterval(int ms)
{
    m_announceIntervalMs = std::max(1, ms);
    if (m_announceTimer.isActive())
        m_announceTimer.start(m_announceIntervalMs);
}

void SimulatedDevice::setAnnouncing(bool on)
{
    // The timer keeps running and announceNow() checks the flag, so switching on takes effect at
    // the next tick.
    m_faults.announcing = on;
}

bool SimulatedDevice::announceFrom(const QHostAddress &address, QString *error)
{
    if (!isLoopback(address)) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address").arg(address.toString());
        return false;
    }
    // While stopped there is no socket to rebind; the address is just remembered for the next
    // start().
    if (m_udp && !bindUdp(address, error))
        return false;
    m_announceSource = address;
    return true;
}

QByteArray SimulatedDevice::announcement() const
{
    return buildAnnouncement(m_profile);
}

bool SimulatedDevice::announceNow()
{
    if (!m_faults.announcing)
        return false;
    if (!sendDatagram(announcement()))
        return false;
    emit announced();
    return true;
}

bool SimulatedDevice::sendShortDatagram(int length)
{
    // Capped one byte below the shortest valid length, and sent even when announcing is off.
    return sendDatagram(announcement().left(std::clamp(length, 0, kShortestAnnouncement - 1)));
}

bool SimulatedDevice::sendDatagram(const QByteArray &payload)
{
    if (!m_udp || !isLoopback(m_announceHost))
        return false;
    return m_udp->writeDatagram(payload, m_announceHost, m_announcePort) == payload.size();
}

} // namespace velanto::devicesim
