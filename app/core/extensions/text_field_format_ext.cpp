/*
 * Rewrites what a user types into a text field. The target's textEdited() leads to onTextEdited(),
 * which reads the field, runs the formatters its properties ask for in sequence, and writes the
 * text back if it changed. The formatters never touch the field: they take a value and return a
 * new one. The last result is kept as the old value for the next edit.
 */
#include "core/extensions/text_field_format_ext.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QVariant>

namespace velanto {

namespace {

class UpperCaseFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &, const TextEditingValue &newValue) const override
    {
        TextEditingValue out = newValue;
        out.text = newValue.text.toUpper();
        // Upper-casing can change the length (ß becomes SS), so the old composing offsets may no
        // longer fit.
        out.composingStart = -1;
        out.composingEnd = -1;
        return out;
    }
};

class DenyFormatter final : public TextInputFormatter {
public:
    explicit DenyFormatter(QString denied) : m_denied(std::move(denied)) {}
    TextEditingValue formatEditUpdate(const TextEditingValue &, const TextEditingValue &newValue) const override
    {
        TextEditingValue out = newValue;
        // remove() edits in place, hence the copy. It is case-sensitive and makes one pass:
        // denying "ab" turns "aabb" into "ab".
        out.text = QString(newValue.text).remove(m_denied);
        return out;
    }

private:
    QString m_denied;
};

class LengthLimitFormatter final : public TextInputFormatter {
public:
    explicit LengthLimitFormatter(int length) : m_length(length) {}
    TextEditingValue formatEditUpdate(const TextEditingValue &, const TextEditingValue &newValue) const override
    {
        TextEditingValue out = newValue;
        // left() counts UTF-16 units and returns the whole text for a negative length.
        out.text = newValue.text.left(m_length);
        return out;
    }

private:
    int m_length;
};

} // namespace

namespace TextFieldFormatExt {

QList<std::shared_ptr<const TextInputFormatter>> upperCase()
{
    return {std::make_shared<UpperCaseFormatter>()};
}

QList<std::shared_ptr<const TextInputFormatter>> deny(const QString &text)
{
    return {std::make_shared<DenyFormatter>(text)};
}

QList<std::shared_ptr<const TextInputFormatter>> lengthLimit(int length)
{
    return {std::make_shared<LengthLimitFormatter>(length)};
}

TextEditingValue applyFormatters(const QList<std::shared_ptr<const TextInputFormatter>> &formatters,
                                 const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    TextEditingValue value = newValue;
    // Each formatter gets the previous one's result but the same oldValue, so order matters: after
    // upper-casing, a denied "a" matches nothing.
    for (const auto &formatter : formatters)
        value = formatter->formatEditUpdate(oldValue, value);
    return value;
}

} // namespace TextFieldFormatExt

TextFieldFormatter::TextFieldFormatter(QObject *parent) : QObject(parent) {}

void TextFieldFormatter::setTarget(QObject *target)
{
    if (m_target == target)
        return;
    // Without this, edits in the former target would still run onTextEdited(), which would then
    // format the new one.
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = target;
    if (m_target) {
        // TextField and TextInput both announce user edits with textEdited().
        const int signal = m_target->metaObject()->indexOfSignal("textEdited()");
        // The target's type is known only at run time, so the signal is looked up by name; an
        // object without it is accepted but never formatted.
        if (signal >= 0)
            connect(m_target, m_target->metaObject()->method(signal), this,
                    metaObject()->method(metaObject()->indexOfSlot("onTextEdited()")));
        m_last = readTarget();
    }
    emit targetChanged();
}

void TextFieldFormatter::setUpperCase(bool on)
{
    if (m_upperCase == on)
        return;
    m_upperCase = on;
    emit upperCaseChanged();
}

void TextFieldFormatter::setDenied(const QString &text)
{
    if (m_denied == text)
        return;
    m_denied = text;
    emit deniedChanged();
}

void TextFieldFormatter::setMaxLength(int length)
{
    if (m_maxLength == length)
        return;
    m_maxLength = length;
    emit maxLengthChanged();
}

TextEditingValue TextFieldFormatter::readTarget() const
{
    TextEditingValue v;
    if (!m_target)
        return v;
    v.text = m_target->property("text").toString();
    v.selectionStart = m_target->property("selectionStart").toInt();
    v.selectionEnd = m_target->property("selectionEnd").toInt();
    return v;
}

void TextFieldFormatter::onTextEdited()
{
    if (!m_target || m_applying)
        return;
    const TextEditingValue edited = readTarget();
    // Read before the text is written, since the write may move the caret.
    const int cursor = m_target->property("cursorPosition").toInt();
    // Built afresh for each edit, so a changed property takes effect with the next edit and leaves
    // the present text alone.
    QList<std::shared_ptr<const TextInputFormatter>> formatters;
    if (m_upperCase)
        formatters.append(TextFieldFormatExt::upperCase());
    if (!m_denied.isEmpty())
        formatters.append(TextFieldFormatExt::deny(m_denied));
    if (m_maxLength >= 0)
        formatters.append(TextFieldFormatExt::lengthLimit(m_maxLength));
    const TextEditingValue formatted = TextFieldFormatExt::applyFormatters(formatters, m_last, edited);
    if (formatted.text != edited.text) {
        // Keeps the slot from running again if the write itself announces an edit.
        m_applying = true;
        m_target->setProperty("text", formatted.text);
        // The text may have shrunk. With maxLength 4, "abcde" with the caret at 5 becomes "abcd";
        // start and end are both cut to 4, so there is no selection and the caret is set to 4.
        const int length = formatted.text.size();
        const int start = std::min(formatted.selectionStart, length);
        const int end = std::min(formatted.selectionEnd, length);
        if (start != end)
            QMetaObject::invokeMethod(m_target, "select", Q_ARG(int, start), Q_ARG(int, end));
        else
            m_target->setProperty("cursorPosition", std::min(cursor, length));
        m_applying = false;
    }
    m_last = formatted;
}

} // namespace velanto
