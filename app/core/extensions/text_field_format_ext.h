#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace velanto {

// The state of a text field around one edit.
struct TextEditingValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;
    int composingStart = -1; // -1: no composing region
    int composingEnd = -1;
    bool operator==(const TextEditingValue &) const = default;
};

class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) const = 0;
};

namespace TextFieldFormatExt {
// One formatter: the edited text upper-cased, caret and selection where the
// user left them, composing region cleared.
QList<std::shared_ptr<const TextInputFormatter>> upperCase();
// One formatter: every occurrence of `text` removed.
QList<std::shared_ptr<const TextInputFormatter>> deny(const QString &text);
// One formatter: the text cut to `length` characters.
QList<std::shared_ptr<const TextInputFormatter>> lengthLimit(int length);

TextEditingValue applyFormatters(const QList<std::shared_ptr<const TextInputFormatter>> &formatters,
                                 const TextEditingValue &oldValue, const TextEditingValue &newValue);
} // namespace TextFieldFormatExt

// Attaches formatters to a QML TextField / TextInput, applied in this order:
// upper case, removal of `denied`, cut to `maxLength` (when not negative).
//   TextField { id: code; TextFieldFormatter { target: code; upperCase: true } }
class TextFieldFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool upperCase READ upperCase WRITE setUpperCase NOTIFY upperCaseChanged)
    Q_PROPERTY(QString denied READ denied WRITE setDenied NOTIFY deniedChanged)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY maxLengthChanged)
public:
    explicit TextFieldFormatter(QObject *parent = nullptr);

    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    bool upperCase() const { return m_upperCase; }
    void setUpperCase(bool on);
    QString denied() const { return m_denied; }
    void setDenied(const QString &text);
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);

signals:
    void targetChanged();
    void upperCaseChanged();
    void deniedChanged();
    void maxLengthChanged();

private slots:
    void onTextEdited();

private:
    TextEditingValue readTarget() const;
    QPointer<QObject> m_target;
    bool m_upperCase = false;
    QString m_denied;
    int m_maxLength = -1;
    bool m_applying = false;
    TextEditingValue m_last;
};

} // namespace velanto
