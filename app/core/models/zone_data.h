#pragma once

#include <QString>

#include <optional>

#include "core/enums/zone_data_type.h"
#include "core/models/parsed_response.h"

namespace velanto {

// Exactly one member is present: the one named by the reply's ZoneDataType.
struct ZoneDataValues {
    std::optional<int> balance;
    std::optional<QString> channel;
    std::optional<int> equalizer;
    std::optional<bool> power;
    std::optional<int> volume;

    bool operator==(const ZoneDataValues &) const = default;
};

// One zone value taken from a parsed reply line.
struct ZoneData {
    QString zoneId;
    ZoneDataValues values;

    // Equaliser payloads ("B1,20") are not integers and give 0 here; the home
    // controller reads them itself.
    static ZoneData fromResponse(const ParsedResponse &record);
    static ZoneDataType typeOf(OrvanaCommands cmd);

    bool operator==(const ZoneData &) const = default;
};

} // namespace velanto
