#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/enums/orvana_commands.h"
#include "core/models/parsed_response.h"

// Reading device replies. Pure functions on text; the same namespace as the
// request builder so that callers find both under one name.
namespace velanto::QzCmdBuilder {

// Every accepted state line of a received text, in order. Lines are split at
// CR LF, a lone CR or a lone LF; a line is skipped when it is empty, does not
// begin with "qz_", has no comma, or names no known command word.
AllZonesParsedResponse parseResponse(const QString &text);

// The command, MAC address, target and value of a one-reply text (not split
// into lines). With `single` the value is the last field only. Throws
// AppException for a text without a comma.
MrResponse _parseMrResponse(const QString &text, bool single);

// The value of a one-line reply: its last field, cleaned; empty for two fields.
QString parseResponseSingle(const QString &text);

// The model text in the third field; "RE8r8" for a device that answers the
// model query with "Unknown command!".
QString parseResponseModel(const QString &text);

// The distinct command words of the records, in order of first appearance.
QList<OrvanaCommands> groupedByCmd(const AllZonesParsedResponse &records);

// Whether `line`, received on a request/response connection, answers the
// request `request` (a line as sent). An answer carries the request's command
// word in its set form and, when the request names a target other than
// "ZALL", the same target; a device error, "Unknown command!" and the
// equaliser lock answer whatever request is waiting. Any other line is a
// change made by another controller.
bool answersRequest(const QString &request, const QString &line);

// A decimal integer with an optional sign and nothing else, within int range.
std::optional<int> readInteger(const QString &text);

} // namespace velanto::QzCmdBuilder
