#include "core/theme/bundled_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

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
    // No name filter: the iterator would match it with a regular expression,
    // and nothing else at start needs that engine.
    QDirIterator it(kFontDir, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String(".ttf")))
            continue;
        // Loading by name would copy each font onto the heap, and the font
        // engine would read it a second time; the uncompressed resource lies
        // in the mapped library and serves both without a copy.
        const QResource resource(file);
        const bool inPlace = resource.compressionAlgorithm() == QResource::NoCompression && resource.data();
        const int id = inPlace ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                     reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())))
                               : QFontDatabase::addApplicationFont(file);
        if (id < 0)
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
