#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// QR symbols: made with libqrencode, drawn our way (round modules, round
// finder patterns), read back from images with zxing-cpp.
namespace velanto::QrCode {

// A QR symbol as a square of modules; `size` is 0 when the text does not fit.
struct Symbol {
    int size = 0;
    QList<bool> modules; // row by row, true for a dark module
    bool dark(int x, int y) const { return modules.at(y * size + x); }
};

// Error correction M: a printed or photographed code survives small damage,
// and an 11-character share code still fits the smallest symbols.
Symbol encode(const QString &text);

// Draws `symbol` filling `rect` (a square), with no quiet zone: dark modules
// as dots, the three finder patterns as rounded squares.
void paint(QPainter &painter, const QRectF &rect, const Symbol &symbol, const QColor &dark);

// `text` as a square image of `pixels` with a light quiet zone around it.
QImage image(const QString &text, int pixels, const QColor &dark = Qt::black, const QColor &light = Qt::white);

// The text of the first QR code found in the image, if any.
std::optional<QString> decode(const QImage &image);
// Throws AppException when the file cannot be read as an image.
std::optional<QString> decodeFile(const QString &path);

} // namespace velanto::QrCode
