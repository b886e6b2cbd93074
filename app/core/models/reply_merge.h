#pragma once

#include <QList>

#include <optional>

#include "core/models/equalizer_model.h"
#include "core/models/parsed_response.h"
#include "core/models/project_model.h"

namespace velanto {

// What the state lines of one received text do to a project.
struct ReplyMerge {
    // The project with every line applied; the same record when nothing changed.
    ProjectModel project;
    // Devices whose zones the lines changed, as they are now, in the order of
    // their first line. A device that sent anything counts as online.
    QList<DeviceModel> changed;
    // Devices that reported a factory restore: their state must be read again.
    QList<DeviceModel> restored;
    // Lines from devices that are not in the project.
    QList<ParsedResponse> unknown;
    // The presets with "Custom" replaced when a reported equaliser matched none.
    QList<EqualizerModel> presets;
};

// Applies received state lines to `project`. Every line builds on the lines
// before it, also across devices. Throws AppException for an equaliser line
// that does not carry all six bands; nothing is applied then.
ReplyMerge mergeReplies(const ProjectModel &project, const QList<ParsedResponse> &lines,
                        const QList<EqualizerModel> &presets);

// The equaliser a zone shows once `reported` bands (in tenths of a step, as
// devices send them) are applied: the preset it now equals, or "Custom".
// `presets` gets the new "Custom" when no preset matches.
EqualizerModel equalizerFromReport(const QList<Frequency> &reported, const ZoneModel &zone,
                                   QList<EqualizerModel> &presets);

// A zone as its device stores it: a group's stand-in keeps the state it
// carries but goes back under its own name, outside the group.
ZoneModel asStoredZone(const ZoneModel &zone, const DeviceModel &device);

// The device with `zones` (as the screens list them, groups folded) written back.
DeviceModel withListedZones(const DeviceModel &device, const QList<ZoneModel> &zones);

} // namespace velanto
