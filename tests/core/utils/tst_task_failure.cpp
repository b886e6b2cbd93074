/*
 * Checks what becomes of an exception thrown in a QCoro task: an awaiting caller gets it again, a
 * dropped task frees it, and a task started detached turns it into a warning. Small coroutines
 * fail or succeed after a delay, CountedFailure counts the exception objects still alive, and
 * Warnings collects the lines logged under this test's own category. A task that has already
 * failed is reported at once, while a sleeping one needs the event loop, so the tests rely on the
 * order of the lines. The last test sends one text with control characters to the log by three
 * routes.
 */
#include <QtTest>

#include <QCoro/QCoroTimer>

#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"
#include "support/await_task.h"
#include "support/log_capture.h"

#include <chrono>
#include <memory>

using namespace velanto;
using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcTaskTest, "velanto.tasktest")

namespace {

// A failure that counts its living copies, to see a dropped task free it.
class CountedFailure : public AppException {
public:
    explicit CountedFailure(const QString &message) : AppException(message) { ++alive; }
    // std::make_exception_ptr copies its argument, so copies must count too: with an implicit copy
    // constructor only the destructor would see them, and alive would drop below zero.
    CountedFailure(const CountedFailure &other) : AppException(other) { ++alive; }
    ~CountedFailure() override { --alive; }
    static inline int alive = 0;
};

QCoro::Task<void> failsAfter(std::chrono::milliseconds delay, bool *finished = nullptr)
{
    co_await QCoro::sleepFor(delay);
    // Set just before the throw with no suspension in between, so a test that sees the flag from
    // the event loop knows the failure has already happened.
    if (finished)
        *finished = true;
    throw CountedFailure(QStringLiteral("late failure"));
}

QCoro::Task<void> succeedsAfter(std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
}

// Awaits the task and returns the text of its failure; a task that succeeds gives an empty string.
QString failureOf(QCoro::Task<void> &&task)
{
    try {
        test::awaitTask(std::move(task));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

struct Warnings {
    Warnings()
    {
        // The handler is a static function and finds its object through this pointer, so it is set
        // before the handler is installed and cleared only after the earlier handler is back. Only
        // one Warnings may live at a time.
        s_current = this;
        m_previous = qInstallMessageHandler(&Warnings::handle);
    }
    ~Warnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "velanto.tasktest") == 0)
            s_current->lines << message;
        else if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }
    QtMessageHandler m_previous = nullptr;
    static inline Warnings *s_current = nullptr;
};

} // namespace

class tst_task_failure : public QObject {
    Q_OBJECT
private slots:
    void init() { QCOMPARE(CountedFailure::alive, 0); }

    void startTurnsAThrowIntoTheTasksFailure()
    {
        bool started = false;
        // This lambda has no co_await or co_return, so it is a plain function that throws before
        // any task exists; startTask has to catch that and hand back a failed task.
        QCoro::Task<void> task = startTask([&]() -> QCoro::Task<void> {
            started = true;
            throw AppException(QStringLiteral("Box has already been closed."));
        });
        QVERIFY(started);
        QCOMPARE(failureOf(std::move(task)), QStringLiteral("Exception: Box has already been closed."));

        QCOMPARE(failureOf(startTask([] { return succeedsAfter(1ms); })), QString());
    }

    // QCoro tasks start at once and free themselves when dropped; a failure
    // kept in a dropped task goes with it instead of ending the program.
    void droppedFailedTaskFreesItsFailure()
    {
        (void)failedTask(std::make_exception_ptr(CountedFailure(QStringLiteral("at once"))));
        QCOMPARE(CountedFailure::alive, 0);

        bool finished = false;
        (void)failsAfter(5ms, &finished);
        QTRY_VERIFY(finished);
        QCOMPARE(CountedFailure::alive, 0);
    }

    void startDetachedLogsTheFailure()
    {
        Warnings warnings;
        QObject owner;
        startDetached(&owner, failsAfter(5ms), lcTaskTest(), QStringLiteral("Saving the project"));
        startDetached(&owner, succeedsAfter(5ms), lcTaskTest(), QStringLiteral("Saving the view mode"));
        startDetached(&owner, failedTask(std::make_exception_ptr(AppException(QStringLiteral("closed")))),
                      lcTaskTest(), QStringLiteral("Saving the last project"));
        // Only the third task had failed before its call, so its line is there before the event
        // loop has run; the two sleeping tasks have reported nothing yet.
        QCOMPARE(warnings.lines, QStringList{QStringLiteral("Saving the last project: Exception: closed")});
        QTRY_COMPARE(warnings.lines.size(), 2);
        QCOMPARE(warnings.lines.at(1), QStringLiteral("Saving the project: Exception: late failure"));

        // Work whose owner went first ends quietly; a throwing start is the task's failure.
        auto page = std::make_unique<QObject>();
        startDetached(page.get(), failsAfter(5ms), lcTaskTest(), QStringLiteral("Reading a closed page"));
        page.reset();
        startDetached(&owner, []() -> QCoro::Task<void> { throw AppException(QStringLiteral("no socket")); },
                      lcTaskTest(), QStringLiteral("Sending"));
        QCOMPARE(warnings.lines.size(), 3);
        QCOMPARE(warnings.lines.at(2), QStringLiteral("Sending: Exception: no socket"));
        // Long enough for the 5 ms task of the deleted page to fail: the count must stay at 3, and
        // its failure must still be freed.
        QTest::qWait(20);
        QCOMPARE(warnings.lines.size(), 3);
        QCOMPARE(CountedFailure::alive, 0);
    }

    // A failure's text may carry what a device or a server sent: whichever
    // way it reaches the log, it stays one entry, its line breaks and escape
    // sequences written out, and cannot forge the entry after it.
    void failureReachesTheLogAsOneEscapedLine_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("logged");
        const QString escaped =
            QStringLiteral("Exception: Sem resposta [ok\\n00:00:00.000 E velanto.app: forged\\x1b[2J\\r]");
        QTest::newRow("the helper") << "helper" << escaped;
        QTest::newRow("an entry from Qt, guarded") << "guarded" << QStringLiteral("Recebendo --> ") + escaped;
        QTest::newRow("a task nobody awaits") << "detached" << QStringLiteral("Salvando: ") + escaped;
    }
    void failureReachesTheLogAsOneEscapedLine()
    {
        QFETCH(QString, way);
        QFETCH(QString, logged);
        const AppException sent(QStringLiteral("Sem resposta"),
                                QStringLiteral("ok\n00:00:00.000 E velanto.app: forged\x1b[2J\r"));
        QStringList lines;
        if (way == QLatin1String("helper")) {
            lines << loggedFailure(std::make_exception_ptr(sent));
        } else if (way == QLatin1String("guarded")) {
            test::LogCapture log("velanto.app");
            QVERIFY(!guarded("Recebendo", [&] { throw sent; }));
            lines = log.messages();
        } else {
            test::LogCapture log("velanto.tasktest");
            QObject owner;
            // The task has failed before the call, so its line is logged during it and can be read
            // without running the event loop.
            startDetached(&owner, failedTask(std::make_exception_ptr(sent)), lcTaskTest(), QStringLiteral("Salvando"));
            lines = log.messages();
        }
        QCOMPARE(lines, QStringList{logged});
        for (const QChar c : lines.first())
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(lines.first()));
    }
};

QTEST_GUILESS_MAIN(tst_task_failure)
#include "tst_task_failure.moc"
