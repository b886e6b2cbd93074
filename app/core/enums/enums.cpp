/*
 * Compares the whole remaining word, so "slaves" or an empty text gives master.
 */
#include "core/enums/enums.h"

#include "core/extensions/string_ext.h"

namespace velanto::DeviceTypes {

DeviceType fromString(const QString &text)
{
    const QString letters = StringExt::lettersOnly(text.toLower());
    return letters == QLatin1String("slave") ? DeviceType::slave : DeviceType::master;
}

} // namespace velanto::DeviceTypes
