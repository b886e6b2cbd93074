// What reaches the log of the text that devices send.
#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include "core/device/device_sessions.h"
#include "core/device/socket_extensions.h"
#include "core/device/socket_mixin.h"
#include "core/utils/log.h"
#include "support/await_task.h"

#include <memory>

using namespace velanto;

namespace {

struct Entry {
    QtMsgType type;
    QString message;
};

// Keeps the entries of the socket category, debug included.
class SocketLog {
public:
    // The handler reaches its object through s_current, so the pointer is set before the handler
    // is installed. Only one SocketLog may exist at a time, because a second would take over that
    // pointer and clear it when it ends.
    SocketLog()
    {
        s_current = this;
        // Debug entries of this category would otherwise depend on the logging rules in force.
        QLoggingCategory::setFilterRules(QStringLiteral("velanto.socket.debug=true"));
        m_previous = qInstallMessageHandler(&SocketLog::handle);
    }
    // Undone in an order that matters: the earlier handler goes back first, so that handle() is no
    // longer installed when s_current becomes null.
    ~SocketLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        s_current = nullptr;
    }

    // Picks out the entries for text that came in, known by their ten-character prefix. Other
    // entries of the category stay in m_entries but are not returned.
    QList<Entry> received() const
    {
        QList<Entry> found;
        for (const Entry &entry : m_entries) {
            if (entry.message.startsWith(QStringLiteral("[DBG] <<< ")))
                found << entry;
        }
        return found;
    }

private:
    // Static because Qt takes a plain function pointer as its message handler. Messages of other
    // categories go on to the earlier handler, so the test's own output is not swallowed.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "velanto.socket") == 0)
            s_current->m_entries << Entry{type, message};
        else if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    QList<Entry> m_entries;
    QtMessageHandler m_previous = nullptr;
    static inline SocketLog *s_current = nullptr;
};

// Received entries are debug entries of bounded length, and a long text shows
// that it was cut and how long it was.
void checkEntries(const QList<Entry> &entries, qsizetype sent)
{
    // A failed check here returns from this helper only; the calling test is marked as failed but
    // runs on.
    QVERIFY(!entries.isEmpty());
    bool cut = false;
    for (const Entry &entry : entries) {
        QCOMPARE(entry.type, QtDebugMsg);
        // Ten characters of prefix, the text up to the limit, and twenty for the note on the cut:
        // for a text of 3002 characters that note takes 19.
        QVERIFY2(entry.message.size() <= 10 + kLoggedTextLimit + 20, qPrintable(entry.message.left(40)));
        cut = cut || entry.message.endsWith(QStringLiteral(" characters)"));
    }
    // Loopback delivers a few kilobytes in one piece, and any piece over the
    // limit is cut.
    QVERIFY(cut || sent <= kLoggedTextLimit);
}

} // namespace

class tst_wire_log : public QObject {
    Q_OBJECT

    QTcpServer m_server;

    // The device's side of the next connection.
    QTcpSocket *acceptOne()
    {
        // The connection may already have arrived while the event loop ran for the client side, so
        // the queue is looked at before waiting. After five seconds without one the result is
        // null, which callers must check.
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(5000))
            return nullptr;
        // The server is the socket's parent, but the caller may delete it sooner, as the tests do
        // with unique_ptr.
        return m_server.nextPendingConnection();
    }

    // `client` connected to the test's server, and the device's side of it.
    static inline const QString kLocal = QStringLiteral("127.0.0.1");

    // A session to the server, listened to; the device's side of its connection.
    QTcpSocket *listeningSession(DeviceSessions &sessions)
    {
        // The session has to be open before it listens, and only then is the device's end fetched
        // from the server.
        DeviceSession *session = sessions.session(kLocal, QStringLiteral("a1"));
        test::awaitTask(session->open());
        session->listen();
        return acceptOne();
    }

private slots:
    // No port is given, so the system picks a free one; the tests read it back with serverPort().
    void initTestCase() { QVERIFY(m_server.listen(QHostAddress::LocalHost)); }

    void loggedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("at the limit") << QString(200, u'a') << QString(200, u'a');
        // The note gives the length of the whole text, not of the part that was kept.
        QTest::newRow("one over") << QString(201, u'a') << QString(200, u'a') + QStringLiteral("\u2026 (201 characters)");
        // A device's text cannot end the entry and forge the next one.
        QTest::newRow("line breaks written out") << QStringLiteral("qz_vol_set,a1,Z1,30\r\n")
                                                 << QStringLiteral("qz_vol_set,a1,Z1,30\\r\\n");
        QTest::newRow("other controls") << QStringLiteral("a\tb\x1b[2Jc") + QChar(0) + QChar(0x7f) + QChar(0x2028)
                                        << QStringLiteral("a\\tb\\x1b[2Jc\\x00\\x7f\\u2028");
        // The text is cut first: 200 of 201 characters remain, which includes one of the two line
        // breaks. Written out, that break takes two characters, so the logged part may be longer
        // than the limit.
        QTest::newRow("cut, then written out") << QString(199, u'a') + QStringLiteral("\n\n")
                                               << QString(199, u'a') + QStringLiteral("\\n\u2026 (201 characters)");
        // A backslash that was already in the text is not doubled.
        QTest::newRow("printable text as it is") << QStringLiteral("Sala de estar \\ Área ✓")
                                                 << QStringLiteral("Sala de estar \\ Área ✓");
    }

    void loggedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        // The qualifier is needed because this method has the same name as the function and hides
        // it.
        QCOMPARE(velanto::loggedText(text), logged);
    }

    void listenerLogsReceivedTextCut()
    {
        DeviceSessions sessions({.port = m_server.serverPort()});
        std::unique_ptr<QTcpSocket> device(listeningSession(sessions));
        QVERIFY(device);

        // Created after the connection is made, so that entries from connecting are not among
        // those checked.
        SocketLog log;
        QString delivered;
        connect(sessions.find(kLocal), &DeviceSession::received, this, [&](const QString &text) { delivered += text; });
        const QByteArray reply = QByteArray(3000, 'x') + "\r\n";
        device->write(reply);
        QTRY_VERIFY(delivered.contains(u'x'));
        // The listener must get all 3000 characters: the cut applies to the log and not to the
        // text delivered.
        QTRY_COMPARE(delivered.count(u'x'), 3000);
        checkEntries(log.received(), reply.size());
    }

    void listenerLogsLineBreaksWrittenOut()
    {
        DeviceSessions sessions({.port = m_server.serverPort()});
        std::unique_ptr<QTcpSocket> device(listeningSession(sessions));
        QVERIFY(device);

        SocketLog log;
        QString delivered;
        connect(sessions.find(kLocal), &DeviceSession::received, this, [&](const QString &text) { delivered += text; });
        // The second line has the look of a log entry of its own, and must end up inside the entry
        // for the received text.
        device->write("qz_vol_set,a1,Z1,30\r\n00:00:00.000 E velanto.app: forged\r\n");
        QTRY_VERIFY(delivered.contains(QStringLiteral("forged")));
        const QList<Entry> entries = log.received();
        QVERIFY(!entries.isEmpty());
        QString logged;
        for (const Entry &entry : entries) {
            QVERIFY2(!entry.message.contains(u'\n') && !entry.message.contains(u'\r'), qPrintable(entry.message));
            // Taking off the ten-character prefix lets the pieces be joined again, however many
            // reads the text came in.
            logged += entry.message.mid(10);
        }
        // The session has dropped the carriage returns by then.
        QCOMPARE(logged, QStringLiteral("qz_vol_set,a1,Z1,30\\n00:00:00.000 E velanto.app: forged\\n"));
    }

    void requestChannelLogsReceivedTextCut()
    {
        QObject owner;
        SocketMixin channel(&owner, m_server.serverPort());
        QVERIFY(test::awaitTask(channel.initSocket(QStringLiteral("127.0.0.1"))));
        std::unique_ptr<QTcpSocket> device(acceptOne());
        QVERIFY(device);
        const QByteArray reply = QByteArray(3000, 'y') + "\r\n";
        // The device's side answers only once the request has arrived, so the reply cannot come
        // before the channel is waiting for it.
        QObject::connect(device.get(), &QTcpSocket::readyRead, device.get(), [&] {
            device->readAll();
            device->write(reply);
        });

        SocketLog log;
        const QString text = test::awaitTask(channel.socketSender(QStringLiteral("qz_ping")));
        QVERIFY(text.startsWith(u'y'));
        // The size of the returned text is used rather than that of the reply, so a cut is
        // demanded only if more than the limit was received.
        checkEntries(log.received(), text.size());
        channel.mixinDispose();
    }
};

QTEST_GUILESS_MAIN(tst_wire_log)
#include "tst_wire_log.moc"
