#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velanto {

// The device command words, in declaration order (lookups by text scan in this order).
enum class OrvanaCommands {
    qzParShow,
    qzParDefaultSet,
    qzZoneChannelGet,
    qzZoneChannelSet,
    qzVolGet,
    qzVolSet,
    qzBalGet,
    qzBalSet,
    qzEqGet,
    qzEqSet,
    qzPwrSet,
    qzPwrGet,
    qzEqGetAll,
    qzEqSetAll,
    qzCfgDefaultSet,
    qzExpModeGet,
    qzExpModeSet,
    qzZoneModeGet,
    qzGroupGet,
    qzGroupSet,
    qzZoneModeSet,
    qzVolMaxSet,
    qzVolMaxGet,
    qzFirmwareGet,
    qzLedsCfgGet,
    qzChannelVolGet,
    qzEqBlockGet,
    qzEqBlockSet,
    qzChannelVolSet,
};

namespace OrvanaCommandsExt {

const QList<OrvanaCommands> &values();
// The word on the wire ("qz_vol_set").
QString wireText(OrvanaCommands command);
// The value's name ("qzVolSet").
QString name(OrvanaCommands command);
// "OrvanaCommands.qzVolSet".
QString toString(OrvanaCommands command);
// Only the part before the first comma counts; exact, case-sensitive, untrimmed.
std::optional<OrvanaCommands> fromString(const QString &text);
// A query and its setting share the set form, so that they share one pending key.
OrvanaCommands asSet(OrvanaCommands command);

} // namespace OrvanaCommandsExt

} // namespace velanto
