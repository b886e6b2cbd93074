/*
 * Paces the traffic of one client socket in both directions. Incoming bytes collect in m_buffer
 * until readLines() can cut out a line and emit it; outgoing bytes and the final close become
 * items in m_queue, each with a due time on m_clock. enqueue() keeps those times in order, and
 * flush() writes what is due and sets the timer for the rest.
 */
#include "device_connection.h"

#include <QTcpSocket>

#include <algorithm>

namespace velanto::devicesim {

namespace {
// A client that never ends a line must not make the device hoard memory.
constexpr qsizetype kMaxLineLength = 64 * 1024;
} // namespace

DeviceConnection::DeviceConnection(QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
    // Split replies must leave as separate segments, not be merged by Nagle.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DeviceConnection::flush);
    connect(m_socket, &QTcpSocket::readyRead, this, &DeviceConnection::readLines);
    connect(m_socket, &QTcpSocket::disconnected, this, &DeviceConnection::closed);
}

void DeviceConnection::readLines()
{
    m_buffer.append(m_socket->readAll());
    for (;;) {
        const auto end = std::find_if(m_buffer.cbegin(), m_buffer.cend(),
                                      [](char c) { return c == '\r' || c == '\n'; });
        if (end == m_buffer.cend())
            break;
        const qsizetype length = end - m_buffer.cbegin();
        const QByteArray line = m_buffer.left(length);
        m_buffer.remove(0, length + 1);
        // "\r\n" leaves an empty line behind the "\r"; it is no request.
        if (!line.isEmpty() && !m_closing)
            emit lineReceived(QString::fromLatin1(line));
    }
    if (m_buffer.size() > kMaxLineLength)
        abort();
}

void DeviceConnection::send(const QByteArray &bytes, int delayMs, int chunks, int gapMs)
{
    chunks = std::clamp(chunks, 1, int(std::max<qsizetype>(1, bytes.size())));
    const qint64 base = m_clock.elapsed() + std::max(0, delayMs);
    // Rounded up so that no bytes are left over: 10 bytes in 3 chunks go out as 4, 4 and 2. With 5
    // bytes in 4 chunks the pieces are 2, 2 and 1, and the loop stops at the empty fourth.
    const qsizetype piece = (bytes.size() + chunks - 1) / chunks;
    for (int i = 0; i < chunks; ++i) {
        const QByteArray part = bytes.mid(i * piece, piece);
        if (part.isEmpty())
            break;
        enqueue({base + qint64(i) * std::max(0, gapMs), part, false});
    }
}

void DeviceConnection::closeAfterQueued(int delayMs)
{
    // Set at once, not when the close falls due, so that lines arriving in between are dropped.
    m_closing = true;
    enqueue({m_clock.elapsed() + std::max(0, delayMs), {}, true});
}

void DeviceConnection::abort()
{
    m_closing = true;
    m_queue.clear();
    m_timer.stop();
    m_socket->abort();
    emit closed();
}

void DeviceConnection::enqueue(Item item)
{
    // An item never overtakes an earlier one: if the last is due at 900 and this one at 450, it
    // moves to 900.
    item.due = std::max(item.due, m_lastDue);
    m_lastDue = item.due;
    m_queue.push_back(std::move(item));
    flush();
}

void DeviceConnection::flush()
{
    while (!m_queue.empty() && m_queue.front().due <= m_clock.elapsed()) {
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        if (item.close) {
            m_queue.clear();
            m_socket->disconnectFromHost();
            return;
        }
        m_socket->write(item.bytes);
        m_socket->flush();
    }
    // The single-shot timer is set again for the new front item, whose wait may differ from the
    // last.
    if (!m_queue.empty())
        m_timer.start(int(std::max<qint64>(0, m_queue.front().due - m_clock.elapsed())));
}

} // namespace velanto::devicesim
