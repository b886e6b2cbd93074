/*
 * Checks how BaseController moves between page states while it runs a coroutine, records an error
 * or is disposed, how it keeps reactions per owner, and that Debouncer runs just the last of a
 * burst of calls. Short timer coroutines stand in for real work, and their tasks are awaited
 * through test::awaitTask, so results and exceptions arrive by way of the event loop. Listeners
 * and counters record what the controller announced, which lets the checks cover the order and
 * number of notifications as well as the final state.
 */
#include <QtTest>

#include <QCoro/QCoroTimer>
#include <QCoro/QCoroTask>

#include "core/interactor/controllers/base_controller.h"
#include "core/utils/debouncer.h"
#include "support/await_task.h"

using namespace velanto;

namespace {

// Suspends on a 10 ms timer before returning, so the task is still unfinished when the caller
// receives it and the controller has to stay in its loading state meanwhile.
QCoro::Task<int> succeedLater(int value)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    co_return value;
}

// Awaits first, so the exception is raised after a resumption and reaches the caller through the
// awaited task.
QCoro::Task<int> failLater(QString message)
{
    co_await succeedLater(0);
    throw AppException(message);
}

class Probe : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged BINDABLE bindableValue)
public:
    int value() const { return m_value; }
    // A plain assignment is enough: the bindable property emits valueChanged itself, and it
    // notifies nobody when the new value equals the old one.
    void setValue(int v) { m_value = v; }
    QBindable<int> bindableValue() { return &m_value; }
signals:
    void valueChanged();

private:
    Q_OBJECT_BINDABLE_PROPERTY(Probe, int, m_value, &Probe::valueChanged)
};

} // namespace

class tst_base_controller : public QObject {
    Q_OBJECT
private slots:
    void runSuccessReturnsToInitial()
    {
        BaseController c;
        QStringList seen;
        c.addListener([&](const PageState &s) { seen << s.toString(); });
        const int result = test::awaitTask(c.run<int>([] { return succeedLater(7); }, true));
        QCOMPARE(result, 7);
        // Exactly two entries: adding the listener does not report the state the controller is
        // already in.
        QCOMPARE(seen, (QStringList{"LoadingState", "InitialState"}));
    }

    void runFailure_data()
    {
        QTest::addColumn<bool>("setError");
        QTest::addColumn<QString>("finalState");
        QTest::newRow("recorded") << true << "ErrorState<Exception> [Exception: falhou]";
        // Without setError the failure reaches just the awaiting caller, and the page returns to
        // its initial state.
        QTest::newRow("not recorded") << false << "InitialState";
    }

    void runFailure()
    {
        QFETCH(bool, setError);
        QFETCH(QString, finalState);
        BaseController c;
        // The final state alone would not reveal a swallowed exception in the "not recorded" row,
        // so the catch is tracked separately.
        bool caught = false;
        try {
            test::awaitTask(c.run<int>([] { return failLater("falhou"); }, setError));
        } catch (const AppException &e) {
            caught = true;
            QCOMPARE(e.text(), QStringLiteral("Exception: falhou"));
        }
        QVERIFY(caught);
        QCOMPARE(c.state().toString(), finalState);
    }

    void setErrorThenDispose()
    {
        BaseController c;
        int listenerCalls = 0;
        const int handle = c.addListener([&](const PageState &) { ++listenerCalls; });
        c.setError(AppException("Erro ao enviar comando"));
        QVERIFY(c.state().isError());
        // message() is the bare text, while text() and toString() put "Exception: " in front of
        // it.
        QCOMPARE(c.state().message(), QStringLiteral("Erro ao enviar comando"));
        // A second, equal-looking error is a new state and reaches listeners too.
        c.setError(AppException("Erro ao enviar comando"));
        QCOMPARE(listenerCalls, 2);
        c.baseDispose("NoSuchOwner");
        QCOMPARE(c.state().kind(), PageState::Kind::InitialState);
        c.removeListener(handle);
        c.setError(AppException("x"));
        // The third call is baseDispose returning the state to initial, which happens even for an
        // owner without reactions; the error set after removeListener adds none.
        QCOMPARE(listenerCalls, 3);
    }

    void textForms()
    {
        QCOMPARE(PageState::initial().toString(), QStringLiteral("InitialState"));
        QCOMPARE(PageState::loading().toString(), QStringLiteral("LoadingState"));
        QCOMPARE(PageState::success().toString(), QStringLiteral("SuccessState"));
        QCOMPARE(PageState::error(AppException("x")).toString(), QStringLiteral("ErrorState<Exception> [Exception: x]"));
    }

    void reactionsRunOnChangeAndDisposeByOwner()
    {
        BaseController c;
        Probe a, b;
        int runs = 0;
        // One reaction may watch several bindables, and an empty Disposer is accepted in the list.
        c.registerReactions("HomePageController",
                            {react([&] { ++runs; }, a.bindableValue(), b.bindableValue()), Disposer()});
        QCOMPARE(runs, 1); // once when registered
        a.setValue(1);
        b.setValue(2);
        // One run at registration plus one for each changed probe: 1 + 2 = 3.
        QCOMPARE(runs, 3);
        a.setValue(1); // equal write: nobody notified
        QCOMPARE(runs, 3);
        c.baseDispose("OtherOwner");
        a.setValue(5);
        QCOMPARE(runs, 4);
        c.baseDispose("HomePageController");
        a.setValue(6);
        QCOMPARE(runs, 4);
        c.baseDispose("HomePageController"); // disposers stay stored and are harmless twice
        // Registering under the same owner replaces the earlier list.
        int other = 0;
        c.registerReactions("HomePageController", {react([&] { ++other; }, b.bindableValue())});
        b.setValue(9);
        // One run at registration and one for b going from 2 to 9.
        QCOMPARE(other, 2);
    }

    void debouncerRunsOnlyLastAction()
    {
        Debouncer debouncer(200);
        QList<int> ran;
        QElapsedTimer clock;
        clock.start();
        qint64 lastCall = 0;
        qint64 ranAt = -1;
        for (int i = 0; i < 10; ++i) {
            // Read before the call, so the gap measured below cannot come out shorter than the
            // real one.
            lastCall = clock.elapsed();
            // i is captured by value, since the action runs after the loop variable is gone.
            debouncer.call([&, i] {
                ran << i;
                ranAt = clock.elapsed();
            });
            QTest::qWait(10);
        }
        QTRY_COMPARE_WITH_TIMEOUT(ran.size(), 1, 2000);
        QCOMPARE(ran.first(), 9);
        QVERIFY(ranAt - lastCall >= 200); // never earlier than one delay after the last call
        // Longer than one delay, so an action left over from an earlier call would show up here.
        QTest::qWait(300);
        QCOMPARE(ran.size(), 1);
    }
};

// A QCoreApplication gives timers and awaited tasks their event loop without needing a display.
QTEST_GUILESS_MAIN(tst_base_controller)
#include "tst_base_controller.moc"
