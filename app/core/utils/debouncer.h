#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace velanto {

// Of a burst of calls closer together than the delay, only the last one's action
// runs, one delay after that last call.
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(int delayMs = 200, QObject *parent = nullptr);

    void call(std::function<void()> action);
    // Drops the pending action; true when there was one.
    bool cancel();
    bool isPending() const { return m_timer.isActive(); }
    int delay() const { return m_timer.interval(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

// A burst per key: calls for different keys (two inputs, two zones, volume
// and balance) never replace each other, so each key's last action runs.
class KeyedDebouncer : public QObject {
    Q_OBJECT
public:
    explicit KeyedDebouncer(int delayMs = 200, QObject *parent = nullptr) : QObject(parent), m_delay(delayMs) {}

    // True when this call starts a new burst for `key`.
    bool call(const QString &key, std::function<void()> action);
    bool isPending(const QString &key) const;
    // Drops every pending action; the keys that had one.
    QStringList cancelAll();

private:
    int m_delay;
    QHash<QString, Debouncer *> m_debouncers;
};

} // namespace velanto
