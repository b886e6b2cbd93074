/*
 * Keeps a working copy of one project and renames its zones or zone groups, one row at a time.
 * init() sets the project, toggleEditing() opens a row, onChangeZoneName() holds the typed text,
 * and toggling the same row again runs commit(), which rebuilds the device and project records and
 * saves them. A reaction on the project turns its devices into the rows of the list, so the
 * methods change the project and leave the list alone.
 */
#include "modules/home/controllers/edit_zones_page_controller.h"

#include "core/extensions/list_ext.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/utils/boundary.h"
#include "core/utils/reactions.h"
#include "modules/home/controllers/home_list_entries.h"

namespace velanto {

namespace {

// Kept apart from kOwner, so that dispose() leaves the list's reaction registered; the destructor
// ends it.
const QString kListOwner = QStringLiteral("EditZonesPageController.list");

} // namespace

EditZonesPageController::EditZonesPageController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings),
      m_deviceList(RecordListModel::of<DeviceZonesEntry>(
          [](const DeviceZonesEntry &e) { return e.device().serialNumber(); }, this))
{
    // A new project value, whether from init(), commit() or dispose(), rebuilds all the rows.
    registerReactions(kListOwner, {react(
                                      [this] {
                                          QList<DeviceZonesEntry> rows;
                                          for (const DeviceModel &device : m_project.value().devices())
                                              rows.append(DeviceZonesEntry(device));
                                          m_deviceList->setRecords(rows);
                                      },
                                      bindableProject())});
}

EditZonesPageController::~EditZonesPageController()
{
    // The reaction captures this, so it has to end before the members are destroyed.
    baseDispose(kListOwner);
}

void EditZonesPageController::init(const ProjectModel &project)
{
    m_project.setValue(project);
}

void EditZonesPageController::onChangeZoneName(const QString &zoneId, const QString &text)
{
    // The device serial stays as toggleEditing() set it. Both must match for the next toggle to
    // count as the same row.
    m_editingZoneId.setValue(zoneId);
    m_editingZoneName.setValue(text);
}

void EditZonesPageController::toggleEditing(const DeviceModel &device, const ZoneModel &zone)
{
    guarded("toggleEditing", [&] {
        if (m_editingZoneId.value() == zone.id() && m_editingDeviceSerial.value() == device.serialNumber()) {
            // The flag goes off before commit() runs. It comes on again here when the row's fields
            // outlived the last toggle, as they do if commit() throws before clearing them;
            // editing then resumes with the typed text.
            m_isEditing.setValue(!m_isEditing.value());
            if (m_isEditing.value())
                return;
            commit(device.serialNumber(), zone.id());
            return;
        }
        // A rename typed in another row is dropped.
        QString name;
        // Looked up among the grouped zones, because commit() renames the group when the zone
        // belongs to one. The name stays empty if the zone is not found.
        if (const auto entry = ZoneListExt::getZoneById(ZoneListExt::grouped(device.zones(), device.groups()),
                                                        zone.id()))
            name = entry->name();
        m_isEditing.setValue(true);
        m_editingZoneId.setValue(zone.id());
        m_editingDeviceSerial.setValue(device.serialNumber());
        m_editingZoneName.setValue(name);
    }, [this](std::exception_ptr e) { setError(e); });
}

void EditZonesPageController::commit(const QString &serialNumber, const QString &zoneId)
{
    // A copy of the list: the iterator below changes it in place, and the project sees the result
    // when it is set as a whole.
    QList<DeviceModel> devices = m_project.value().devices();
    // The project's own record of the device: an earlier rename on this page
    // is already in it.
    auto device = std::find_if(devices.begin(), devices.end(),
                               [&](const DeviceModel &d) { return d.serialNumber() == serialNumber; });
    if (device != devices.end()) {
        const QString name = m_editingZoneName.value();
        const auto zone = ZoneListExt::getZoneById(device->zones(), zoneId);
        // A zone inside a group passes its new name to the group and keeps its own; a zone outside
        // any group is renamed itself, in its wrapper.
        const auto group = std::find_if(device->groups().cbegin(), device->groups().cend(),
                                        [&](const ZoneGroupModel &g) {
                                            return ZoneListExt::getZoneById(g.zones(), zoneId).has_value();
                                        });
        if (group != device->groups().cend()) {
            const ZoneGroupModel renamed = group->copyWith(name);
            *device = device->copyWith({.groups = ListExt::withReplacement(
                                            device->groups(),
                                            [&](const ZoneGroupModel &g) { return g.id() == renamed.id(); },
                                            renamed)});
        } else if (zone) {
            const ZoneModel renamed = zone->copyWith({.name = name});
            QList<ZoneWrapperModel> wrappers = device->zoneWrappers();
            for (ZoneWrapperModel &wrapper : wrappers)
                if (wrapper.id() == renamed.wrapperId())
                    wrapper = wrapper.copyWith({.zone = renamed});
            *device = device->copyWith({.zoneWrappers = wrappers});
        }
        const ProjectModel project = m_project.value().copyWith(devices);
        // The page shows the new name before the write is reported, so the rows do not depend on
        // its outcome.
        m_project.setValue(project);
        reportWrite(m_settings->saveProject(project));
    }
    // With the row forgotten, the next toggle on it starts a new edit from the stored name.
    m_editingZoneId.setValue(QString());
    m_editingZoneName.setValue(QString());
    m_editingDeviceSerial.setValue(QString());
}

void EditZonesPageController::dispose()
{
    baseDispose(kOwner);
    // The empty project also empties the rows, through the list's reaction.
    m_project.setValue(ProjectModel::empty());
    m_isEditing.setValue(false);
    m_editingZoneId.setValue(QString());
    m_editingZoneName.setValue(QString());
    m_editingDeviceSerial.setValue(QString());
}

} // namespace velanto
