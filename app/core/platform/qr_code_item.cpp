/*
 * Draws a text as a QR symbol inside a Qt Quick item. Setting the text encodes it once and keeps
 * the symbol, so repaints and colour changes reuse it. Each setter returns early on an equal
 * value, which spares a needless signal and repaint.
 */
#include "core/platform/qr_code_item.h"

#include <QPainter>

namespace velanto {

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void QrCodeItem::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Encoded before textChanged() goes out, because `modules` notifies through the same signal
    // and reads the new symbol.
    m_symbol = QrCode::encode(text);
    emit textChanged();
    update();
}

void QrCodeItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void QrCodeItem::setBackground(const QColor &background)
{
    if (m_background == background)
        return;
    m_background = background;
    emit backgroundChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_background);
    painter->drawRoundedRect(square, side * 0.06, side * 0.06);
    if (m_symbol.size == 0)
        return;
    // Two modules of quiet zone keep the code readable on any card colour.
    const qreal module = side / (m_symbol.size + 4);
    // With 21 modules on a side of 100, a module is 100 / 25 = 4; an inset of 8 per edge leaves 84
    // = 21 * 4.
    QrCode::paint(*painter, square.adjusted(2 * module, 2 * module, -2 * module, -2 * module), m_symbol, m_color);
}

} // namespace velanto
