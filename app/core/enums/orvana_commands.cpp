/*
 * Translates between command values, their names and the words used on the wire. All of it rests
 * on one constant table: lookups by command index straight into it, while fromString() searches it
 * by wire word. PendingReplies relies on the set forms to match a reply to its command.
 */
#include "core/enums/orvana_commands.h"

namespace velanto::OrvanaCommandsExt {

namespace {

struct Entry {
    OrvanaCommands value;
    const char *name;
    const char *wire;
    // The setting that belongs to a query, or the command itself where the row names no other, as
    // for qzFirmwareGet.
    OrvanaCommands setForm;
};

using C = OrvanaCommands;
// Irregular words are the devices' own: "power" for Pwr, "lim_per" for the
// maximum volume, "eq_lock" for EqBlock, "leds_cfg" for the model query and a
// firmware query without the "qz_" prefix.
const Entry kTable[] = {
    {C::qzParShow, "qzParShow", "qz_par_show", C::qzParShow},
    {C::qzParDefaultSet, "qzParDefaultSet", "qz_par_default_set", C::qzParDefaultSet},
    {C::qzZoneChannelGet, "qzZoneChannelGet", "qz_zone_channel_get", C::qzZoneChannelSet},
    {C::qzZoneChannelSet, "qzZoneChannelSet", "qz_zone_channel_set", C::qzZoneChannelSet},
    {C::qzVolGet, "qzVolGet", "qz_vol_get", C::qzVolSet},
    {C::qzVolSet, "qzVolSet", "qz_vol_set", C::qzVolSet},
    {C::qzBalGet, "qzBalGet", "qz_bal_get", C::qzBalSet},
    {C::qzBalSet, "qzBalSet", "qz_bal_set", C::qzBalSet},
    {C::qzEqGet, "qzEqGet", "qz_eq_get", C::qzEqSet},
    {C::qzEqSet, "qzEqSet", "qz_eq_set", C::qzEqSet},
    {C::qzPwrSet, "qzPwrSet", "qz_power_set", C::qzPwrSet},
    {C::qzPwrGet, "qzPwrGet", "qz_power_get", C::qzPwrSet},
    {C::qzEqGetAll, "qzEqGetAll", "qz_eq_all_get", C::qzEqSetAll},
    {C::qzEqSetAll, "qzEqSetAll", "qz_eq_all_set", C::qzEqSetAll},
    {C::qzCfgDefaultSet, "qzCfgDefaultSet", "qz_cfg_default_set", C::qzCfgDefaultSet},
    {C::qzExpModeGet, "qzExpModeGet", "qz_exp_mode_get", C::qzExpModeSet},
    {C::qzExpModeSet, "qzExpModeSet", "qz_exp_mode_set", C::qzExpModeSet},
    {C::qzZoneModeGet, "qzZoneModeGet", "qz_zone_mode_get", C::qzZoneModeSet},
    {C::qzGroupGet, "qzGroupGet", "qz_group_get", C::qzGroupSet},
    {C::qzGroupSet, "qzGroupSet", "qz_group_set", C::qzGroupSet},
    {C::qzZoneModeSet, "qzZoneModeSet", "qz_zone_mode_set", C::qzZoneModeSet},
    {C::qzVolMaxSet, "qzVolMaxSet", "qz_lim_per_set", C::qzVolMaxSet},
    {C::qzVolMaxGet, "qzVolMaxGet", "qz_lim_per_get", C::qzVolMaxSet},
    {C::qzFirmwareGet, "qzFirmwareGet", "get_firmware_version", C::qzFirmwareGet},
    {C::qzLedsCfgGet, "qzLedsCfgGet", "qz_leds_cfg_get", C::qzLedsCfgGet},
    {C::qzChannelVolGet, "qzChannelVolGet", "qz_channel_vol_get", C::qzChannelVolGet},
    {C::qzEqBlockGet, "qzEqBlockGet", "qz_eq_lock_get", C::qzEqBlockGet},
    {C::qzEqBlockSet, "qzEqBlockSet", "qz_eq_lock_set", C::qzEqBlockSet},
    {C::qzChannelVolSet, "qzChannelVolSet", "qz_channel_vol_set", C::qzChannelVolSet},
};

const Entry &entry(OrvanaCommands command)
{
    // The enum value is the row number, with no range check, so the rows must follow the enum's
    // order from 0 without gaps. qzVolGet stands in the fifth row and must therefore have the
    // value 4. Pairs do not all run get before set (qzPwrSet precedes qzPwrGet), so sorting the
    // table would return the wrong rows.
    return kTable[static_cast<int>(command)];
}

} // namespace

const QList<OrvanaCommands> &values()
{
    // Built once, on first use, in table order; callers share the same list by reference.
    static const QList<OrvanaCommands> all = [] {
        QList<OrvanaCommands> list;
        for (const Entry &e : kTable)
            list.append(e.value);
        return list;
    }();
    return all;
}

QString wireText(OrvanaCommands command) { return QString::fromLatin1(entry(command).wire); }
QString name(OrvanaCommands command) { return QString::fromLatin1(entry(command).name); }
QString toString(OrvanaCommands command) { return QStringLiteral("OrvanaCommands.") + name(command); }
// Applying it twice changes nothing: qzVolGet gives qzVolSet, which gives itself. Comparisons may
// therefore convert a word that is already in its set form.
OrvanaCommands asSet(OrvanaCommands command) { return entry(command).setForm; }

std::optional<OrvanaCommands> fromString(const QString &text)
{
    // Only the part before the first comma counts, so a whole line can be passed in:
    // "qz_vol_get,x,y" gives qzVolGet.
    const qsizetype comma = text.indexOf(u',');
    const QStringView word = comma < 0 ? QStringView(text) : QStringView(text).left(comma);
    // The match is exact, including case and spaces. An empty text or one that starts with a comma
    // matches no row and gives nullopt.
    for (const Entry &e : kTable)
        if (word == QLatin1String(e.wire))
            return e.value;
    return std::nullopt;
}

} // namespace velanto::OrvanaCommandsExt
