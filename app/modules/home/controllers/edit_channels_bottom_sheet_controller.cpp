/*
 * Renames the inputs of the current project's devices from the sheet of one zone. init() supplies
 * the device and zone, the first toggleEditMode() copies the device's input names into
 * m_channelNames, onChangeChannelName() edits that map, and the next toggle runs save(). There
 * withRenamedChannels() builds a new record for each device of the project, and the device records
 * are stored before the project that holds them.
 */
#include "modules/home/controllers/edit_channels_bottom_sheet_controller.h"

#include "core/extensions/list_ext.h"
#include "core/extensions/string_ext.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/utils/boundary.h"

namespace velanto {

EditChannelsBottomSheetController::EditChannelsBottomSheetController(SettingsContract *settings, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings)
{
}

void EditChannelsBottomSheetController::init(const DeviceModel &device, const ZoneModel &zone)
{
    m_device.setValue(device);
    m_zone.setValue(zone);
}

void EditChannelsBottomSheetController::onChangeChannelName(const QString &id, const QString &text)
{
    // The map is copied, changed and set back as a whole, since it is setting the property that
    // signals the change.
    QVariantMap names = m_channelNames.value();
    names.insert(id, text);
    m_channelNames.setValue(names);
}

void EditChannelsBottomSheetController::toggleEditMode()
{
    guarded("toggleEditMode", [&] {
        // The flag flips before the work, so its new value picks the branch: true fills the names,
        // false saves them. If save() throws, edit mode is already off.
        m_isEditMode.setValue(!m_isEditMode.value());
        if (m_isEditMode.value()) {
            // Starting from an empty map drops whatever was typed the last time.
            QVariantMap names;
            for (const ChannelModel &channel : m_device.value().channels())
                names.insert(channel.id(), channel.name());
            m_channelNames.setValue(names);
            return;
        }
        save();
    }, [this](std::exception_ptr e) { setError(e); });
}

DeviceModel withRenamedChannels(const DeviceModel &device, const QVariantMap &names, const QString &zoneId)
{
    // This copy of the zone is carried through all passes of the loop. Once its input is renamed,
    // later passes write the same copy again, so groups and wrappers end up with the new name.
    std::optional<ZoneModel> zone = ZoneListExt::getZoneById(device.zones(), zoneId);
    // Replacements go into these copies while the loops walk the device's own lists, which stay
    // unchanged.
    QList<ChannelModel> channels = device.channels();
    QList<ZoneGroupModel> groups = device.groups();
    QList<ZoneWrapperModel> wrappers = device.zoneWrappers();
    for (const ChannelModel &input : device.channels()) {
        // The builder takes the input's number, read from the digits of its id: digits 12 give 12.
        // toInt() gives 0 when there is no number to read.
        const int number = StringExt::numbersOnly(input.id()).toInt();
        // Names are keyed by input id alone, so a name typed for one device also lands on the
        // input with that id on the project's other devices. An empty text counts as a name.
        const QString name = names.contains(input.id()) ? names.value(input.id()).toString() : input.name();
        const ChannelModel renamed = ChannelModel::builder(number, name, input.virtualname(), input.virtualname1());
        ListExt::replaceWhere(channels, [&](const ChannelModel &c) { return c.id() == input.id(); }, renamed);
        // A device without the sheet's zone still gets the new names.
        if (!zone)
            continue;
        if (zone->channel().id() == renamed.id())
            zone = zone->copyWith({.channel = renamed});
        for (const ZoneGroupModel &group : device.groups()) {
            if (!ZoneListExt::containsZone(group.zones(), *zone))
                continue;
            // The first argument is the group's name; std::nullopt leaves it as it is.
            const ZoneGroupModel withZone = group.copyWith(
                std::nullopt,
                ListExt::withReplacement(group.zones(), [&](const ZoneModel &z) { return z.id() == zone->id(); },
                                         *zone));
            ListExt::replaceWhere(groups, [&](const ZoneGroupModel &g) { return g.id() == group.id(); }, withZone);
            break;
        }
        for (const ZoneWrapperModel &wrapper : device.zoneWrappers())
            if (wrapper.id() == zone->wrapperId()) {
                const ZoneWrapperModel withZone = wrapper.copyWith({.zone = *zone});
                ListExt::replaceWhere(wrappers, [&](const ZoneWrapperModel &w) { return w.id() == wrapper.id(); },
                                      withZone);
            }
    }
    return device.copyWith({.channels = channels, .groups = groups, .zoneWrappers = wrappers});
}

void EditChannelsBottomSheetController::save()
{
    const QString lastId = m_settings->lastProjectId();
    const QList<ProjectModel> projects = m_settings->projects();
    const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                      [&](const ProjectModel &p) { return p.id() == lastId; });
    // Without a current project nothing is written.
    if (project == projects.cend())
        return;
    // Both are read before the loop, because the loop replaces m_device and m_zone on its way.
    const QString zoneId = m_zone.value().id();
    const QString ownSerial = m_device.value().serialNumber();
    for (const DeviceModel &device : project->devices()) {
        const DeviceModel renamed = withRenamedChannels(device, m_channelNames.value(), zoneId);
        // The sheet goes on showing its own device, so that an input chosen
        // after renaming is sent for the zone the sheet was opened for.
        if (renamed.serialNumber() == ownSerial) {
            m_device.setValue(renamed);
            if (const auto zone = ZoneListExt::getZoneById(renamed.zones(), zoneId))
                m_zone.setValue(*zone);
        }
        reportWrite(m_settings->saveDevice(renamed));
    }
    // The project as the store now holds it, with every renamed device: a
    // device save stores a new project record, so the one read above may
    // lack the devices saved after the first.
    const QString projectId = project->id();
    for (const ProjectModel &saved : m_settings->projects())
        if (saved.id() == projectId) {
            reportWrite(m_settings->saveProject(saved));
            break;
        }
}

void EditChannelsBottomSheetController::dispose()
{
    baseDispose(kOwner);
    m_device.setValue(DeviceModel::empty());
    m_zone.setValue(ZoneModel::empty());
    // The typed names are not reset here: entering edit mode fills them anew.
    m_isEditMode.setValue(false);
}

} // namespace velanto
