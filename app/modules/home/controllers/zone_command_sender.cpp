#include "modules/home/controllers/zone_command_sender.h"

#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"
#include "modules/home/controllers/home_connections.h"

namespace velanto {

namespace {
constexpr int kBurstMs = 200;
} // namespace

ZoneCommandSender::ZoneCommandSender(HomeConnections &connections, QObject *owner, Failed failed)
    : m_connections(connections), m_owner(owner), m_failed(std::move(failed)), m_debouncer(kBurstMs, owner)
{
}

void ZoneCommandSender::send(const QString &line, const QString &mac, Undo undo, bool debounce)
{
    QPointer<QObject> owner = m_owner;
    auto step = [this, owner, line, mac, undo] {
        if (!owner)
            return;
        guarded("_debounceSendCommand", [&] {
            try {
                m_connections.send(line, {}, mac);
            } catch (...) {
                fail(line, mac, failureText(std::current_exception()), undo);
            }
        });
    };
    if (debounce)
        m_debouncer.call(step);
    else
        step();
}

void ZoneCommandSender::fail(const QString &line, const QString &mac, const QString &failure, Undo undo)
{
    startDetached(m_owner, failThenUndo(line, mac, failure, std::move(undo)), lcController(),
                  QStringLiteral("_commandFailed"));
}

QCoro::Task<void> ZoneCommandSender::failThenUndo(QString line, QString mac, QString failure, Undo undo)
{
    QPointer<QObject> owner = m_owner;
    try {
        QCoro::Task<void> failed = m_failed(line, mac, failure);
        co_await std::move(failed);
    } catch (...) {
        // A failed reconnection must not keep the local change alive: the
        // device never got the command.
        if (owner)
            qCCritical(lcController).noquote() << "Erro no comando [" + line + "] --> "
                                                      + failureText(std::current_exception());
    }
    if (owner && undo)
        undo();
}

} // namespace velanto
