#pragma once

#include <QBindable>
#include <QList>

#include "core/models/equalizer_model.h"
#include "core/models/project_model.h"
#include "core/models/record_list_model.h"
#include "core/utils/reactions.h"

namespace velanto {

// The lists the home screens show, as list models that change row by row, so
// that a delegate under the user's pointer survives a reply: each follows the
// controller's value it is made from.
class HomeLists {
public:
    struct Sources {
        QBindable<QList<ZoneModel>> zones;
        QBindable<QList<ZoneModel>> filteredZones;
        QBindable<QList<ProjectModel>> projects;
        QBindable<QList<EqualizerModel>> presets;
        // The zone picker marks the zone in use.
        QBindable<ProjectModel> project;
        QBindable<DeviceModel> device;
        QBindable<ZoneModel> zone;
    };

    explicit HomeLists(QObject *parent);

    // From now on every list follows its source; the disposers stop that.
    QList<Disposer> follow(Sources sources);

    RecordListModel *const zones;
    RecordListModel *const filteredZones;
    RecordListModel *const projects;
    RecordListModel *const presets;
    // ZoneSheetEntry rows: every device's grouped zones.
    RecordListModel *const zoneSheet;
};

} // namespace velanto
