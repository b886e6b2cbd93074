#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/device/pending_replies.h"
#include "core/device/read_back.h"
#include "core/utils/qz_reply_parser.h"
#include "modules/home/controllers/unconfirmed_settings.h"

namespace velanto {

// What the home page still waits to hear from its devices: the settings sent
// and not confirmed (shown pending), the devices being read back after one,
// and the devices found silent. A device is silent when a read made to settle
// a setting brings back nothing at all: its unconfirmed settings go back to
// what it last confirmed, and it stays silent until it sends anything again.
// The page decides what silence means on screen (wentSilent); this class only
// keeps the books, so that they can be read in one place.
class DeviceWatch : public QObject {
    Q_OBJECT

public:
    using Restore = UnconfirmedSettings::Restore;
    // `connected`: whether the device can be asked now.
    DeviceWatch(ReadBackSchedule::Connected connected, QObject *parent);

    // A setting line went out; `restore` puts back what it changed.
    void sent(const QString &line, Restore restore) { m_unconfirmed.sent(line, std::move(restore)); }
    // Lines a device sent. `lastZoneId(mac)` names the zone whose equaliser
    // answer ends a read of the whole device.
    void heard(const AllZonesParsedResponse &lines, const std::function<QString(const QString &mac)> &lastZoneId);
    // A command was refused or left unanswered; only a device of the
    // project (`ofProject`) is read back or found silent.
    void unconfirmed(const UnconfirmedCommand &command, bool ofProject);

    QStringList pendingZones() const { return m_unconfirmed.pendingZones(); }
    QStringList silentDevices() const { return m_silent; }
    bool isSilent(const QString &mac) const { return m_silent.contains(mac.toLower()); }
    bool isReadingBack() const { return !m_readBack.isEmpty(); }

    // What a zone's controls say beside their values, from the lists above.
    static QString zoneStatus(const QString &mac, const QString &zoneId, const QStringList &pending,
                              const QStringList &silent);

signals:
    void pendingZonesChanged();
    void silentDevicesChanged();
    // Time to ask the device (MAC as given) for its whole state again.
    void readAgain(const QString &mac);
    // The device (MAC, lower case) was just found silent; its unconfirmed
    // settings are already back.
    void wentSilent(const QString &mac);

private:
    UnconfirmedSettings m_unconfirmed;
    // Devices (MAC, lower case) found silent, until they send anything again.
    QStringList m_silent;
    // Devices being read back that sent a line since their last read went out.
    QSet<QString> m_heard;
    ReadBackSchedule m_readBack;
};

} // namespace velanto
