#pragma once

#include <QList>
#include <QString>

#include "core/models/device_model.h"
#include "core/models/parsed_response.h"

// Rules of technician configuration as functions of records: what a read of
// the device makes of a record, and what an edit changes in it.
namespace velanto::DeviceConfiguration {

// The power states read for one output pair: the stereo zone's in stereo
// mode, the halves' in mono mode.
struct ZoneStatus {
    bool left = false;
    bool right = false;
    bool stereo = false;
};

// The device's zones that belong to no group, in the device's order. A zone
// counts as grouped when a group lists its identifier: group members are
// copies, and a copy taken before the zone's maximum volume or visibility
// changed must still keep the zone out of a second group.
QList<ZoneModel> availableZones(const DeviceModel &device);

// The members a group reply names. `value` is the reply's data (fields four
// onwards). Any spelling of "null" means no members; identifiers that name no
// zone of `lookup` are skipped, and a zone is listed once.
QList<ZoneModel> groupMembers(const QString &value, const QList<ZoneModel> &lookup);

// The pair as read: mode and power states, and the per-side maxima, which the
// device keeps on the halves whatever the mode.
ZoneWrapperModel readWrapper(const ZoneWrapperModel &wrapper, ZoneMode mode, ZoneStatus status, int maxLeft,
                             int maxRight);

// New maxima for the zones the pair's mode shows: the stereo zone's two sides,
// or the left half's left side and the right half's right side.
ZoneWrapperModel withMaxVolumes(const ZoneWrapperModel &wrapper, int maxLeft, int maxRight);

// Visibility of the stereo zone (and with it both halves) or of one half.
ZoneWrapperModel withVisibility(const ZoneWrapperModel &wrapper, const ZoneModel &zone, bool visible);

// The pair in `mode`; going mono names the halves after the stereo zone.
ZoneWrapperModel withMode(const ZoneWrapperModel &wrapper, ZoneMode mode);

// The zones a pair no longer shows in its (new) mode.
QList<ZoneModel> hiddenZones(const ZoneWrapperModel &wrapper);

// The first group that lists any of `zones` by identifier, by position; -1 if none.
qsizetype groupHolding(const QList<ZoneGroupModel> &groups, const QList<ZoneModel> &zones);

// The device with one part replaced by identifier; unchanged when no part has it.
DeviceModel withWrapper(const DeviceModel &device, const ZoneWrapperModel &wrapper);
DeviceModel withGroup(const DeviceModel &device, const ZoneGroupModel &group);
DeviceModel withChannel(const DeviceModel &device, const ChannelModel &channel);
// The first group listing the zone's identifier gets this copy of it.
DeviceModel withGroupMember(const DeviceModel &device, const ZoneModel &zone);

// The device's record after a state line the device sent (an answer to one
// of our settings, or a change made by another controller): the zone's power
// and mode, a half's maximum volume, a group's members, an optical input's
// base volume. Nothing for a line of another device or a value that says
// nothing about the state ("zone_mode_error", an unreadable number).
std::optional<DeviceModel> withDeviceLine(const DeviceModel &device, const ParsedResponse &line);

// The inputs whose base volume the device lets a technician set: the last two.
bool isOpticalInput(const QList<ChannelModel> &channels, qsizetype index);

} // namespace velanto::DeviceConfiguration
