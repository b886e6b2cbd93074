/*
 * Opens, restarts and closes the device connections of one owner and routes what arrives on them
 * to its handlers. open() and restart() are coroutines that end in listen(), which wires a
 * session's signals; closeAll() undoes this and may run while either of them is suspended. They
 * meet through m_open: an address missing from it after a wait means the connection was closed
 * meanwhile. After a wait the coroutines also test the owner first, since this object must not be
 * touched once the owner is gone.
 */
#include "modules/home/controllers/home_connections.h"

#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QScopeGuard>

namespace velanto {

HomeConnections::HomeConnections(QObject *owner, DeviceSessions *sessions, OnData onData, OnError onError,
                                 OnUnconfirmed onUnconfirmed)
    : m_owner(owner), m_sessions(sessions), m_onData(std::move(onData)), m_onError(std::move(onError)),
      m_onUnconfirmed(std::move(onUnconfirmed))
{
}

HomeConnections::~HomeConnections()
{
    closeAll();
}

QList<DeviceSession *> HomeConnections::sessions() const
{
    // An address whose session the store no longer has is skipped, so this list can be shorter
    // than m_open.
    QList<DeviceSession *> open;
    for (const QString &ip : m_open)
        if (DeviceSession *session = m_sessions ? m_sessions->find(ip) : nullptr)
            open.append(session);
    return open;
}

DeviceSession *HomeConnections::find(const QString &ip) const
{
    // The store may know a session this page does not hold, so m_open is asked first.
    return m_open.contains(ip) && m_sessions ? m_sessions->find(ip) : nullptr;
}

DeviceSession *HomeConnections::withMac(const QString &mac) const
{
    for (DeviceSession *session : sessions())
        if (session->macAddress().compare(mac, Qt::CaseInsensitive) == 0)
            return session;
    return nullptr;
}

QCoro::Task<void> HomeConnections::open(QList<DeviceModel> devices,
                                        std::function<void(const DeviceModel &)> unreachable)
{
    // A local copy lives in the coroutine's own frame and can still be tested when this object no
    // longer exists.
    QPointer<QObject> owner = m_owner;
    ++m_opening;
    // Counted down however the opening ends (the owner's death included: then
    // nothing is read any more).
    auto opened = qScopeGuard([this, owner] {
        if (owner)
            --m_opening;
    });
    QList<DeviceSession *> opening;
    for (const DeviceModel &device : devices) {
        const QString ip = device.ip();
        bool failed = false;
        try {
            if (m_connecting.contains(ip))
                continue; // another opening is making this connection
            DeviceSession *existing = find(ip);
            if (existing && existing->isListening()) {
                qCDebug(lcController).noquote() << "[DBG] Ignoring open socket to [" + escapedControls(ip) + "]";
                continue;
            }
            if (!existing) {
                QPointer<DeviceSession> session = m_sessions->session(ip, device.macAddress());
                // The address is held although find() gave no session; adding it again would list
                // it twice.
                if (m_open.contains(ip))
                    continue;
                // Held from now on, so that a second opening meanwhile leaves it alone.
                m_open.append(ip);
                m_connecting.insert(ip);
                std::exception_ptr failure;
                try {
                    // The failure is kept rather than handled in the catch, so that the checks and
                    // the clean-up below run the same way on success and failure.
                    co_await session->open();
                } catch (...) {
                    failure = std::current_exception();
                }
                if (!owner || !session)
                    co_return;
                m_connecting.remove(ip);
                if (failure) {
                    // Given up before rethrowing, so a later opening can try this address again.
                    // The outer catch then reports the device as unreachable.
                    m_open.removeAll(ip);
                    std::rethrow_exception(failure);
                }
                if (!m_open.contains(ip)) {
                    // Closed while we waited (page covered, project changed).
                    session->close();
                    continue;
                }
                qCDebug(lcController).noquote() << "[DBG] Socket open on address [" + escapedControls(ip) + "]";
                opening.append(session);
            } else {
                // Held but silent: the session is reconnected in place and keeps its position in
                // m_open.
                co_await restart(ip);
            }
        } catch (...) {
            failed = true;
        }
        if (!owner)
            co_return;
        if (failed) {
            qCDebug(lcController).noquote() << "[DBG] Error to open socket on [" + escapedControls(ip) + "]";
            if (unreachable)
                unreachable(device);
        }
    }
    // Sessions that already listen are left alone by listen(), so going over the whole list is
    // harmless.
    for (DeviceSession *session : sessions())
        listen(session);
}

QCoro::Task<void> HomeConnections::restart(QString ip, std::function<void()> onListenError)
{
    QPointer<QObject> owner = m_owner;
    qCDebug(lcController).noquote() << "[DBG] Socket restart [" + escapedControls(ip) + "]";
    QPointer<DeviceSession> session = find(ip);
    if (!session)
        throw AppException(QStringLiteral("Conexão não encontrada"));
    // Counted from before the pause, so hasUnanswered() stays true through the wait as well as the
    // connect.
    ++m_restarting;
    auto restarted = qScopeGuard([this, owner] {
        if (owner)
            --m_restarting;
    });
    // A device that drops every connection is not asked again at once, over
    // and over: restarts close together wait longer and longer.
    Backoff &backoff = m_backoff[ip];
    const bool recent = backoff.last.isValid() && backoff.last.elapsed() < kBackoffWindow.count();
    // Restarts that keep falling within 5000 ms of the last one wait 0, 500, 1000, 2000, 4000 and
    // then 8000 ms each time. One that comes later starts again from 0.
    backoff.pause = recent ? std::min(kLongestPause, std::max(kFirstPause, backoff.pause * 2))
                           : std::chrono::milliseconds(0);
    if (backoff.pause.count() > 0) {
        qCDebug(lcController).noquote() << "[DBG] Socket restart waits " + QString::number(backoff.pause.count())
                                               + " ms [" + escapedControls(ip) + "]";
        co_await QCoro::sleepFor(backoff.pause);
        if (!owner || !session)
            co_return;
        if (!find(ip))
            throw AppException(QStringLiteral("Conexão não encontrada"));
    }
    // The clock starts after the pause, so the pause does not use up the window: counted from
    // before it, an 8000 ms wait would already exceed the 5000 ms. The entry is looked up again
    // because a reference into the hash may not survive insertions made during the wait.
    m_backoff[ip].last.start();
    co_await session->open();
    if (!owner || !session)
        co_return;
    if (!find(ip)) {
        // The connections were closed while we reconnected (page covered,
        // project changed): nothing to restore.
        session->close();
        throw AppException(QStringLiteral("Conexão não encontrada"));
    }
    listen(session, std::move(onListenError));
}

void HomeConnections::closeAll()
{
    // Taken out first: an owner may react to a closing socket by touching the list.
    const QList<DeviceSession *> open = sessions();
    // Clearing both together keeps size() right and tells a suspended open() or restart() that its
    // connection is no longer wanted.
    m_open.clear();
    m_connecting.clear();
    // Disconnected before the sockets close, so the closing itself does not reach the handlers.
    for (auto it = m_wiring.cbegin(); it != m_wiring.cend(); ++it)
        for (const QMetaObject::Connection &connection : it.value())
            QObject::disconnect(connection);
    m_wiring.clear();
    for (DeviceSession *session : open)
        session->close();
}

void HomeConnections::send(const QString &line, const QString &ip, const QString &mac)
{
    if (ip.isEmpty() && mac.isEmpty())
        throw AppException(QStringLiteral("É necessário informar o IP ou o MAC Address"));
    // The address wins when both are given; the MAC is used only when the address is empty.
    DeviceSession *session = ip.isEmpty() ? withMac(mac) : find(ip);
    if (!session && ip.isEmpty())
        throw AppException(QStringLiteral("MacAddress não encontrado"));
    if (!session)
        throw AppException(QStringLiteral("Enviar comando [") + ip + QStringLiteral("][") + line
                           + QStringLiteral("] -> Exception: Conexão não encontrada"));
    session->send(line);
}

bool HomeConnections::isReady(const QString &mac) const
{
    const DeviceSession *session = withMac(mac);
    return session && session->isListening();
}

bool HomeConnections::hasUnanswered() const
{
    // A restart counts as unanswered even when no session has a command waiting.
    if (m_restarting > 0)
        return true;
    for (const DeviceSession *session : sessions())
        if (session->pending().waiting() > 0)
            return true;
    return false;
}

QCoro::Task<bool> HomeConnections::whenReady(QString mac, std::chrono::milliseconds bound)
{
    QPointer<QObject> owner = m_owner;
    QElapsedTimer clock;
    clock.start();
    // Polled: an opening is a short, rare moment, and a look every few
    // milliseconds costs nothing next to a connect.
    while (owner && !isReady(mac) && isOpening() && clock.elapsed() < bound.count()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return owner && isReady(mac);
}

void HomeConnections::listen(DeviceSession *session, std::function<void()> onListenError)
{
    if (session->isListening())
        return;
    const QString ip = session->address();
    QList<QMetaObject::Connection> &wiring = m_wiring[ip];
    // A restart listens again on the same session; without dropping the old handlers each text
    // would be delivered twice.
    for (const QMetaObject::Connection &connection : std::as_const(wiring))
        QObject::disconnect(connection);
    wiring.clear();
    // As the context of the connections, the owner takes them with it when it is destroyed. The
    // handlers are captured by copy and do not use this object.
    QObject *context = m_owner;
    if (!context)
        return;
    // Refused lines and failed connections both come here: first the general handler, then the
    // callback of this particular listening. Unconfirmed commands go to their own handler and do
    // not call it.
    const OnError onError = [handler = m_onError, onListenError](const QString &message, const QString &from) {
        if (handler)
            handler(message, from);
        if (onListenError)
            onListenError();
    };
    wiring << QObject::connect(session, &DeviceSession::received, context, [handler = m_onData](const QString &text) {
        if (handler)
            handler(text);
    });
    wiring << QObject::connect(session, &DeviceSession::refused, context,
                               [onError, ip](const QString &line) { onError(line, ip); });
    wiring << QObject::connect(session, &DeviceSession::failed, context,
                               [onError, ip](const QString &message) { onError(message, ip); });
    wiring << QObject::connect(session, &DeviceSession::unconfirmed, context,
                               [handler = m_onUnconfirmed, ip](const UnconfirmedCommand &command) {
                                   if (handler)
                                       handler(command, ip);
                               });
    // Started last, with the handlers already in place for the first text.
    session->listen();
}

} // namespace velanto
