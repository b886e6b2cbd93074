/*
 * Forwards the QML singleton's calls to the StringExt functions, so screens and C++ share one
 * behaviour.
 */
#include "core/extensions/string_ext_qml.h"

#include "core/extensions/string_ext.h"

namespace velanto {

QString StringExtQml::capitalize(const QString &text) const
{
    return StringExt::capitalize(text);
}

QString StringExtQml::numbersOnly(const QString &text) const
{
    return StringExt::numbersOnly(text);
}

} // namespace velanto
