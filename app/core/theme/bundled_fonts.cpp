#include "core/theme/bundled_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>

#include "core/utils/log.h"

namespace velanto::BundledFonts {

namespace {
const QString kFontDir = QStringLiteral(":/velanto/fonts");
}

void load()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    QDirIterator it(kFontDir, {QStringLiteral("*.ttf")});
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFontDatabase::addApplicationFont(file) < 0)
            qCWarning(lcApp).noquote() << "Cannot load the bundled font" << file;
    }
    QFont font(textFamily());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

QString textFamily()
{
    return QStringLiteral("Roboto");
}

QString iconFamily()
{
    return QStringLiteral("Material Icons");
}

} // namespace velanto::BundledFonts
