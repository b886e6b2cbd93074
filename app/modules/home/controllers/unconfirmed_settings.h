#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velanto {

// The settings this page sent that their device has not confirmed yet, per
// device, command word and target (zone). For each, the way back to the value
// the device last confirmed: the restore of the first such send, since later
// sends of the same setting start from values the device never confirmed
// either. A setting whose command timed out is pending: the screens say so
// until the device answers or is found silent.
//
// Bounded by what can be sent: one entry per device, word and target.
class UnconfirmedSettings {
public:
    using Restore = std::function<void()>;

    // `line` was sent; `restore` puts back what it changed.
    void sent(const QString &line, Restore restore);
    // The device reported `word` for `target`: whatever it says now holds.
    void confirmed(const QString &mac, const QString &word, const QString &target);
    // The command `word` for `target` went unanswered; true when it was one
    // of ours (it is pending from now on).
    bool timedOut(const QString &mac, const QString &word, const QString &target);
    // Every entry of the device dropped (it answered a whole read); true when
    // a pending one was among them.
    bool forget(const QString &mac);
    // Every entry of the device dropped, with the restores of all of them.
    QList<Restore> takeAll(const QString &mac);

    // "mac|target" (MAC in lower case) of each pending setting.
    QStringList pendingZones() const;
    bool hasPending() const;

    // The key the screens ask with for a zone.
    static QString zoneKey(const QString &mac, const QString &zoneId) { return mac.toLower() + u'|' + zoneId; }

private:
    struct Entry {
        Restore restore;
        bool pending = false;
    };
    static QString key(const QString &mac, const QString &word, const QString &target)
    {
        return mac.toLower() + u'|' + word + u'|' + target;
    }
    QHash<QString, Entry> m_entries;
};

} // namespace velanto
