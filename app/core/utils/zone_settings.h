#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/enums/zone_data_type.h"
#include "core/models/channel_model.h"
#include "core/models/equalizer_model.h"
#include "core/models/project_model.h"
#include "core/models/zone_model.h"

// What a change of a zone's settings says on the wire: the one place that
// turns a wanted power, input, volume, balance or equaliser into request
// lines, for the home page, the command line and scenes alike.
namespace velanto::ZoneSettings {

struct Change {
    std::optional<bool> power;
    std::optional<ChannelModel> channel;
    std::optional<int> volume;
    std::optional<int> balance;
    // The bands to set, each with its level.
    QList<Frequency> bands;
};

struct Line {
    QString line;
    ZoneDataType field = ZoneDataType::power;
    // The band an equaliser line sets (its answer names it too).
    QString band;
    // The equaliser lock pair that goes before the bands: it clears a lock
    // another controller may have left, and is no value of the change.
    bool lock = false;
    // A band after the first: the device needs a pause before it.
    bool pausedBefore = false;
};

// The lines for `change` on `zone` of `device`, one of `project`'s devices,
// in the order they go out: power, input, volume, balance, then the lock
// pair and the bands.
QList<Line> lines(const ProjectModel &project, const DeviceModel &device, const ZoneModel &zone, const Change &change);

} // namespace velanto::ZoneSettings
