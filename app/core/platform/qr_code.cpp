/*
 * Turns text into QR symbols, draws them and reads them back from pictures. encode() yields a grid
 * of modules that paint() draws as vector shapes, and image() joins the two and adds a margin.
 * decodeFile() loads a picture and hands it to decode(). A symbol of size 0 means encoding failed,
 * and the drawing code checks for it before dividing by the size.
 */
#include "core/platform/qr_code.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <memory>

#include "core/utils/app_exception.h"

namespace velanto::QrCode {

namespace {

constexpr int kFinder = 7;
// In modules, on each side; only image() adds it, so callers of paint() must leave their own
// margin.
constexpr int kQuietZone = 2;
// A decoded image larger than this is not a photo of a code but a burden.
constexpr int kMaxImageSide = 8000;

// The bottom right corner has no finder. With size 21 the far edge starts at 14: (14, 0) is
// inside, (14, 14) is not.
bool inFinder(int x, int y, int size)
{
    const bool left = x < kFinder, right = x >= size - kFinder;
    const bool top = y < kFinder, bottom = y >= size - kFinder;
    return (left && top) || (right && top) || (left && bottom);
}

// Adds nested squares 7, 5 and 3 modules wide. They show as a dark ring, a light gap and a dark
// centre only under the odd-even fill that paint() sets on the path.
void paintFinder(QPainterPath &path, QPointF origin, qreal module)
{
    const QRectF outer(origin, QSizeF(kFinder * module, kFinder * module));
    path.addRoundedRect(outer, 2.2 * module, 2.2 * module);
    path.addRoundedRect(outer.adjusted(module, module, -module, -module), 1.4 * module, 1.4 * module);
    path.addRoundedRect(outer.adjusted(2 * module, 2 * module, -2 * module, -2 * module), module, module);
}

} // namespace

Symbol encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the text.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                     &QRcode_free);
    Symbol symbol;
    if (!code)
        return symbol;
    symbol.size = code->width;
    symbol.modules.reserve(code->width * code->width);
    // Only the lowest bit tells dark from light; libqrencode uses the others to mark the module's
    // role.
    for (int i = 0; i < code->width * code->width; ++i)
        symbol.modules.append(code->data[i] & 1);
    return symbol;
}

void paint(QPainter &painter, const QRectF &rect, const Symbol &symbol, const QColor &dark)
{
    if (symbol.size == 0)
        return;
    // The smaller side decides, so the symbol stays square: 21 modules in a 210 by 300 rectangle
    // are 10 units each, drawn from the top left.
    const qreal module = std::min(rect.width(), rect.height()) / symbol.size;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // Finder modules are left out because the patterns are added whole below; dots overlapping
    // them would invert under the odd-even rule.
    for (int y = 0; y < symbol.size; ++y)
        for (int x = 0; x < symbol.size; ++x)
            if (symbol.dark(x, y) && !inFinder(x, y, symbol.size))
                path.addEllipse(QRectF(rect.left() + x * module, rect.top() + y * module, module, module));
    const qreal far = (symbol.size - kFinder) * module;
    paintFinder(path, rect.topLeft(), module);
    paintFinder(path, rect.topLeft() + QPointF(far, 0), module);
    paintFinder(path, rect.topLeft() + QPointF(0, far), module);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    painter.drawPath(path);
    painter.restore();
}

QImage image(const QString &text, int pixels, const QColor &dark, const QColor &light)
{
    QImage out(pixels, pixels, QImage::Format_ARGB32);
    out.fill(light);
    const Symbol symbol = encode(text);
    // Text that could not be encoded leaves a plain square in the light colour.
    if (symbol.size == 0)
        return out;
    // For 250 pixels and size 21 a module is 250 / 25 = 10 pixels, so the symbol starts at 20 and
    // spans 210.
    const qreal module = qreal(pixels) / (symbol.size + 2 * kQuietZone);
    QPainter painter(&out);
    paint(painter, QRectF(kQuietZone * module, kQuietZone * module, symbol.size * module, symbol.size * module), symbol,
          dark);
    return out;
}

std::optional<QString> decode(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into the pixels of `grey`, which must outlive the read. The line length
    // is passed because QImage pads rows to 4 bytes: 10 pixels take 12.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true));
    if (!result.isValid())
        return std::nullopt;
    return QString::fromStdString(result.text());
}

std::optional<QString> decodeFile(const QString &path)
{
    QImageReader reader(path);
    // Asked before read(), so an image declared wider or taller than the limit is refused without
    // being decoded; a side of exactly 8000 passes.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide))
        throw AppException(QStringLiteral("A imagem é grande demais"));
    QImage picture = reader.read();
    if (picture.isNull())
        throw AppException(QStringLiteral("Não foi possível abrir a imagem: %1").arg(reader.errorString()));
    // A readable picture without a code gives an empty result, not an exception.
    return decode(picture);
}

} // namespace velanto::QrCode
