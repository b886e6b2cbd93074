/*
 * Holds the dark palette and narrows it to the roles the toolkit's controls read. Colours flow one
 * way: darkScheme() fills a MaterialScheme from literals, and toColorScheme() copies part of it
 * into a ColorScheme, which AppTheme keeps for the screens. Both functions assign field by field
 * on a default-constructed object, so a role that is left out still compiles and reaches QML as an
 * invalid QColor.
 */
#include "core/theme/material_scheme.h"

namespace velanto {

MaterialScheme MaterialScheme::darkScheme()
{
    MaterialScheme s;
    s.dark = true;
    // Six hex digits give an opaque colour: #EAFFFD is red 234, green 255, blue 253 with alpha
    // 255. An "on" role colours the content drawn over the role it names, so the two have to
    // change together to stay readable.
    s.primary = QColor(QStringLiteral("#EAFFFD"));
    s.surfaceTint = QColor(QStringLiteral("#80D5D2"));
    s.onPrimary = QColor(QStringLiteral("#000000"));
    s.primaryContainer = QColor(QStringLiteral("#84D9D6"));
    s.onPrimaryContainer = QColor(QStringLiteral("#000000"));
    s.secondary = QColor(QStringLiteral("#EAFFFD"));
    s.onSecondary = QColor(QStringLiteral("#000000"));
    s.secondaryContainer = QColor(QStringLiteral("#B5D0CE"));
    s.onSecondaryContainer = QColor(QStringLiteral("#000000"));
    s.tertiary = QColor(QStringLiteral("#FAFAFF"));
    s.onTertiary = QColor(QStringLiteral("#000000"));
    s.tertiaryContainer = QColor(QStringLiteral("#B6CCEC"));
    s.onTertiaryContainer = QColor(QStringLiteral("#000000"));
    s.error = QColor(QStringLiteral("#FFF9F9"));
    s.onError = QColor(QStringLiteral("#000000"));
    s.errorContainer = QColor(QStringLiteral("#FFBAB1"));
    s.onErrorContainer = QColor(QStringLiteral("#000000"));
    s.background = QColor(QStringLiteral("#0E1514"));
    s.onBackground = QColor(QStringLiteral("#FFFFFF"));
    s.surface = QColor(QStringLiteral("#0E1514"));
    s.onSurface = QColor(QStringLiteral("#FFFFFF"));
    s.surfaceVariant = QColor(QStringLiteral("#3F4948"));
    s.onSurfaceVariant = QColor(QStringLiteral("#F3FDFB"));
    s.outline = QColor(QStringLiteral("#C2CDCC"));
    s.outlineVariant = QColor(QStringLiteral("#C2CDCC"));
    s.shadow = QColor(QStringLiteral("#000000"));
    s.scrim = QColor(QStringLiteral("#000000"));
    s.inverseSurface = QColor(QStringLiteral("#DDE4E3"));
    s.inverseOnSurface = QColor(QStringLiteral("#000000"));
    // The same colour as AppTheme::appBarColor(), which spells it out on its own: changing one
    // leaves the other as it was.
    s.inversePrimary = QColor(QStringLiteral("#00302F"));
    s.primaryFixed = QColor(QStringLiteral("#A0F5F2"));
    s.onPrimaryFixed = QColor(QStringLiteral("#000000"));
    s.primaryFixedDim = QColor(QStringLiteral("#84D9D6"));
    s.onPrimaryFixedVariant = QColor(QStringLiteral("#001514"));
    s.secondaryFixed = QColor(QStringLiteral("#CCE8E6"));
    s.onSecondaryFixed = QColor(QStringLiteral("#000000"));
    s.secondaryFixedDim = QColor(QStringLiteral("#B0CCCA"));
    s.onSecondaryFixedVariant = QColor(QStringLiteral("#0B2524"));
    s.tertiaryFixed = QColor(QStringLiteral("#D2E4FF"));
    s.onTertiaryFixed = QColor(QStringLiteral("#000000"));
    s.tertiaryFixedDim = QColor(QStringLiteral("#B1C8E8"));
    s.onTertiaryFixedVariant = QColor(QStringLiteral("#00152A"));
    s.surfaceDim = QColor(QStringLiteral("#0E1514"));
    s.surfaceBright = QColor(QStringLiteral("#343B3A"));
    // From here to surfaceContainerHighest each step is lighter, #090F0F up to #303636; surface
    // itself, #0E1514, falls between the first two.
    s.surfaceContainerLowest = QColor(QStringLiteral("#090F0F"));
    s.surfaceContainerLow = QColor(QStringLiteral("#161D1D"));
    s.surfaceContainer = QColor(QStringLiteral("#1A2121"));
    s.surfaceContainerHigh = QColor(QStringLiteral("#252B2B"));
    s.surfaceContainerHighest = QColor(QStringLiteral("#303636"));
    return s;
}

ColorScheme toColorScheme(const MaterialScheme &s)
{
    ColorScheme c;
    c.dark = s.dark;
    c.primary = s.primary;
    c.onPrimary = s.onPrimary;
    c.primaryContainer = s.primaryContainer;
    c.onPrimaryContainer = s.onPrimaryContainer;
    c.secondary = s.secondary;
    c.onSecondary = s.onSecondary;
    c.secondaryContainer = s.secondaryContainer;
    c.onSecondaryContainer = s.onSecondaryContainer;
    c.tertiary = s.tertiary;
    c.onTertiary = s.onTertiary;
    c.tertiaryContainer = s.tertiaryContainer;
    c.onTertiaryContainer = s.onTertiaryContainer;
    c.error = s.error;
    c.onError = s.onError;
    c.errorContainer = s.errorContainer;
    c.onErrorContainer = s.onErrorContainer;
    c.surface = s.surface;
    c.onSurface = s.onSurface;
    // The toolkit's highest container takes surfaceVariant, so with the dark scheme it becomes
    // #3F4948 and not the #303636 of the source's own surfaceContainerHighest.
    c.surfaceContainerHighest = s.surfaceVariant;
    c.onSurfaceVariant = s.onSurfaceVariant;
    c.outline = s.outline;
    c.outlineVariant = s.outlineVariant;
    // Shadow and scrim are black whatever the source holds. The dark scheme's own values are black
    // too, so editing them there changes nothing here.
    c.shadow = QColor(Qt::black);
    c.scrim = QColor(Qt::black);
    c.inverseSurface = s.inverseSurface;
    // The same role under both names; only the word order differs.
    c.onInverseSurface = s.inverseOnSurface;
    c.inversePrimary = s.inversePrimary;
    return c;
}

} // namespace velanto
