/*
 * Tracks sent settings until their device confirms them, keeping a way back for each. An entry
 * starts in sent, may turn pending in timedOut, and goes away through confirmed, forget or
 * takeAll. All of them meet on the same key, whose MAC is in lower case.
 */
#include "modules/home/controllers/unconfirmed_settings.h"

namespace velanto {

void UnconfirmedSettings::sent(const QString &line, Restore restore)
{
    const QStringList fields = line.split(u',');
    if (fields.size() < 3)
        return;
    const QString k = key(fields.at(1), fields.at(0), fields.at(2));
    // If a value goes from 10 to 20 and then to 30 unconfirmed, the kept restore still leads back
    // to 10.
    if (!m_entries.contains(k))
        m_entries.insert(k, {std::move(restore), false});
}

void UnconfirmedSettings::confirmed(const QString &mac, const QString &word, const QString &target)
{
    m_entries.remove(key(mac, word, target));
}

bool UnconfirmedSettings::timedOut(const QString &mac, const QString &word, const QString &target)
{
    const auto it = m_entries.find(key(mac, word, target));
    // A repeated time-out of a pending entry also returns false, so only the first one reports a
    // change.
    if (it == m_entries.end() || it->pending)
        return false;
    it->pending = true;
    return true;
}

bool UnconfirmedSettings::forget(const QString &mac)
{
    const QString prefix = mac.toLower() + u'|';
    bool pending = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().startsWith(prefix)) {
            pending = pending || it->pending;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return pending;
}

// Hands the restores over without running them, in the hash's order, which is not the order of
// sending.
QList<UnconfirmedSettings::Restore> UnconfirmedSettings::takeAll(const QString &mac)
{
    const QString prefix = mac.toLower() + u'|';
    QList<Restore> restores;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().startsWith(prefix)) {
            restores.append(it->restore);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return restores;
}

QStringList UnconfirmedSettings::pendingZones() const
{
    QStringList zones;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it->pending) {
            // The key splits into MAC, word and target; dropping the word lets two pending
            // settings of one zone share one item.
            const QStringList parts = it.key().split(u'|');
            const QString zone = zoneKey(parts.at(0), parts.at(2));
            if (!zones.contains(zone))
                zones.append(zone);
        }
    zones.sort();
    return zones;
}

bool UnconfirmedSettings::hasPending() const
{
    for (const Entry &entry : m_entries)
        if (entry.pending)
            return true;
    return false;
}

} // namespace velanto
