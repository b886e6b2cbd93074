/*
 * Gives each command word a named QString constant, with two functions that treat the words as a
 * set. The constants are inline, so the source files that include this header share one object per
 * word. The list behind allWords() is written out by hand in the source file, so a new word has to
 * be added in both places.
 */
#pragma once

#include <QString>
#include <QStringList>

// The device's own command words, as they travel on the wire.
namespace velanto::devicesim::wire {

inline const QString parShow = QStringLiteral("qz_par_show");
inline const QString parDefaultSet = QStringLiteral("qz_par_default_set");
inline const QString zoneChannelGet = QStringLiteral("qz_zone_channel_get");
inline const QString zoneChannelSet = QStringLiteral("qz_zone_channel_set");
inline const QString volGet = QStringLiteral("qz_vol_get");
inline const QString volSet = QStringLiteral("qz_vol_set");
inline const QString balGet = QStringLiteral("qz_bal_get");
inline const QString balSet = QStringLiteral("qz_bal_set");
inline const QString eqGet = QStringLiteral("qz_eq_get");
inline const QString eqSet = QStringLiteral("qz_eq_set");
inline const QString powerSet = QStringLiteral("qz_power_set");
inline const QString powerGet = QStringLiteral("qz_power_get");
inline const QString eqAllGet = QStringLiteral("qz_eq_all_get");
inline const QString eqAllSet = QStringLiteral("qz_eq_all_set");
inline const QString cfgDefaultSet = QStringLiteral("qz_cfg_default_set");
inline const QString expModeGet = QStringLiteral("qz_exp_mode_get");
inline const QString expModeSet = QStringLiteral("qz_exp_mode_set");
inline const QString zoneModeGet = QStringLiteral("qz_zone_mode_get");
inline const QString groupGet = QStringLiteral("qz_group_get");
inline const QString groupSet = QStringLiteral("qz_group_set");
inline const QString zoneModeSet = QStringLiteral("qz_zone_mode_set");
inline const QString limPerSet = QStringLiteral("qz_lim_per_set");
inline const QString limPerGet = QStringLiteral("qz_lim_per_get");
// The one command word without the qz_ prefix, so the prefix alone can't tell a command from other
// text.
inline const QString firmwareGet = QStringLiteral("get_firmware_version");
inline const QString ledsCfgGet = QStringLiteral("qz_leds_cfg_get");
inline const QString channelVolGet = QStringLiteral("qz_channel_vol_get");
inline const QString eqLockGet = QStringLiteral("qz_eq_lock_get");
inline const QString eqLockSet = QStringLiteral("qz_eq_lock_set");
inline const QString channelVolSet = QStringLiteral("qz_channel_vol_set");

// Not a command: it is left out of allWords(), so isKnownWord() returns false for it.
inline const QString unknownCommand = QStringLiteral("Unknown command!");

// Every word the device understands, in no particular order.
const QStringList &allWords();
// Compares the whole word, case included: qz_vol_get is known, QZ_VOL_GET and qz_vol are not.
bool isKnownWord(const QString &word);

} // namespace velanto::devicesim::wire
