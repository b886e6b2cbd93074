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

} // namespace velanto
