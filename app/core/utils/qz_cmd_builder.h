#pragma once

#include <QList>
#include <QString>

#include "core/enums/enums.h"
#include "core/models/channel_model.h"
#include "core/models/equalizer_model.h"
#include "core/models/project_model.h"
#include "core/models/zone_group_model.h"
#include "core/models/zone_model.h"
#include "core/models/zone_wrapper_model.h"

// Spells request lines: comma-separated fields, no blanks, no line terminator.
// Field two is always the device's MAC address exactly as stored.
namespace velanto::QzCmdBuilder {

QString getPowerAll(const QString &mac);
QString getChannelAll(const QString &mac);
QString getVolumeAll(const QString &mac);
QString getBalanceAll(const QString &mac);
QString getEqualizerAll(const QString &mac, const ZoneModel &zone);
QString getPower(const QString &mac, const ZoneModel &zone);
QString getZoneMode(const QString &mac, const ZoneModel &zone);
QString getMaxVolume(const QString &mac, const ZoneModel &zone);
QString getModel(const QString &mac);
QString getVolBase(const ChannelModel &channel, const QString &mac, DeviceType deviceType);

QString setPower(bool on, const QString &mac, const ZoneModel &zone);
QString setPowerAll(const QString &mac);
QString setVolume(const QString &mac, int volume, const ZoneModel &zone);
QString setBalance(int balance, const QString &mac, const ZoneModel &zone);
QString setEqualizer(const Frequency &frequency, int level, const QString &mac, const ZoneModel &zone);
QString setEqualizerBlock(const QString &onOff, const QString &mac, const ZoneModel &zone);
QString setChannel(const ChannelModel &channel, const QString &mac, const QString &masterModel,
                   DeviceType deviceType, const ZoneModel &zone);
QString setMaxVolume(const QString &mac, int maxVolume, const ZoneModel &zone);
QString setZoneMode(const QString &mac, ZoneMode mode, const ZoneWrapperModel &wrapper);
QString setGroup(const ZoneGroupModel &group, const QString &mac, const QList<ZoneModel> &zones);
QString setBaseVol(const ChannelModel &channel, const QString &mac, DeviceType deviceType, int baseVolume);
QString setExpansionMode(const QString &mac, DeviceType deviceType);
QString setDefaultParams(const QString &mac);
QString setDefaultConfigs(const QString &mac);

// The input id a device uses for one of the master's inputs: its own id on the
// master, the slave's id taken from the link names on a slave.
QString resolveChannelId(const ChannelModel &channel, const QString &mac, DeviceType deviceType);
// "RA4z4" when the master has fewer than 5 inputs, else "RE8r8".
QString masterModelText(int masterInputCount);
// The line that plays `channel` on `zone` of `device`, one of `project`'s
// devices: a slave numbers the inputs it shares by its master's input count
// (its own, should the project have no master).
QString setChannelIn(const ProjectModel &project, const DeviceModel &device, const ChannelModel &channel,
                     const ZoneModel &zone);

} // namespace velanto::QzCmdBuilder
