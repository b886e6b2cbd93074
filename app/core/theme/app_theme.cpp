/*
 * Copies the dark scheme's toolkit colours into the theme once, at construction, and builds each
 * text style afresh from the bundled text family.
 */
#include "core/theme/app_theme.h"

#include "core/theme/bundled_fonts.h"

namespace velanto {

AppTheme::AppTheme(QObject *parent)
    : QObject(parent), m_colors(toColorScheme(MaterialScheme::darkScheme()))
{
}

QString AppTheme::iconFont() const
{
    return BundledFonts::iconFamily();
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight)
{
    QFont f(BundledFonts::textFamily());
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

} // namespace velanto
