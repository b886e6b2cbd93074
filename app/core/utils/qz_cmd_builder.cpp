/*
 * Turns requests on zones, inputs and whole devices into the text lines the devices read. Every
 * function ends in line(), which joins the command's word, the MAC address and any further fields.
 * What differs between the program's values and the devices' spelling is converted on the way:
 * tenths for the equaliser, input ids on slaves, zone pairs. Nothing is stored or sent here, and
 * numbers go out without a range check, so callers must pass values the device accepts.
 */
#include "core/utils/qz_cmd_builder.h"

#include "core/enums/orvana_commands.h"
#include "core/extensions/string_ext.h"

#include <QStringList>

namespace velanto::QzCmdBuilder {

namespace {

using C = OrvanaCommands;

// Volume 40 on zone Z3 gives "<word>,<mac>,Z3,40". Fields are not quoted, so none may contain a
// comma; an empty field still keeps its place.
QString line(C command, const QString &mac, const QStringList &rest = {})
{
    QStringList fields{OrvanaCommandsExt::wireText(command), mac};
    fields.append(rest);
    return fields.join(u',');
}

// Stands in the zone's place. answersRequest knows the same word and accepts a reply for any zone
// to such a request, so the two must agree.
const QString kAll = QStringLiteral("ZALL");

} // namespace

QString getPowerAll(const QString &mac) { return line(C::qzPwrGet, mac, {kAll}); }
QString getChannelAll(const QString &mac) { return line(C::qzZoneChannelGet, mac, {kAll}); }
QString getVolumeAll(const QString &mac) { return line(C::qzVolGet, mac, {kAll}); }
QString getBalanceAll(const QString &mac) { return line(C::qzBalGet, mac, {kAll}); }
// Despite its name this asks a single zone, unlike the ZALL queries above.
QString getEqualizerAll(const QString &mac, const ZoneModel &zone) { return line(C::qzEqGetAll, mac, {zone.id()}); }
QString getPower(const QString &mac, const ZoneModel &zone) { return line(C::qzPwrGet, mac, {zone.id()}); }
QString getZoneMode(const QString &mac, const ZoneModel &zone) { return line(C::qzZoneModeGet, mac, {zone.id()}); }
QString getMaxVolume(const QString &mac, const ZoneModel &zone) { return line(C::qzVolMaxGet, mac, {zone.id()}); }
// Has no target field; parseResponseModel finds the model in the reply's third field.
QString getModel(const QString &mac) { return line(C::qzLedsCfgGet, mac); }

QString getVolBase(const ChannelModel &channel, const QString &mac, DeviceType deviceType)
{
    return line(C::qzChannelVolGet, mac, {resolveChannelId(channel, mac, deviceType)});
}

QString setPower(bool on, const QString &mac, const ZoneModel &zone)
{
    return line(C::qzPwrSet, mac, {zone.id(), on ? QStringLiteral("on") : QStringLiteral("off")});
}

// Sends "off" only; switching on goes zone by zone through setPower.
QString setPowerAll(const QString &mac) { return line(C::qzPwrSet, mac, {kAll, QStringLiteral("off")}); }

QString setVolume(const QString &mac, int volume, const ZoneModel &zone)
{
    return line(C::qzVolSet, mac, {zone.id(), QString::number(volume)});
}

QString setBalance(int balance, const QString &mac, const ZoneModel &zone)
{
    return line(C::qzBalSet, mac, {zone.id(), QString::number(balance)});
}

// Level 5 goes out as "50", -3 as "-30".
QString setEqualizer(const Frequency &frequency, int level, const QString &mac, const ZoneModel &zone)
{
    // The devices count equaliser levels in tenths.
    return line(C::qzEqSet, mac, {zone.id(), frequency.id(), QString::number(level * 10)});
}

// The text is sent exactly as given, whereas setPower picks the word from a bool.
QString setEqualizerBlock(const QString &onOff, const QString &mac, const ZoneModel &zone)
{
    return line(C::qzEqBlockSet, mac, {zone.id(), onOff});
}

QString setChannel(const ChannelModel &channel, const QString &mac, const QString &masterModel,
                   DeviceType deviceType, const ZoneModel &zone)
{
    // Behind a four-input master, a slave's inputs 3 and 4 are its expansion
    // inputs 7 and 8.
    QString id = channel.id();
    // With "RA4z4", CH3 becomes CH7 while CH1 and CH2 stay. Any model text other than "RE8r8"
    // counts as four inputs, even an empty one.
    if (deviceType == DeviceType::slave && masterModel != QLatin1String("RE8r8")) {
        if (id == QLatin1String("CH3"))
            id = QStringLiteral("CH7");
        else if (id == QLatin1String("CH4"))
            id = QStringLiteral("CH8");
    }
    return line(C::qzZoneChannelSet, mac, {zone.id(), id});
}

QString setMaxVolume(const QString &mac, int maxVolume, const ZoneModel &zone)
{
    return line(C::qzVolMaxSet, mac, {zone.id(), QString::number(maxVolume)});
}

QString setZoneMode(const QString &mac, ZoneMode mode, const ZoneWrapperModel &wrapper)
{
    // The pair is addressed like its stereo zone: ZW3 → Z3.
    return line(C::qzZoneModeSet, mac, {QString(wrapper.id()).remove(u'W'), enumName(mode)});
}

// Members follow in the order given, and a zone listed twice is sent twice.
QString setGroup(const ZoneGroupModel &group, const QString &mac, const QList<ZoneModel> &zones)
{
    QStringList rest{StringExt::numbersOnly(group.id())};
    for (const ZoneModel &zone : zones)
        rest.append(zone.id());
    // With no members the line still ends with one empty member field.
    if (zones.isEmpty())
        rest.append(QString());
    return line(C::qzGroupSet, mac, rest);
}

// The input id is resolved as in getVolBase, so reading and setting address the same input.
QString setBaseVol(const ChannelModel &channel, const QString &mac, DeviceType deviceType, int baseVolume)
{
    return line(C::qzChannelVolSet, mac, {resolveChannelId(channel, mac, deviceType), QString::number(baseVolume)});
}

QString setExpansionMode(const QString &mac, DeviceType deviceType)
{
    return line(C::qzExpModeSet, mac, {enumName(deviceType)});
}

QString setDefaultParams(const QString &mac) { return line(C::qzParDefaultSet, mac); }
QString setDefaultConfigs(const QString &mac) { return line(C::qzCfgDefaultSet, mac); }

// The second link name is the fallback and is not checked for the address. The search is
// case-sensitive, so `mac` must be spelled as in the names, and taking the last three characters
// relies on ids as long as "CH3".
QString resolveChannelId(const ChannelModel &channel, const QString &mac, DeviceType deviceType)
{
    if (deviceType == DeviceType::master)
        return channel.id();
    // Link names end in the slave's own id ("<mac>-CH3").
    if (channel.virtualname().contains(mac))
        return channel.virtualname().right(3);
    return channel.virtualname1().right(3);
}

QString masterModelText(int masterInputCount)
{
    // Four inputs or none give "RA4z4", five give "RE8r8". setChannel compares against this very
    // spelling, so both places must change together.
    return masterInputCount < 5 ? QStringLiteral("RA4z4") : QStringLiteral("RE8r8");
}

QString setChannelIn(const ProjectModel &project, const DeviceModel &device, const ChannelModel &channel,
                     const ZoneModel &zone)
{
    // For a slave, a master with 4 inputs turns CH3 into CH7; one with 8 leaves it as CH3. Only
    // the input count is taken from the master, while the line is addressed to `device`.
    const DeviceModel master = masterOf(project).value_or(device);
    return setChannel(channel, device.macAddress(), masterModelText(int(master.channels().size())), device.type(),
                      zone);
}

} // namespace velanto::QzCmdBuilder
