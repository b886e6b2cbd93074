/*
 * Turns a zone value kind into its qualified text.
 */
#include "core/enums/zone_data_type.h"

namespace velanto::ZoneDataTypeExt {

QString toString(ZoneDataType type)
{
    // Stays in place for a value outside the enumerators, so name is never null.
    const char *name = "channel";
    switch (type) {
    case ZoneDataType::power: name = "power"; break;
    case ZoneDataType::channel: name = "channel"; break;
    case ZoneDataType::volume: name = "volume"; break;
    case ZoneDataType::balance: name = "balance"; break;
    case ZoneDataType::equalizer: name = "equalizer"; break;
    }
    return QStringLiteral("ZoneDataType.") + QLatin1String(name);
}

} // namespace velanto::ZoneDataTypeExt
