/*
 * Collects the answer to one request at a time from a socket it is a child of. Socket signals run
 * drain(), and take() either keeps a line for the current matcher or gives it to the pushed
 * handler; answer() sleeps between reads and inspects what was kept. expect() must come before
 * answer(): with no matcher nothing is kept, and the wait can end only in an exception.
 */
#include "core/device/exchange_reader.h"

#include "core/device/socket_wakeup.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>

namespace velanto {

namespace {

const QString kEnded = QStringLiteral("Connection closed by the device");

} // namespace

ExchangeReader::ExchangeReader(QTcpSocket *socket, Pushed pushed, qsizetype maxBuffered)
    : QObject(socket), m_socket(socket), m_pushed(std::move(pushed)), m_lines(maxBuffered)
{
    connect(socket, &QTcpSocket::readyRead, this, &ExchangeReader::drain);
    // Bytes that came with an error or the device's close are still the device's.
    connect(socket, &QAbstractSocket::errorOccurred, this, &ExchangeReader::drain);
    // Bytes already waiting may raise no new signal, so they are read here; the pushed handler may
    // thus run before the constructor returns.
    drain();
}

void ExchangeReader::expect(Matcher matcher, bool wholeDevice)
{
    m_matcher = std::move(matcher);
    m_wholeDevice = wholeDevice;
    m_answer.clear();
}

void ExchangeReader::stopExpecting()
{
    m_matcher = nullptr;
    m_answer.clear();
}

void ExchangeReader::drain()
{
    if (!m_socket || !m_failure.isEmpty())
        return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    QStringList lines;
    try {
        lines = m_lines.received(bytes);
    } catch (const AppException &e) {
        m_failure = e.message();
        m_socket->abort();
        return;
    }
    for (const QString &line : std::as_const(lines))
        take(line);
}

void ExchangeReader::take(const QString &line)
{
    // For a single answer the first match wins, and a second matching line goes to the pushed
    // handler; a whole-device request keeps each match until answer() collects them.
    if (m_matcher && (m_answer.isEmpty() || m_wholeDevice) && m_matcher(line)) {
        m_answer.append(line);
        return;
    }
    if (m_pushed)
        m_pushed(line);
}

QCoro::Task<QString> ExchangeReader::answer(std::chrono::milliseconds timeout, std::chrono::milliseconds quiet)
{
    QPointer<ExchangeReader> self(this);
    QElapsedTimer clock;
    clock.start();
    const auto remaining = [&] {
        return std::max(std::chrono::milliseconds(0), timeout - std::chrono::milliseconds(clock.elapsed()));
    };
    for (;;) {
        if (!self)
            throw AppException(kEnded);
        // Looked at before the failure, state and time checks, so an answer that came with the
        // device's close is still returned.
        if (!m_answer.isEmpty()) {
            const QString text = m_answer.join(u'\n');
            stopExpecting();
            co_return text;
        }
        if (!m_failure.isEmpty())
            throw AppException(m_failure);
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            throw AppException(kEnded);
        if (remaining().count() == 0)
            throw AppException(QStringLiteral("App timeout"));
        // An answer the device leaves without its line end is still its answer
        // once the device has gone quiet.
        const bool unterminated = !m_lines.buffer().isEmpty() && m_matcher && m_matcher(m_lines.buffer());
        const qint64 before = m_lines.buffer().size();
        {
            SocketWakeup wakeup(m_socket, SocketWakeup::ReadyRead);
            wakeup.setTimeout(unterminated ? std::min(quiet, remaining()) : remaining());
            co_await qCoro(&wakeup, &SocketWakeup::fired);
        }
        if (!self)
            throw AppException(kEnded);
        // An unchanged buffer and no unread bytes mean the device stayed silent. Once the buffer
        // is cleared, a line end arriving later closes an empty line, which feed() skips.
        if (unterminated && m_answer.isEmpty() && m_lines.buffer().size() == before && m_socket
            && m_socket->bytesAvailable() == 0) {
            m_answer.append(m_lines.buffer());
            m_lines.clear();
        }
    }
}

} // namespace velanto
