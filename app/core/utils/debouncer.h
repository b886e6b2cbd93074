#pragma once

#include <QObject>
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

} // namespace velanto
