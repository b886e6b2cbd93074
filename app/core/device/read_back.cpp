/*
 * Decides when an unconfirmed device is read again. Each device has one entry, keyed by lower-case
 * MAC, which lives from the first unconfirmed setting until the device answers, loses its
 * connection or has used up its reads.
 */
#include "core/device/read_back.h"

#include "core/utils/log.h"
#include "core/utils/app_exception.h"

#include <QTimer>

namespace velanto {

ReadBackSchedule::ReadBackSchedule(QObject *owner, Connected connected, Read read)
    : m_owner(owner), m_connected(std::move(connected)), m_read(std::move(read))
{
}

void ReadBackSchedule::schedule(const QString &anyCase, bool retry)
{
    const QString mac = anyCase.toLower();
    // A setting needs the device to be absent and a retry needs it present, so another unconfirmed
    // setting does not restart a running count.
    if (retry != m_devices.contains(mac))
        return;
    State &state = m_devices[mac];
    if (state.scheduled)
        return;
    const std::optional<std::chrono::milliseconds> pause =
        retry ? ReadBack::pauseAfter(++state.reads) : std::chrono::milliseconds(0);
    if (!pause) {
        qCWarning(lcController).noquote() << "[DBG] Device state still unconfirmed [" + escapedControls(mac) + "]";
        m_devices.remove(mac);
        return;
    }
    state.scheduled = true;
    // The schedule lives inside its owner: the timer ends with the owner.
    QTimer::singleShot(*pause, m_owner.data(), [this, mac] {
        // Looked up afresh, because answered() may have removed the entry during the pause.
        const auto it = m_devices.find(mac);
        if (it == m_devices.end())
            return;
        // Cleared before the read, or the retry that follows an unanswered read would be turned
        // away.
        it->scheduled = false;
        if (!m_connected(mac)) {
            m_devices.erase(it);
            return;
        }
        try {
            m_read(mac);
        } catch (...) {
            qCDebug(lcController).noquote() << "[DBG] read back [" + escapedControls(mac) + "] --> "
                                                   + loggedFailure(std::current_exception());
        }
    });
}

} // namespace velanto
