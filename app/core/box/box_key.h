#pragma once

#include <QHashFunctions>
#include <QString>

namespace velanto {

// A box key is either an unsigned 32-bit integer or a text of at most 255
// UTF-8 bytes; the application only uses text keys.
class BoxKey {
public:
    BoxKey(const QString &text) : m_isText(true), m_text(text) {}
    BoxKey(const char *text) : m_isText(true), m_text(QString::fromUtf8(text)) {}
    static BoxKey integer(quint32 id) { return BoxKey(id); }

    bool isText() const { return m_isText; }
    QString text() const { return m_text; }
    quint32 id() const { return m_id; }
    QString toString() const { return m_isText ? m_text : QString::number(m_id); }

    friend bool operator==(const BoxKey &a, const BoxKey &b)
    {
        return a.m_isText == b.m_isText && (a.m_isText ? a.m_text == b.m_text : a.m_id == b.m_id);
    }
    friend size_t qHash(const BoxKey &key, size_t seed = 0)
    {
        return key.m_isText ? qHash(key.m_text, seed) : qHash(key.m_id, seed ^ 0x9e3779b9u);
    }

private:
    explicit BoxKey(quint32 id) : m_isText(false), m_id(id) {}

    bool m_isText;
    quint32 m_id = 0;
    QString m_text;
};

} // namespace velanto
