/*
 * Turns a parsed reply into a ZoneData by mapping its command to a value type, which then picks
 * the single optional to fill.
 */
#include "core/models/zone_data.h"

#include "core/utils/qz_reply_parser.h"

namespace velanto {

ZoneDataType ZoneData::typeOf(OrvanaCommands cmd)
{
    switch (cmd) {
    case OrvanaCommands::qzPwrSet: return ZoneDataType::power;
    case OrvanaCommands::qzZoneChannelSet: return ZoneDataType::channel;
    case OrvanaCommands::qzVolSet: return ZoneDataType::volume;
    case OrvanaCommands::qzBalSet: return ZoneDataType::balance;
    case OrvanaCommands::qzEqSet: return ZoneDataType::equalizer;
    // Commands not listed count as channel, so the reply's text is stored unchanged in that
    // member.
    default: return ZoneDataType::channel;
    }
}

ZoneData ZoneData::fromResponse(const ParsedResponse &record)
{
    ZoneData result{record.zoneId, {}};
    // Read before the switch for every type; text that is no integer gives 0, which the power and
    // channel branches ignore.
    const int number = QzCmdBuilder::readInteger(record.data).value_or(0);
    switch (typeOf(record.cmd)) {
    case ZoneDataType::power: result.values.power = record.data.toLower() == QLatin1String("on"); break;
    case ZoneDataType::channel: result.values.channel = record.data; break;
    case ZoneDataType::volume: result.values.volume = number; break;
    case ZoneDataType::balance: result.values.balance = number; break;
    case ZoneDataType::equalizer: result.values.equalizer = number; break;
    }
    return result;
}

} // namespace velanto
