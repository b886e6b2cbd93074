#pragma once

#include <QString>

#include <optional>

#include "core/enums/orvana_commands.h"

namespace velanto {

// One line a device sent, read for what it is about: which device, which
// command word, which target (zone, input, group, or a zone and its band) and
// what value. The device answers a setting or a query with the same kind of
// line it sends when another controller changes something, so a line is a
// change until it is matched to a command of ours.
struct DeviceChange {
    // Lower case: devices do not agree on the case of their own address.
    QString device;
    OrvanaCommands word = OrvanaCommands::qzParShow;
    // Empty for whole-device lines. An equaliser band line names zone and
    // band ("Z1,B3"): one zone has six bands, each confirmed on its own.
    QString target;
    QString value;
    // "word,MAC,ERROR reason" or "…,lock_error": the device refused.
    bool refusal = false;

    bool operator==(const DeviceChange &) const = default;
};

namespace DeviceLines {

// The line read; nothing for a line that names no known command word or has
// no device field ("Unknown command!", noise).
std::optional<DeviceChange> read(const QString &line);

// What a request line (as we send it) is about, in the same terms as `read`.
// A request to the whole device ("ZALL", or no target) has an empty target;
// so has a request whose third field is a value rather than a target
// (expansion mode, model). Nothing for a line with no known command word.
std::optional<DeviceChange> request(const QString &line);

// Whether a line about `lineTarget` answers a request about `requestTarget`:
// the same target, or a request about the whole device (empty) or a whole
// zone ("Z1" for its bands "Z1,B3"). Letter case does not count.
bool answers(const QString &requestTarget, const QString &lineTarget);

} // namespace DeviceLines

} // namespace velanto
