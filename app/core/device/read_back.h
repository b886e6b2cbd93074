#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace velanto {

// When to ask a device again what a setting it did not confirm has done. A
// refused or unanswered setting may still have been carried out, so its value
// is read back from the device; while the device stays silent it is asked a
// few more times, further and further apart, and then left alone (the failure
// was reported): 0.5 s, 1 s, 2 s, 4 s and 8 s after the reads that went
// unanswered.
struct ReadBack {
    static constexpr int kReads = 5;
    static constexpr std::chrono::milliseconds kFirstPause{500};

    // The pause before the next read after `unanswered` reads went without an
    // answer; nothing once the device has been asked enough.
    static constexpr std::optional<std::chrono::milliseconds> pauseAfter(int unanswered)
    {
        if (unanswered < 0 || unanswered >= kReads)
            return std::nullopt;
        return kFirstPause * (1 << unanswered);
    }
};

// The devices being read back, by MAC address (any case), each with its own
// pauses. A setting that went unconfirmed starts a read at once; a read of the
// device that goes unanswered brings the next one after the pause above,
// until the device answers a whole read or has been asked enough.
class ReadBackSchedule {
public:
    // `read` asks the device for its state again (a throw is logged);
    // `connected` tells whether the device can be asked now: without its
    // connection the next opening reads it anyway, and it is left alone.
    using Read = std::function<void(const QString &mac)>;
    using Connected = std::function<bool(const QString &mac)>;

    ReadBackSchedule(QObject *owner, Connected connected, Read read);

    // A setting of the device went unconfirmed.
    void settingUnconfirmed(const QString &mac) { schedule(mac, false); }
    // A query went unanswered: counts only while the device is being read
    // back, or a device that never answers one would be asked for ever.
    void queryUnanswered(const QString &mac) { schedule(mac, true); }
    // The device answered the last line of a whole read.
    void answered(const QString &mac) { m_devices.remove(mac.toLower()); }

    bool contains(const QString &mac) const { return m_devices.contains(mac.toLower()); }
    bool isEmpty() const { return m_devices.isEmpty(); }

private:
    void schedule(const QString &mac, bool retry);

    struct State {
        int reads = 0;
        bool scheduled = false;
    };
    QPointer<QObject> m_owner;
    Connected m_connected;
    Read m_read;
    QHash<QString, State> m_devices;
};

} // namespace velanto
