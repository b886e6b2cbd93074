/*
 * Creates the home screens' list models and ties each to the controller values it is made from: a
 * reaction takes the source's value and hands it over as the model's new records.
 */
#include "modules/home/controllers/home_lists.h"

#include "modules/home/controllers/home_list_entries.h"

namespace velanto {

// The key function given to each model says which record is which; presets have no other key than
// their name.
HomeLists::HomeLists(QObject *parent)
    : zones(RecordListModel::of<ZoneModel>(&zoneKey, parent)),
      filteredZones(RecordListModel::of<ZoneModel>(&zoneKey, parent)),
      projects(RecordListModel::of<ProjectModel>([](const ProjectModel &p) { return p.id(); }, parent)),
      presets(RecordListModel::of<EqualizerModel>([](const EqualizerModel &e) { return e.name(); }, parent)),
      zoneSheet(RecordListModel::of<ZoneSheetEntry>(&ZoneSheetEntry::key, parent))
{
}

// The reactions hold `this` and the bindables, so they must be disposed of before the lists or the
// controller's properties go.
QList<Disposer> HomeLists::follow(Sources s)
{
    QList<Disposer> reactions;
    reactions << react([this, s] { zones->setRecords(s.zones.value()); }, s.zones);
    reactions << react([this, s] { filteredZones->setRecords(s.filteredZones.value()); }, s.filteredZones);
    reactions << react([this, s] { projects->setRecords(s.projects.value()); }, s.projects);
    reactions << react([this, s] { presets->setRecords(s.presets.value()); }, s.presets);
    // Rows come from the project and the mark from device and zone, so a change of any of the
    // three rebuilds the entries.
    reactions << react(
        [this, s] {
            zoneSheet->setRecords(
                zoneSheetEntries(s.project.value().devices(), s.device.value().serialNumber(), s.zone.value().id()));
        },
        s.project, s.device, s.zone);
    return reactions;
}

} // namespace velanto
