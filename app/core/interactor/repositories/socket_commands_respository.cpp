/*
 * Watches commands sent to devices and reports those left without a reply in time. addCommand
 * starts a timer and counts the command under a key of address and wire text; addResponse lowers
 * that count and, at zero, marks the key as answered. The timer normally keeps running after a
 * reply, and _onTimeout decides from the mark and the count whether to stay silent or publish a
 * report in m_errorSignal, which m_resetTimer later empties. timedOut turns such a report back
 * into its address and word.
 */
#include "core/interactor/repositories/socket_commands_respository.h"

#include <algorithm>

namespace velanto {

namespace {

// Whole seconds as the plain number ("2"), anything else with its fraction.
QString secondsText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return QString::number(duration.count() / 1000);
    // Dividing by a double keeps the fraction: 1500 ms gives "1.5", while 2000 ms took the branch
    // above and gave "2".
    return QString::number(duration.count() / 1000.0);
}

} // namespace

SocketCommandsRespository::SocketCommandsRespository(CommandTimeouts timeouts, QObject *parent)
    : QObject(parent), m_timeouts(timeouts)
{
    m_resetTimer.setSingleShot(true);
    m_resetTimer.setInterval(m_timeouts.reportReset);
    connect(&m_resetTimer, &QTimer::timeout, this, [this] { m_errorSignal.setValue(QString()); });
}

SocketCommandsRespository::~SocketCommandsRespository() = default;

QString SocketCommandsRespository::_toKey(const QString &macAddress, OrvanaCommands command)
{
    return macAddress + u'_' + OrvanaCommandsExt::wireText(OrvanaCommandsExt::asSet(command));
}

void SocketCommandsRespository::addCommand(const QString &macAddress, OrvanaCommands command)
{
    const QString key = _toKey(macAddress, command);
    const auto waited = command == OrvanaCommands::qzBalGet ? m_timeouts.balanceQuery : m_timeouts.command;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a time-out is never reported early.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(waited);
    connect(timer, &QTimer::timeout, this, [this, key, waited] { _onTimeout(key, waited); });
    timer->start();
    // Only a reply that comes after the command answers it: a change the
    // device announced earlier must not count, or a command the device never
    // answers would go unreported.
    m_answered.removeAll(key);
    // Repeats of a command share one key and one timer but are counted apart: sent twice, it needs
    // two replies, and _build replaces the first timer so that the wait starts again.
    ++m_outstanding[key];
    _build({macAddress, command, timer});
}

void SocketCommandsRespository::addResponse(const QString &macAddress, OrvanaCommands command)
{
    const QString key = _toKey(macAddress, command);
    const auto outstanding = m_outstanding.find(key);
    // With two sent, the first reply lowers the count to 1 and stops here; the second brings it to
    // 0 and marks the key as answered.
    if (outstanding != m_outstanding.end() && --*outstanding > 0)
        return;
    if (outstanding != m_outstanding.end())
        m_outstanding.erase(outstanding);
    // A further reply for a key already marked clears the mark and stops the timer early, as
    // nothing is left to wait for.
    if (m_answered.contains(key)) {
        m_answered.removeAll(key);
        _delete(key);
    } else {
        m_answered.append(key);
    }
}

bool SocketCommandsRespository::hasUnanswered() const
{
    for (auto it = m_outstanding.cbegin(); it != m_outstanding.cend(); ++it)
        if (it.value() > 0 && m_timers.contains(it.key()))
            return true;
    return false;
}

void SocketCommandsRespository::_onTimeout(const QString &key, std::chrono::milliseconds waited)
{
    // Copied before _delete erases the entry, since the report below still needs its address and
    // command.
    const CommandTimerCallback callback = m_timers.value(key);
    _delete(key);
    // Takes the count out, so the next command under this key starts from 1 again; a missing key
    // yields 0, which is the fully answered case.
    const int unanswered = m_outstanding.take(key);
    if (m_answered.contains(key) && unanswered == 0) {
        m_answered.removeAll(key);
        return;
    }
    m_answered.removeAll(key);
    m_errorSignal.setValue(QStringLiteral("Cmd Timeout ") + secondsText(waited) + QStringLiteral(" - [")
                           + callback.macAddress + QStringLiteral("][")
                           + OrvanaCommandsExt::wireText(callback.command) + u']');
    // A report that follows closely keeps its full 500 ms rather than being
    // cleared by the reset of the one before.
    m_resetTimer.start();
}

std::optional<TimedOutCommand> SocketCommandsRespository::timedOut(const QString &report)
{
    // "Cmd Timeout <seconds> - [<mac>][<word>]", as _onTimeout writes it.
    if (!report.startsWith(QLatin1String("Cmd Timeout ")) || !report.endsWith(u']'))
        return std::nullopt;
    const qsizetype wordStart = report.lastIndexOf(u'[');
    if (wordStart < 1 || report.at(wordStart - 1) != u']')
        return std::nullopt;
    const qsizetype macStart = report.lastIndexOf(u'[', wordStart - 2);
    if (macStart < 0)
        return std::nullopt;
    // For "Cmd Timeout 2 - [AB][get]", macStart is 16 and wordStart 20: the address is 2
    // characters from 17, the word 3 characters from 21.
    TimedOutCommand command{report.mid(macStart + 1, wordStart - 2 - macStart),
                            report.mid(wordStart + 1, report.size() - wordStart - 2)};
    const bool wordOk = !command.word.isEmpty() && std::all_of(command.word.begin(), command.word.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || c == u'_';
    });
    if (!wordOk || command.macAddress.contains(u']'))
        return std::nullopt;
    return command;
}

QString SocketCommandsRespository::_build(const CommandTimerCallback &callback)
{
    const QString key = _toKey(callback.macAddress, callback.command);
    // Without this the insert would overwrite the entry while its old timer kept running and fired
    // for the same key.
    _delete(key);
    m_timers.insert(key, callback);
    return key;
}

void SocketCommandsRespository::_delete(const QString &key)
{
    const auto it = m_timers.find(key);
    if (it == m_timers.end())
        return;
    if (QTimer *timer = it->timer) {
        timer->stop();
        // Deletion is deferred because _onTimeout comes through here while this timer is still
        // emitting its timeout signal.
        timer->deleteLater();
    }
    m_timers.erase(it);
}

void SocketCommandsRespository::shutdown()
{
    // The loop goes over a copy of the keys, as _delete erases from m_timers.
    const QStringList keys = m_timers.keys();
    for (const QString &key : keys)
        _delete(key);
    m_resetTimer.stop();
    disconnect(this, &SocketCommandsRespository::errorSignalChanged, nullptr, nullptr);
}

} // namespace velanto
