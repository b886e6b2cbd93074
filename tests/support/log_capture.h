/*
 * Works as the process-wide Qt message handler, a plain function that finds its object through a
 * static pointer, so only one capture can be active at a time. Stored messages are then read back
 * as a list, counted or searched by prefix.
 */
#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Collects the messages of one logging category while it lives (debug
// included) and passes every other message on to the previous handler.
namespace test {

class LogCapture {
public:
    explicit LogCapture(const char *category) : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        QLoggingCategory::setFilterRules(QString::fromLatin1(category) + QStringLiteral(".debug=true"));
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList messages() const { return m_messages; }
    // Counts messages equal to the whole text, not those that merely contain it.
    int count(const QString &message) const { return int(m_messages.count(message)); }
    bool containsPrefix(const QString &prefix) const
    {
        for (const QString &m : m_messages)
            if (m.startsWith(prefix))
                return true;
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *self = s_current;
        if (self && context.category && qstrcmp(context.category, self->m_category) == 0)
            self->m_messages << message;
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    // Only the pointer is kept, so the name must outlive the capture, as a string literal does.
    const char *m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
    static inline LogCapture *s_current = nullptr;
};

} // namespace test
