/*
 * Checks words against one fixed list built from the header's constants; a word declared there but
 * left out of the list counts as unknown to isKnownWord().
 */
#include "wire_commands.h"

namespace velanto::devicesim::wire {

const QStringList &allWords()
{
    static const QStringList words{
        parShow, parDefaultSet, zoneChannelGet, zoneChannelSet, volGet, volSet, balGet, balSet,
        eqGet, eqSet, powerSet, powerGet, eqAllGet, eqAllSet, cfgDefaultSet, expModeGet,
        expModeSet, zoneModeGet, groupGet, groupSet, zoneModeSet, limPerSet, limPerGet,
        firmwareGet, ledsCfgGet, channelVolGet, eqLockGet, eqLockSet, channelVolSet,
    };
    return words;
}

bool isKnownWord(const QString &word)
{
    return allWords().contains(word);
}

} // namespace velanto::devicesim::wire
