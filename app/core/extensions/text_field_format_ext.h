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

TextEditingValue applyFormatters(const QList<std::shared_ptr<const TextInputFormatter>> &formatters,
                                 const TextEditingValue &oldValue, const TextEditingValue &newValue);
} // namespace TextFieldFormatExt

// Attaches formatters to a QML TextField / TextInput:
//   TextField { id: code; TextFieldFormatter { target: code; upperCase: true } }
class TextFieldFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool upperCase READ upperCase WRITE setUpperCase NOTIFY upperCaseChanged)
public:
    explicit TextFieldFormatter(QObject *parent = nullptr);

    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    bool upperCase() const { return m_upperCase; }
    void setUpperCase(bool on);

signals:
    void targetChanged();
    void upperCaseChanged();

private slots:
    void onTextEdited();

private:
    TextEditingValue readTarget() const;
    QPointer<QObject> m_target;
    bool m_upperCase = false;
    bool m_applying = false;
    TextEditingValue m_last;
};

} // namespace velanto
