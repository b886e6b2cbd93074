#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>

#include "core/device/device_change.h"

namespace velanto {

// How long a device has to answer a command sent without waiting.
struct CommandTimeouts {
    std::chrono::milliseconds command{2000};
    // The balance query of a whole device is answered slowly.
    std::chrono::milliseconds balanceQuery{4000};
};

// A command that the device did not confirm: it answered with a refusal, or
// not at all in time. Either way it may still have been carried out.
struct UnconfirmedCommand {
    enum class Reason { TimedOut, Refused };
    Reason reason = Reason::TimedOut;
    QString macAddress;
    // As sent ("qz_vol_get"), not its set form.
    OrvanaCommands word = OrvanaCommands::qzParShow;
    QString target;
    std::chrono::milliseconds waited{0};
    // The device's own line, for a refusal.
    QString refusal;

    bool isQuery() const { return OrvanaCommandsExt::asSet(word) != word; }
    // "Cmd Timeout 2 - [mac][qz_vol_get]" or "Cmd Refused - [mac][word] <line>",
    // for the log.
    QString text() const;
};

// The commands sent to one device that still wait for their reply. A reply
// answers a command of the same word (in its set form) about the same target:
// the two lines of an equaliser lock pair, or two zones' volumes, are two
// answers even when they arrive in one read. A request about a whole device
// or a whole zone is answered by one line per zone (or band); those lines
// count once, whether they come in one read or several. A line that answers
// nothing is a change made elsewhere and counts for nothing.
class PendingReplies : public QObject {
    Q_OBJECT
public:
    // Far above what a device takes in flight; a device that never answers
    // must not grow the list without bound.
    static constexpr qsizetype kMaxPending = 1024;

    explicit PendingReplies(QString macAddress, CommandTimeouts timeouts = {}, QObject *parent = nullptr);
    ~PendingReplies() override;

    // A request line has been written; its timer starts now.
    void sent(const QString &line);
    // A line the device sent. True when it answered a command of ours.
    bool received(const DeviceChange &line);

    // Commands still waiting for their answer, of one word and target, or of all.
    int waiting(OrvanaCommands word, const QString &target) const;
    qsizetype waiting() const { return qsizetype(m_pending.size()); }
    // Forgets every command without reporting it: the connection is gone.
    void clear();

signals:
    void unconfirmed(const velanto::UnconfirmedCommand &command);

private:
    struct Pending {
        quint64 id = 0;
        OrvanaCommands word = OrvanaCommands::qzParShow;
        QString target;
        QTimer *timer = nullptr;
    };
    // A multi-line answer under way: the lines of the targets it has not
    // yet named belong to it.
    struct OpenAnswer {
        QString target;
        QStringList seen;
    };
    std::deque<Pending>::iterator find(OrvanaCommands setForm, const QString &target, bool exact);
    void finish(std::deque<Pending>::iterator it);
    void expire(quint64 id, std::chrono::milliseconds waited);

    QString m_macAddress;
    CommandTimeouts m_timeouts;
    std::deque<Pending> m_pending;
    QHash<int, OpenAnswer> m_open; // by set-form word
    quint64 m_nextId = 0;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::UnconfirmedCommand)
