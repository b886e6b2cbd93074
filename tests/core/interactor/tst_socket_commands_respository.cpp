/*
 * Checks how SocketCommandsRespository pairs commands sent to a device with the replies that
 * follow, and how it reports a command that stays unanswered. Commands and replies meet under a
 * key made of the MAC address and the command's set form, so a query and the matching setting
 * share one entry. When the wait runs out, errorSignal takes a report text and is emptied again
 * after a short delay; timedOut() reads such a text back into device and word. Shortened time-outs
 * keep the tests quick, and each test makes its own repository, so none depends on another.
 */
#include <QtTest>

#include "core/interactor/repositories/socket_commands_respository.h"

using namespace velanto;
using namespace std::chrono_literals;
using C = OrvanaCommands;
// Lets the enum travel through QVariant, which addColumn and QFETCH need; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(velanto::OrvanaCommands)

namespace {
// Scaled down; the real values are checked over a socket in the integration tests.
const CommandTimeouts kFast{200ms, 400ms, 100ms};
const QString kMac = QStringLiteral("a1b2c3");
} // namespace

class tst_socket_commands_respository : public QObject {
    Q_OBJECT

private slots:
    void keyUsesSetForm_data()
    {
        QTest::addColumn<C>("command");
        QTest::addColumn<QString>("key");
        QTest::newRow("query") << C::qzVolGet << "a1b2c3_qz_vol_set";
        // Gives the same key as the query above, which is what lets a set-form reply answer either
        // of them.
        QTest::newRow("setting") << C::qzVolSet << "a1b2c3_qz_vol_set";
        QTest::newRow("power query") << C::qzPwrGet << "a1b2c3_qz_power_set";
        // This query counts as its own set form, so its key keeps the ending _get.
        QTest::newRow("own set form") << C::qzChannelVolGet << "a1b2c3_qz_channel_vol_get";
    }
    void keyUsesSetForm()
    {
        QFETCH(C, command);
        QFETCH(QString, key);
        QCOMPARE(SocketCommandsRespository::_toKey(kMac, command), key);
    }

    // Commands, then replies (each a set-form word), then whether the one timed
    // command is reported and with which word.
    void alternation_data()
    {
        QTest::addColumn<QList<C>>("commands");
        QTest::addColumn<QList<C>>("replies");
        QTest::addColumn<QString>("report");
        // The 200 ms wait appears in the report as seconds, 0.2; the balance query in the next row
        // waits 400 ms, hence 0.4.
        QTest::newRow("no reply") << QList<C>{C::qzVolGet} << QList<C>{} << "Cmd Timeout 0.2 - [a1b2c3][qz_vol_get]";
        QTest::newRow("balance query waits longer")
            << QList<C>{C::qzBalGet} << QList<C>{} << "Cmd Timeout 0.4 - [a1b2c3][qz_bal_get]";
        QTest::newRow("balance setting does not") << QList<C>{C::qzBalSet} << QList<C>{}
                                                  << "Cmd Timeout 0.2 - [a1b2c3][qz_bal_set]";
        QTest::newRow("one reply answers") << QList<C>{C::qzVolGet} << QList<C>{C::qzVolSet} << "";
        QTest::newRow("two replies cancel") << QList<C>{C::qzVolGet} << QList<C>{C::qzVolSet, C::qzVolSet} << "";
        QTest::newRow("three replies answer") << QList<C>{C::qzVolGet}
                                              << QList<C>{C::qzVolSet, C::qzVolSet, C::qzVolSet} << "";
        // The reply is filed under a1b2c3_qz_power_set, so the volume command's key stays
        // unanswered.
        QTest::newRow("a reply of another word does not answer")
            << QList<C>{C::qzVolGet} << QList<C>{C::qzPwrSet} << "Cmd Timeout 0.2 - [a1b2c3][qz_vol_get]";
        // Query and setting share a key, so one report is expected, and it names the word sent
        // last.
        QTest::newRow("second command of a key replaces the first")
            << QList<C>{C::qzVolGet, C::qzVolSet} << QList<C>{} << "Cmd Timeout 0.2 - [a1b2c3][qz_vol_set]";
    }
    void alternation()
    {
        QFETCH(QList<C>, commands);
        QFETCH(QList<C>, replies);
        QFETCH(QString, report);
        SocketCommandsRespository repository(kFast);
        QStringList seen;
        // Records each value the signal takes, the return to empty included, so a surplus report
        // would lengthen the list.
        connect(&repository, &SocketCommandsRespository::errorSignalChanged, this,
                [&] { seen.append(repository.errorSignal()); });
        for (C command : commands)
            repository.addCommand(kMac, command);
        for (C reply : replies)
            repository.addResponse(kMac, reply);
        // A key leaves the pending list on an answer as well as on a time-out, so this wait suits
        // every row.
        QTRY_VERIFY_WITH_TIMEOUT(repository.pendingKeys().isEmpty(), 5000);
        if (report.isEmpty()) {
            QTest::qWait(300); // past the reset delay: nothing may have been written
            QCOMPARE(seen, QStringList{});
        } else {
            // The report comes first, then the empty text that follows after the reset delay.
            QTRY_COMPARE_WITH_TIMEOUT(seen, (QStringList{report, QString()}), 5000);
        }
    }

    // An announcement before the command does not answer it: only a reply
    // after the command counts, so an unanswered command is still reported.
    void announcementBeforeTheCommandDoesNotAnswerIt()
    {
        SocketCommandsRespository repository(kFast);
        QStringList seen;
        connect(&repository, &SocketCommandsRespository::errorSignalChanged, this,
                [&] { seen.append(repository.errorSignal()); });
        repository.addResponse(kMac, C::qzVolSet);
        repository.addCommand(kMac, C::qzVolSet);
        // Whatever the early reply left behind, the key must not count as answered once the
        // command has been sent.
        QCOMPARE(repository.answeredKeys(), QStringList{});
        QTRY_COMPARE_WITH_TIMEOUT(seen.value(0), QStringLiteral("Cmd Timeout 0.2 - [a1b2c3][qz_vol_set]"), 5000);
    }

    // A query and a setting share a key: the query's reply does not answer
    // the setting sent after it, whose silence is reported.
    void queryReplyDoesNotAnswerTheSettingAfterIt()
    {
        SocketCommandsRespository repository(kFast);
        QStringList seen;
        connect(&repository, &SocketCommandsRespository::errorSignalChanged, this,
                [&] { seen.append(repository.errorSignal()); });
        repository.addCommand(kMac, C::qzVolGet);
        repository.addCommand(kMac, C::qzVolSet);
        repository.addResponse(kMac, C::qzVolSet);
        // Two commands went out and one reply came, which is credited to the query sent first; the
        // setting is still open.
        QVERIFY(repository.hasUnanswered());
        QTRY_COMPARE_WITH_TIMEOUT(seen.value(0), QStringLiteral("Cmd Timeout 0.2 - [a1b2c3][qz_vol_set]"), 5000);
        // Once reported, the command is no longer waiting for an answer.
        QVERIFY(!repository.hasUnanswered());
    }

    void shutdownSilencesPendingCommands()
    {
        SocketCommandsRespository repository(kFast);
        int changes = 0;
        connect(&repository, &SocketCommandsRespository::errorSignalChanged, this, [&] { ++changes; });
        repository.addCommand(kMac, C::qzVolGet);
        repository.shutdown();
        // Twice the 200 ms wait of the query, so a timer that survived shutdown() would have fired
        // by now.
        QTest::qWait(400);
        QCOMPARE(changes, 0);
        QCOMPARE(repository.pendingKeys(), QStringList{});
    }

    // A time-out report read back into its device and word; anything else
    // (a device's error line included) is no time-out.
    void timedOutReadsItsReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("mac");  // empty: not a time-out
        QTest::addColumn<QString>("word");
        QTest::newRow("as written") << "Cmd Timeout 0.2 - [a1b2c3][qz_vol_get]" << "a1b2c3" << "qz_vol_get";
        // An empty MAC address is still a valid report, so a result is expected here with an empty
        // mac.
        QTest::newRow("empty MAC") << "Cmd Timeout 2 - [][qz_power_set]" << "" << "qz_power_set";
        QTest::newRow("upper-case word") << "Cmd Timeout 2 - [a1][QZ_VOL_SET]" << "" << "";
        QTest::newRow("empty word") << "Cmd Timeout 2 - [a1][]" << "" << "";
        QTest::newRow("one bracket pair") << "Cmd Timeout 2 - [qz_vol_set]" << "" << "";
        // The trailing space is enough for refusal: the report has to end with the closing
        // bracket.
        QTest::newRow("text after") << "Cmd Timeout 2 - [a1][qz_vol_set] " << "" << "";
        QTest::newRow("device error") << "qz_vol_set,a1,ERROR [a1][qz_vol_set]" << "" << "";
    }
    void timedOutReadsItsReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, mac);
        QFETCH(QString, word);
        const auto read = SocketCommandsRespository::timedOut(report);
        // The word decides whether a result is expected, since the mac column is also empty in the
        // valid "empty MAC" row.
        QCOMPARE(read.has_value(), !word.isEmpty());
        if (read) {
            QCOMPARE(read->macAddress, mac);
            QCOMPARE(read->word, word);
        }
    }
};

QTEST_GUILESS_MAIN(tst_socket_commands_respository)
#include "tst_socket_commands_respository.moc"
