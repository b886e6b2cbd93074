/*
 * Runs request/response exchanges over one connection. socketSender() waits for its turn,
 * reconnects if the last exchange with this address was left unfinished, arms the reader, writes
 * the line and awaits the answer. m_exchangeInProgress carries that state from one exchange to the
 * next: it is set before the write and cleared only on success. Since the owner may be destroyed
 * during a wait, each coroutine holds a QPointer to it and checks that before touching members
 * again.
 */
#include "core/device/socket_mixin.h"

#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/qz_reply_parser.h"

#include <QCoro/QCoroTimer>

namespace velanto {

namespace {

// The channel's owner went away while we waited; nothing of it may be touched.
[[noreturn]] void failDisposed()
{
    throw AppException(QStringLiteral("Canal encerrado"));
}


} // namespace

SocketMixin::SocketMixin(QObject *owner, quint16 port, SocketMixinTimeouts timeouts,
                         std::shared_ptr<ExchangeQueues> queues)
    : m_queues(queues ? std::move(queues) : std::make_shared<ExchangeQueues>()), m_owner(owner), m_port(port),
      m_timeouts(timeouts)
{
}

SocketMixin::~SocketMixin() = default;

QCoro::Task<QTcpSocket *> SocketMixin::initSocket(QString ip)
{
    QPointer<QObject> guard(m_owner);
    m_currentAddress = ip;
    m_lastExchangeAddress = ip;
    const quint16 port = m_port;
    const auto timeout = m_timeouts.connect;
    QTcpSocket *socket = co_await SocketExtensions::connectToDevice(ip, port, guard, timeout);
    if (!guard)
        failDisposed();
    // A failed connect throws before this point and leaves the previous m_socket in place.
    m_socket = socket;
    m_reader = nullptr;
    co_return socket;
}

QCoro::Task<QTcpSocket *> SocketMixin::restartSocket(QString ip)
{
    if (m_socket) {
        SocketExtensions::destroySocket(m_socket);
        // Cleared by hand, because the socket is only deleted later and the QPointer would still
        // point to it until then.
        m_socket = nullptr;
        m_reader = nullptr;
    }
    co_return co_await initSocket(ip);
}

ExchangeReader *SocketMixin::reader()
{
    if (!m_reader && m_socket) {
        QPointer<QObject> guard(m_owner);
        // The reader lives as long as its socket, which can be longer than the channel uses it, so
        // the handler checks the owner before reading m_pushed.
        m_reader = new ExchangeReader(m_socket, [this, guard](const QString &line) {
            if (guard && m_pushed)
                m_pushed(line);
        });
    }
    return m_reader;
}

QCoro::Task<QString> SocketMixin::socketSender(QString line, bool longRet)
{
    QPointer<QObject> guard(m_owner);
    // A copy of its own keeps the queues alive if the channel goes away during the wait.
    const std::shared_ptr<ExchangeQueues> queues = m_queues;
    // Held until the coroutine ends, so reconnecting, writing and reading all fall within one
    // turn.
    const ExchangeQueues::Turn turn = co_await queues->turn(m_currentAddress);
    if (!guard)
        failDisposed();
    // An unfinished exchange with another address says nothing about this connection.
    if (m_lastExchangeAddress != m_currentAddress)
        m_exchangeInProgress = false;
    // Still set at the start of a turn, the flag means that the last exchange got no answer. A
    // late reply on the old socket could be taken for the answer to this request, so the
    // connection is replaced.
    if (m_exchangeInProgress && !m_currentAddress.isEmpty()) {
        co_await restartSocket(m_currentAddress);
        if (!guard)
            failDisposed();
    }
    m_lastExchangeAddress = m_currentAddress;
    // Without a connection nothing goes out, so nothing is left unfinished
    // that the next exchange would have to reconnect for.
    if (!m_socket)
        throw AppException(QStringLiteral("É necessário incializar o socket"));
    m_exchangeInProgress = true;
    QPointer<ExchangeReader> reader = this->reader();
    // The third comma-separated field is the target: "a,b,ZALL" is a whole-device request.
    const bool wholeDevice = line.section(u',', 2, 2) == QLatin1String("ZALL");
    reader->expect([line](const QString &received) { return QzCmdBuilder::answersRequest(line, received); },
                   wholeDevice);
    const auto pause = m_timeouts.longReplyPause;
    const auto limit = m_timeouts.read;
    std::exception_ptr failure;
    QString reply;
    try {
        SocketExtensions::writeLog(m_socket, line);
    } catch (...) {
        // Otherwise the reader would still be waiting and could keep a later line as an answer.
        // Write errors pass on unchanged, unlike read errors, which are wrapped below.
        reader->stopExpecting();
        throw;
    }
    try {
        // A reply of several lines has arrived whole before it is taken.
        if (longRet)
            co_await QCoro::sleepFor(pause);
        // The reader is a child of the socket and may have gone with it during the pause.
        if (!reader)
            throw AppException(QStringLiteral("Connection closed by the device"));
        reply = co_await reader->answer(limit, pause);
        qCDebug(lcSocket).noquote() << "[DBG] <<< " + loggedText(reply);
    } catch (...) {
        // Kept for later, so that the owner is checked before either outcome is handled.
        failure = std::current_exception();
    }
    if (!guard)
        failDisposed();
    if (failure) {
        // m_exchangeInProgress stays set on this path, which makes the next exchange reconnect.
        if (reader)
            reader->stopExpecting();
        throw AppException(QStringLiteral("Erro ao ler resposta"), failureText(failure));
    }
    m_exchangeInProgress = false;
    co_return reply;
}

void SocketMixin::mixinDispose()
{
    if (m_socket)
        SocketExtensions::destroySocket(m_socket);
    m_socket = nullptr;
    m_reader = nullptr;
    // A closed channel never reconnects on its own: the next exchange needs an
    // initSocket, for whichever device the owner is then about.
    m_currentAddress.clear();
    m_lastExchangeAddress.clear();
    m_exchangeInProgress = false;
}

} // namespace velanto
