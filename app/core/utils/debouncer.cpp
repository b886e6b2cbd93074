#include "core/utils/debouncer.h"

namespace velanto {

Debouncer::Debouncer(int delayMs, QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the delay is a promise to the device.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        auto action = std::move(m_action);
        m_action = nullptr;
        if (action)
            action();
    });
}

void Debouncer::call(std::function<void()> action)
{
    // Restarting the timer cancels the pending action: it is replaced before it can run.
    m_action = std::move(action);
    m_timer.start();
}

bool Debouncer::cancel()
{
    const bool pending = m_timer.isActive();
    m_timer.stop();
    m_action = nullptr;
    return pending;
}

bool KeyedDebouncer::call(const QString &key, std::function<void()> action)
{
    Debouncer *&debouncer = m_debouncers[key];
    if (!debouncer)
        debouncer = new Debouncer(m_delay, this);
    const bool starts = !debouncer->isPending();
    debouncer->call(std::move(action));
    return starts;
}

bool KeyedDebouncer::isPending(const QString &key) const
{
    const Debouncer *debouncer = m_debouncers.value(key);
    return debouncer && debouncer->isPending();
}

QStringList KeyedDebouncer::cancelAll()
{
    QStringList cancelled;
    for (auto it = m_debouncers.cbegin(); it != m_debouncers.cend(); ++it)
        if (it.value()->cancel())
            cancelled.append(it.key());
    return cancelled;
}

} // namespace velanto
