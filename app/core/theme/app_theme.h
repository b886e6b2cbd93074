#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/theme/material_scheme.h"

namespace velanto {

// The shell's theme as the screens read it: the colour set in use (dark: the
// theme mode is fixed), the app bar colour, state layers and the text styles.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(velanto::ColorScheme colors READ colors CONSTANT)
    Q_PROPERTY(QColor appBarColor READ appBarColor CONSTANT)
    Q_PROPERTY(QColor disabledColor READ disabledColor CONSTANT)
    Q_PROPERTY(QColor disabledLabelColor READ disabledLabelColor CONSTANT)
    Q_PROPERTY(QColor barrierColor READ barrierColor CONSTANT)
    Q_PROPERTY(QColor toastColor READ toastColor CONSTANT)
    Q_PROPERTY(QColor toastErrorColor READ toastErrorColor CONSTANT)
    Q_PROPERTY(QColor toastSuccessColor READ toastSuccessColor CONSTANT)
    Q_PROPERTY(QColor toastInformationColor READ toastInformationColor CONSTANT)
    Q_PROPERTY(QColor onToastColor READ onToastColor CONSTANT)
    Q_PROPERTY(QColor onToastVariantColor READ onToastVariantColor CONSTANT)
    Q_PROPERTY(QColor iconButtonHoverColor READ iconButtonHoverColor CONSTANT)
    Q_PROPERTY(QColor iconButtonPressedColor READ iconButtonPressedColor CONSTANT)
    Q_PROPERTY(QColor appBarButtonPressedColor READ appBarButtonPressedColor CONSTANT)
    Q_PROPERTY(QColor zoneRowPressedColor READ zoneRowPressedColor CONSTANT)
    Q_PROPERTY(QColor currentZoneRowColor READ currentZoneRowColor CONSTANT)
    Q_PROPERTY(QColor outlinedButtonHoverColor READ outlinedButtonHoverColor CONSTANT)
    Q_PROPERTY(QColor outlinedButtonPressedColor READ outlinedButtonPressedColor CONSTANT)
    Q_PROPERTY(QColor cardButtonHoverColor READ cardButtonHoverColor CONSTANT)
    Q_PROPERTY(QColor cardHeaderHoverColor READ cardHeaderHoverColor CONSTANT)
    Q_PROPERTY(QColor switchHandleShadowColor READ switchHandleShadowColor CONSTANT)
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)
    Q_PROPERTY(int pageTransitionDuration READ pageTransitionDuration CONSTANT)
    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
public:
    explicit AppTheme(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Orvana"); }
    ColorScheme colors() const { return m_colors; }
    QColor appBarColor() const { return QColor(0x00, 0x30, 0x2F); }
    // What the toolkit's dark theme uses for disabled controls: white at 38 %.
    QColor disabledColor() const { return QColor(255, 255, 255, 97); }
    // The label of a disabled filled button: white at 70 %.
    QColor disabledLabelColor() const { return QColor(255, 255, 255, 179); }
    // Covers a page that cannot be used for now: black at 40 %.
    QColor barrierColor() const { return QColor(0, 0, 0, 102); }
    // Toasts are dark cards with the kind's accent, whatever the page below.
    QColor toastColor() const { return QColor(0x1F, 0x28, 0x28); }
    QColor toastErrorColor() const { return QColor(0xE5, 0x48, 0x4D); }
    QColor toastSuccessColor() const { return QColor(0x30, 0xA4, 0x6C); }
    QColor toastInformationColor() const { return QColor(0x3E, 0x8E, 0xD0); }
    QColor onToastColor() const { return QColor(255, 255, 255); }
    // A toast's description and close icon: white at 75 %.
    QColor onToastVariantColor() const { return QColor(255, 255, 255, 191); }
    // State layers: the translucent colour over a control while it is hovered,
    // focused or pressed. One per use, so that one control's feedback can
    // change without the others'. White ones sit on the dark app bar and
    // lists, grey ones on the configuration cards.
    QColor iconButtonHoverColor() const { return QColor::fromRgbF(1, 1, 1, 0.06f); }
    QColor iconButtonPressedColor() const { return QColor::fromRgbF(1, 1, 1, 0.12f); }
    QColor appBarButtonPressedColor() const { return QColor::fromRgbF(1, 1, 1, 0.12f); }
    QColor zoneRowPressedColor() const { return QColor::fromRgbF(1, 1, 1, 0.06f); }
    QColor currentZoneRowColor() const { return QColor::fromRgbF(1, 1, 1, 0.04f); }
    QColor outlinedButtonHoverColor() const { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.12f); }
    QColor outlinedButtonPressedColor() const { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f); }
    QColor cardButtonHoverColor() const { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.12f); }
    QColor cardHeaderHoverColor() const { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.1f); }
    // The switch handle's shadow, drawn as a plain disc: black at 25 %.
    QColor switchHandleShadowColor() const { return QColor(0, 0, 0, 64); }
    int animationDuration() const { return 200; }
    int pageTransitionDuration() const { return 300; }
    QString iconFont() const;
    QFont titleLarge() const { return font(22, QFont::Normal); }
    QFont titleMedium() const { return font(16, QFont::Medium); }
    QFont titleSmall() const { return font(14, QFont::Medium); }
    QFont bodyMedium() const { return font(14, QFont::Normal); }

private:
    static QFont font(int pixelSize, QFont::Weight weight);
    ColorScheme m_colors;
};

} // namespace velanto
