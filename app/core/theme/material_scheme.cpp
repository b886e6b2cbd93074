#include "core/theme/material_scheme.h"

namespace velanto {

MaterialScheme MaterialScheme::light()
{
    MaterialScheme s;
    s.dark = false;
    s.primary = QColor(QStringLiteral("#002726"));
    s.surfaceTint = QColor(QStringLiteral("#002726"));
    s.onPrimary = QColor(QStringLiteral("#FFFFFF"));
    s.primaryContainer = QColor(QStringLiteral("#004B4A"));
    s.onPrimaryContainer = QColor(QStringLiteral("#FFFFFF"));
    s.secondary = QColor(QStringLiteral("#0C2625"));
    s.onSecondary = QColor(QStringLiteral("#FFFFFF"));
    s.secondaryContainer = QColor(QStringLiteral("#2E4746"));
    s.onSecondaryContainer = QColor(QStringLiteral("#FFFFFF"));
    s.tertiary = QColor(QStringLiteral("#0A233C"));
    s.onTertiary = QColor(QStringLiteral("#FFFFFF"));
    s.tertiaryContainer = QColor(QStringLiteral("#2E445E"));
    s.onTertiaryContainer = QColor(QStringLiteral("#FFFFFF"));
    s.error = QColor(QStringLiteral("#4E0002"));
    s.onError = QColor(QStringLiteral("#FFFFFF"));
    s.errorContainer = QColor(QStringLiteral("#8C0009"));
    s.onErrorContainer = QColor(QStringLiteral("#FFFFFF"));
    s.background = QColor(QStringLiteral("#F4FBF9"));
    s.onBackground = QColor(QStringLiteral("#000000"));
    s.surface = QColor(QStringLiteral("#F4FBF9"));
    s.onSurface = QColor(QStringLiteral("#000000"));
    s.surfaceVariant = QColor(QStringLiteral("#DAE5E3"));
    s.onSurfaceVariant = QColor(QStringLiteral("#1C2625"));
    s.outline = QColor(QStringLiteral("#3B4544"));
    s.outlineVariant = QColor(QStringLiteral("#3B4544"));
    s.shadow = QColor(QStringLiteral("#000000"));
    s.scrim = QColor(QStringLiteral("#000000"));
    s.inverseSurface = QColor(QStringLiteral("#2B3231"));
    s.inverseOnSurface = QColor(QStringLiteral("#FFFFFF"));
    s.inversePrimary = QColor(QStringLiteral("#A6FBF8"));
    s.primaryFixed = QColor(QStringLiteral("#9CF1EE"));
    s.onPrimaryFixed = QColor(QStringLiteral("#00201F"));
    s.primaryFixedDim = QColor(QStringLiteral("#80D5D2"));
    s.onPrimaryFixedVariant = QColor(QStringLiteral("#004F4D"));
    s.secondaryFixed = QColor(QStringLiteral("#CCE8E6"));
    s.onSecondaryFixed = QColor(QStringLiteral("#051F1E"));
    s.secondaryFixedDim = QColor(QStringLiteral("#B0CCCA"));
    s.onSecondaryFixedVariant = QColor(QStringLiteral("#324B4A"));
    s.tertiaryFixed = QColor(QStringLiteral("#D2E4FF"));
    s.onTertiaryFixed = QColor(QStringLiteral("#031C35"));
    s.tertiaryFixedDim = QColor(QStringLiteral("#B1C8E8"));
    s.onTertiaryFixedVariant = QColor(QStringLiteral("#314863"));
    s.surfaceDim = QColor(QStringLiteral("#D5DBDA"));
    s.surfaceBright = QColor(QStringLiteral("#F4FBF9"));
    s.surfaceContainerLowest = QColor(QStringLiteral("#FFFFFF"));
    s.surfaceContainerLow = QColor(QStringLiteral("#EFF5F3"));
    s.surfaceContainer = QColor(QStringLiteral("#E9EFED"));
    s.surfaceContainerHigh = QColor(QStringLiteral("#E3EAE8"));
    s.surfaceContainerHighest = QColor(QStringLiteral("#DDE4E2"));
    return s;
}

MaterialScheme MaterialScheme::darkScheme()
{
    MaterialScheme s;
    s.dark = true;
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
    c.surfaceContainerHighest = s.surfaceVariant;
    c.onSurfaceVariant = s.onSurfaceVariant;
    c.outline = s.outline;
    c.outlineVariant = s.outlineVariant;
    c.shadow = QColor(Qt::black);
    c.scrim = QColor(Qt::black);
    c.inverseSurface = s.inverseSurface;
    c.onInverseSurface = s.inverseOnSurface;
    c.inversePrimary = s.inversePrimary;
    return c;
}

} // namespace velanto
