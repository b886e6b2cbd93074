#pragma once

#include <QList>
#include <QString>

#include "core/enums/orvana_commands.h"

namespace velanto {

// One accepted state line of a device reply.
struct ParsedResponse {
    OrvanaCommands cmd = OrvanaCommands::qzParShow;
    // Lower case, so that replies match stored addresses whatever case the device uses.
    QString macAddress;
    // Empty when the line has only two fields.
    QString zoneId;
    // Fields four onwards joined with ","; empty when the line has fewer than four fields.
    QString data;

    bool operator==(const ParsedResponse &) const = default;
};

using AllZonesParsedResponse = QList<ParsedResponse>;

// The four parts of one reply as read by the request/response channel.
struct MrResponse {
    QString command;
    QString macAddress;
    QString target;
    QString value;

    bool operator==(const MrResponse &) const = default;
};

} // namespace velanto
