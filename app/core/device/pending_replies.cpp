/*
 * Keeps the commands written to one device that still wait for an answer, and pairs each incoming
 * line with the command it settles. A sent line is parsed and queued oldest first with its own
 * timer; after that a matching line, a refusal or the timer takes it out again through finish().
 * Refusals and time-outs are announced with unconfirmed, while entries pushed out by the size
 * limit or dropped by clear() are not. Words are compared in their set form throughout, and m_open
 * remembers, per word, a multi-line answer whose command has already left the queue.
 */
#include "core/device/pending_replies.h"

#include "core/utils/log.h"

namespace velanto {

namespace {

// Whole seconds as the plain number ("2"), anything else with its fraction.
QString secondsText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return QString::number(duration.count() / 1000);
    // Dividing by 1000.0 keeps the fraction: 2500 ms gives "2.5", where whole-number division
    // would give 2.
    return QString::number(duration.count() / 1000.0);
}

// Gives a query and its setting one key: qz_vol_get and qz_vol_set both become qzVolSet.
OrvanaCommands setForm(OrvanaCommands word) { return OrvanaCommandsExt::asSet(word); }

} // namespace

QString UnconfirmedCommand::text() const
{
    const QString names = QStringLiteral(" - [") + macAddress + QStringLiteral("][")
                          + OrvanaCommandsExt::wireText(word) + u']';
    if (reason == Reason::TimedOut)
        return QStringLiteral("Cmd Timeout ") + secondsText(waited) + names;
    return QStringLiteral("Cmd Refused") + names + u' ' + refusal;
}

PendingReplies::PendingReplies(QString macAddress, CommandTimeouts timeouts, QObject *parent)
    : QObject(parent), m_macAddress(std::move(macAddress)), m_timeouts(timeouts)
{
}

PendingReplies::~PendingReplies() = default;

void PendingReplies::sent(const QString &line)
{
    // A line that does not parse as a request gets no entry and no timer, so it can never be
    // reported as unconfirmed.
    const std::optional<DeviceChange> request = DeviceLines::request(line);
    if (!request)
        return;
    if (qsizetype(m_pending.size()) >= kMaxPending) {
        qCWarning(lcSocket).noquote() << "[SOCKET] too many unanswered commands [" + escapedControls(m_macAddress)
                                             + "]";
        // Drops the oldest entry before the new one is added, so the list never exceeds
        // kMaxPending. finish() emits nothing, so the log line is the only trace.
        finish(m_pending.begin());
    }
    const auto waited = request->word == OrvanaCommands::qzBalGet ? m_timeouts.balanceQuery : m_timeouts.command;
    Pending pending{++m_nextId, request->word, request->target, new QTimer(this)};
    pending.timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a time-out is never reported early.
    pending.timer->setTimerType(Qt::PreciseTimer);
    // The timer's handler carries the id and not an iterator, because adding to or erasing from a
    // deque invalidates its iterators.
    const quint64 id = pending.id;
    connect(pending.timer, &QTimer::timeout, this, [this, id, waited] { expire(id, waited); });
    pending.timer->start(waited);
    m_pending.push_back(pending);
}

std::deque<PendingReplies::Pending>::iterator PendingReplies::find(OrvanaCommands word, const QString &target,
                                                                   bool exact)
{
    // Runs from the oldest entry, so of two equal commands the one sent first is settled first.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (setForm(it->word) != word)
            continue;
        if (exact ? it->target.compare(target, Qt::CaseInsensitive) == 0 : DeviceLines::answers(it->target, target))
            return it;
    }
    return m_pending.end();
}

// Tries the narrowest claim first: an equal target, then an answer already under way, then a wider
// request. Say a whole-device query waits and lines for zones A, B and A again arrive. The first A
// settles the query and opens an answer with A seen, B is added to it, and the second A finds
// nothing left and returns false.
bool PendingReplies::received(const DeviceChange &line)
{
    const OrvanaCommands word = setForm(line.word);
    if (line.refusal) {
        // A refusal may name no target, or only the zone of a band setting.
        m_open.remove(int(word));
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (setForm(it->word) != word)
                continue;
            // Tested in both directions, since the refusal may name something wider or narrower
            // than the command did. With no target at all, the oldest command of that word is
            // taken.
            if (!line.target.isEmpty() && !DeviceLines::answers(line.target, it->target)
                && !DeviceLines::answers(it->target, line.target))
                continue;
            // Copied out before finish() erases the entry it reads from.
            UnconfirmedCommand refused{UnconfirmedCommand::Reason::Refused, m_macAddress, it->word, it->target,
                                       std::chrono::milliseconds(0), line.value};
            // The entry is gone before the signal goes out, so a slot that calls sent() or clear()
            // meets a consistent list and no iterator is used afterwards.
            finish(it);
            emit unconfirmed(refused);
            return true;
        }
        return false;
    }
    auto it = find(word, line.target, true);
    if (it != m_pending.end()) {
        finish(it);
        return true;
    }
    // The command itself is already finished here. A target seen before is not credited again and
    // falls through to the wider search.
    const auto open = m_open.find(int(word));
    if (open != m_open.end() && DeviceLines::answers(open->target, line.target)
        && !open->seen.contains(line.target, Qt::CaseInsensitive)) {
        open->seen.append(line.target);
        return true;
    }
    it = find(word, line.target, false);
    if (it == m_pending.end())
        return false;
    // Must come before finish(), which invalidates `it`. There is one open answer per word, so
    // this replaces an earlier one.
    m_open.insert(int(word), OpenAnswer{it->target, {line.target}});
    finish(it);
    return true;
}

int PendingReplies::waiting(OrvanaCommands word, const QString &target) const
{
    int count = 0;
    // Both sides use the set form, so a query and a setting of the same target are counted
    // together. Targets must be equal apart from case: a whole-device request does not count for a
    // single zone.
    for (const Pending &pending : m_pending)
        if (setForm(pending.word) == setForm(word) && pending.target.compare(target, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

void PendingReplies::finish(std::deque<Pending>::iterator it)
{
    if (it->timer) {
        it->timer->stop();
        // expire() runs inside this timer's own timeout signal, so the timer may only be deleted
        // later.
        it->timer->deleteLater();
    }
    m_pending.erase(it);
}

void PendingReplies::expire(quint64 id, std::chrono::milliseconds waited)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->id != id)
            continue;
        UnconfirmedCommand timedOut{UnconfirmedCommand::Reason::TimedOut, m_macAddress, it->word, it->target, waited,
                                    {}};
        // Later lines of this word are no longer credited to an earlier multi-line answer.
        m_open.remove(int(setForm(it->word)));
        finish(it);
        emit unconfirmed(timedOut);
        return;
    }
}

void PendingReplies::clear()
{
    while (!m_pending.empty())
        finish(m_pending.begin());
    // Otherwise lines from the next connection could be credited to a request made on the old one.
    m_open.clear();
}

} // namespace velanto
