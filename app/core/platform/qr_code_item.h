#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/platform/qr_code.h"

namespace velanto {

// Shows `text` as a QR code filling the item (a square), on `background`.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCodeView)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY backgroundChanged)
    // Modules in the symbol's side; 0 when there is nothing to show.
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor background() const { return m_background; }
    void setBackground(const QColor &background);
    int modules() const { return m_symbol.size; }

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void colorChanged();
    void backgroundChanged();

private:
    QString m_text;
    QrCode::Symbol m_symbol;
    QColor m_color = Qt::black;
    QColor m_background = Qt::white;
};

} // namespace velanto
