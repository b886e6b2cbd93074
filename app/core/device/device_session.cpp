/*
 * Keeps one replaceable transport and turns its bytes into signals. open() installs a transport
 * but reads nothing; listen() connects its signals, after which each read goes through drain(),
 * which splits it into lines, and takeLine(), which sorts them and shows the readable ones to the
 * pending replies. send() goes the other way and registers a line there once it is written. drop()
 * discards the link alone, while close() also forgets the half-read line and the waiting commands.
 */
#include "core/device/device_session.h"

#include "core/device/chunk_assembler.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

namespace velanto {

DeviceSession::DeviceSession(QString address, QString macAddress, SessionSettings settings, QObject *parent)
    : QObject(parent), m_address(std::move(address)), m_macAddress(std::move(macAddress)), m_settings(settings)
{
    if (!m_settings.connector)
        m_settings.connector = TcpTransport::connector(m_settings.port);
    m_lines = ChunkAssembler(m_settings.maxLine);
    resetPending();
}

void DeviceSession::setMacAddress(const QString &macAddress)
{
    // An empty address never replaces a known one. A real change rebuilds the pending list, which
    // is made for one address, so commands waiting in it are lost.
    if (macAddress.isEmpty() || macAddress == m_macAddress)
        return;
    m_macAddress = macAddress;
    resetPending();
}

void DeviceSession::resetPending()
{
    // A fresh list per connection: reports of the old one would reach nobody.
    delete m_pending;
    m_pending = new PendingReplies(m_macAddress, m_settings.replies, this);
    connect(m_pending, &PendingReplies::unconfirmed, this, &DeviceSession::unconfirmed);
}

QCoro::Task<void> DeviceSession::open()
{
    QPointer<DeviceSession> self(this);
    // Two overlapping calls take, say, 1 and 2; when the first resumes it finds 2 and closes its
    // own transport. A connector that throws leaves the present link untouched, since drop() comes
    // after the wait.
    const quint64 generation = ++m_generation;
    DeviceTransport *transport = co_await m_settings.connector(m_address, this, m_settings.connect);
    if (!self)
        co_return;
    // A later opening, or a close, came while this one connected: theirs stands.
    if (generation != m_generation) {
        transport->close();
        co_return;
    }
    drop();
    m_transport = transport;
    // Half a line from the old link must not be joined to the first bytes of the new one.
    m_lines.clear();
    resetPending();
}

void DeviceSession::drop()
{
    if (m_transport) {
        // Signals are cut first, so that closing the link here is not reported as a failure.
        disconnect(m_transport, nullptr, this, nullptr);
        m_transport->close();
    }
    m_transport = nullptr;
    m_listening = false;
}

void DeviceSession::listen()
{
    if (!m_transport || m_listening)
        return;
    m_listening = true;
    DeviceTransport *transport = m_transport;
    connect(transport, &DeviceTransport::readyRead, this, [this, transport] {
        if (transport == m_transport)
            drain();
    });
    connect(transport, &DeviceTransport::failed, this, [this, transport] {
        if (transport != m_transport)
            return;
        // Bytes that came with the failure are still the device's.
        QPointer<DeviceSession> self(this);
        drain();
        // drain() emits signals, and a handler may have deleted the session or replaced the link.
        if (!self || transport != m_transport)
            return;
        const QString text = transport->errorString();
        disconnect(transport, nullptr, this, nullptr);
        m_listening = false;
        emit failed(text);
    });
    qCDebug(lcSocket).noquote() << "[SOCKET] listening on IP [" + escapedControls(m_address) + "]";
    // Bytes that arrived before the signals were connected may raise no further readyRead, so they
    // are read now.
    drain();
}

void DeviceSession::close()
{
    ++m_generation;
    drop();
    m_lines.clear();
    m_pending->clear();
}

void DeviceSession::write(const QString &line)
{
    if (!SocketExtensions::isCommandLine(line))
        throw AppException(QStringLiteral("Linha de comando inválida: só ASCII visível, sem quebra de linha"));
    if (!isConnected())
        throw AppException(QStringLiteral("Bad state: the connection is closed"));
    if (!m_transport->write(line.toLatin1() + "\r\n"))
        throw AppException(QStringLiteral("Bad state: ") + m_transport->errorString());
    qCInfo(lcSocket).noquote() << "[DBG] >>> " + line;
}

void DeviceSession::send(const QString &line)
{
    try {
        write(line);
        if (!OrvanaCommandsExt::fromString(line))
            throw AppException(QStringLiteral("Comando desconhecido"));
        m_pending->sent(line);
    } catch (...) {
        const QString cause = failureText(std::current_exception());
        drop();
        throw AppException(QStringLiteral("Enviar comando [") + m_address + QStringLiteral("][") + line
                           + QStringLiteral("] -> ") + cause);
    }
}

void DeviceSession::drain()
{
    if (!m_transport)
        return;
    const QByteArray bytes = m_transport->readAll();
    if (bytes.isEmpty())
        return;
    QStringList lines;
    try {
        lines = m_lines.received(bytes);
    } catch (const AppException &e) {
        // The link goes before the signal, so a handler of failed finds the session already
        // disconnected.
        drop();
        emit failed(e.message());
        return;
    }
    QStringList data;
    QStringList refusals;
    for (const QString &line : std::as_const(lines))
        takeLine(line, data, refusals);
    // Handed on once the whole read is taken apart: a handler may replace the
    // connection (a refusal reconnects).
    QPointer<DeviceSession> self(this);
    if (!data.isEmpty())
        emit received(data.join(u'\n') + u'\n');
    for (const QString &line : std::as_const(refusals)) {
        if (!self)
            return;
        emit refused(line);
    }
}

void DeviceSession::takeLine(const QString &line, QStringList &data, QStringList &refusals)
{
    const std::optional<DeviceChange> change = DeviceLines::read(line);
    if (change && change->refusal) {
        refusals.append(line);
        m_pending->received(*change);
        return;
    }
    // A line that cannot be read as a change still goes out with received; it just settles no
    // command.
    if (change)
        m_pending->received(*change);
    data.append(line);
}

} // namespace velanto
