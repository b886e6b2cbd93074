#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

#include "core/enums/orvana_commands.h"

namespace velanto {

// How long a listening connection waits for the reply to a command.
struct CommandTimeouts {
    std::chrono::milliseconds command{2000};
    // The balance query of a whole device is answered slowly.
    std::chrono::milliseconds balanceQuery{4000};
    // A report is cleared again so that the same report later is a change.
    std::chrono::milliseconds reportReset{500};
};

// One timed command.
struct CommandTimerCallback {
    QString macAddress;
    OrvanaCommands command = OrvanaCommands::qzParShow;
    QPointer<QTimer> timer;
};

// What a time-out report names: the device's MAC and the command word as it
// was sent.
struct TimedOutCommand {
    QString macAddress;
    QString word;
};

// The pending commands of one listening connection. Replies are matched by
// device and the set form of the command word only (no zone), and time-outs
// are reported as text through `errorSignal`.
class SocketCommandsRespository : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString errorSignal READ errorSignal NOTIFY errorSignalChanged BINDABLE bindableErrorSignal)
public:
    explicit SocketCommandsRespository(CommandTimeouts timeouts = {}, QObject *parent = nullptr);
    ~SocketCommandsRespository() override;

    QString errorSignal() const { return m_errorSignal.value(); }
    QBindable<QString> bindableErrorSignal() { return QBindable<QString>(&m_errorSignal); }

    void addCommand(const QString &macAddress, OrvanaCommands command);
    void addResponse(const QString &macAddress, OrvanaCommands command);

    static QString _toKey(const QString &macAddress, OrvanaCommands command);
    // The device and word of a report made by `errorSignal` on a time-out;
    // nothing for any other text.
    static std::optional<TimedOutCommand> timedOut(const QString &report);

    const CommandTimeouts &timeouts() const { return m_timeouts; }
    QStringList pendingKeys() const { return m_timers.keys(); }
    const QStringList &answeredKeys() const { return m_answered; }
    // Whether a command still waits for a reply of its own.
    bool hasUnanswered() const;

    // Stops every timer and forgets every listener: the connection is gone and
    // its reports would reach nobody.
    void shutdown();

signals:
    void errorSignalChanged();

private:
    QString _build(const CommandTimerCallback &callback);
    void _delete(const QString &key);
    void _onTimeout(const QString &key, std::chrono::milliseconds waited);

    Q_OBJECT_BINDABLE_PROPERTY(SocketCommandsRespository, QString, m_errorSignal,
                               &SocketCommandsRespository::errorSignalChanged)
    CommandTimeouts m_timeouts;
    QHash<QString, CommandTimerCallback> m_timers;
    QStringList m_answered;
    // Per key, commands sent and not yet answered: a query and a setting share
    // a key, and the query's reply must not count for the setting sent after it.
    QHash<QString, int> m_outstanding;
    QTimer m_resetTimer;
};

} // namespace velanto
