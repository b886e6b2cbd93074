// Which command a device's line answers, and what is left unconfirmed.
#include <QtTest>

#include "core/device/pending_replies.h"

using namespace velanto;
using namespace std::chrono_literals;

namespace {
// Scaled down; the real values are checked over a socket in the integration tests.
const CommandTimeouts kFast{200ms, 400ms};
// The "volume" row below writes the address as A1B2C3 and is still compared with this value, so
// reading a line must fold the address to lower case.
const QString kMac = QStringLiteral("a1b2c3");

// Builds one line per zone, counted from Z1, as the answer to a ZALL query: 4 zones give Z1 to Z4.
// The join leaves no newline at the end, so a caller that puts two answers together has to add one
// between them.
QString lines(const QString &word, const QString &value, int zones)
{
    QStringList out;
    for (int z = 1; z <= zones; ++z)
        out << QStringLiteral("%1,a1b2c3,Z%2,%3").arg(word).arg(z).arg(value);
    return out.join(u'\n');
}
} // namespace

// Two stages are tested without any connection: DeviceLines::read turns one line into a change,
// and PendingReplies sets such changes against the commands it was told were sent. A test with a
// _data method runs once for each row.
class tst_pending_replies : public QObject {
    Q_OBJECT

    static void feed(PendingReplies &pending, const QStringList &reads)
    {
        // Each entry is split into whole lines and nothing is joined across entries, so a row must
        // not cut a line between two of them. A line that cannot be read is skipped.
        for (const QString &read : reads)
            for (const QString &line : read.split(u'\n', Qt::SkipEmptyParts))
                if (const auto change = DeviceLines::read(line))
                    pending.received(*change);
    }

private slots:
    void readsWhatALineIsAbout_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("volume") << "qz_vol_set,A1B2C3,Z3,40" << "Z3" << "40" << false;
        // A band's target takes two fields, zone and band, which leaves only -20 as the value.
        QTest::newRow("band") << "qz_eq_set,a1b2c3,Z1,B3,-20" << "Z1,B3" << "-20" << false;
        // The refusal names the zone but not the band, so its target is shorter than the target of
        // the command it refuses.
        QTest::newRow("lock refused") << "qz_eq_set,a1b2c3,Z1,lock_error" << "Z1" << "lock_error" << true;
        QTest::newRow("refused") << "qz_vol_set,a1b2c3,ERROR simulated" << "" << "ERROR simulated" << true;
        QTest::newRow("mode error is a value") << "qz_zone_mode_set,a1b2c3,Z1L,zone_mode_error" << "Z1L"
                                               << "zone_mode_error" << false;
        // The group number is the target, and all that follows it, commas included, is the value.
        QTest::newRow("group") << "qz_group_set,a1b2c3,2,Z1,Z2L" << "2" << "Z1,Z2L" << false;
        // The field after the address does not have the form of a target, so it becomes the value
        // and the target stays empty.
        QTest::newRow("model names no target") << "qz_leds_cfg_get,a1b2c3,RA4z4" << "" << "RA4z4" << false;
        QTest::newRow("reset") << "qz_par_default_set,a1b2c3" << "" << "" << false;
    }
    void readsWhatALineIsAbout()
    {
        QFETCH(QString, line);
        QFETCH(QString, target);
        QFETCH(QString, value);
        QFETCH(bool, refusal);
        const auto change = DeviceLines::read(line);
        // A failed check returns from the test here, so the lines below only dereference a filled
        // result.
        QVERIFY(change);
        QCOMPARE(change->device, kMac);
        QCOMPARE(change->target, target);
        QCOMPARE(change->value, value);
        QCOMPARE(change->refusal, refusal);
        QVERIFY(!DeviceLines::read(QStringLiteral("Unknown command!")));
        // The shape is that of a good line; the unknown word alone makes it unreadable.
        QVERIFY(!DeviceLines::read(QStringLiteral("qz_nothing,a1b2c3,Z1,4")));
    }

    // Lines sent, then the device's reads; how many commands still wait.
    // Answers that arrive together, apart or cut mid-line count one each.
    void repliesAreMatchedPerTarget_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<int>("waiting");
        const QString on = QStringLiteral("qz_eq_lock_set,a1b2c3,Z1,on");
        const QString off = QStringLiteral("qz_eq_lock_set,a1b2c3,Z1,off");
        // Both commands share word and target, so each answer may settle only one of them. The
        // device answers ON to a command sent as "on", so letter case must not matter.
        QTest::newRow("lock pair in one read")
            << QStringList{on, off} << QStringList{"qz_eq_lock_set,a1b2c3,Z1,ON\nqz_eq_lock_set,a1b2c3,Z1,OFF"} << 0;
        QTest::newRow("lock pair, one answered")
            << QStringList{on, off} << QStringList{"qz_eq_lock_set,a1b2c3,Z1,ON"} << 1;
        QTest::newRow("two zones' volumes in one read")
            << QStringList{"qz_vol_set,a1b2c3,Z1,10", "qz_vol_set,a1b2c3,Z2,20"}
            << QStringList{"qz_vol_set,a1b2c3,Z1,10\nqz_vol_set,a1b2c3,Z2,20"} << 0;
        QTest::newRow("another zone's change answers nothing")
            << QStringList{"qz_vol_set,a1b2c3,Z1,10"} << QStringList{"qz_vol_set,a1b2c3,Z2,20"} << 1;
        // The query ends in _get but its answers carry the _set word. The first read holds Z1 to
        // Z4, and section(u'\n', 4) skips those four lines to leave Z5 to Z8. The last read then
        // answers the Z6 setting.
        QTest::newRow("whole-device query across two reads")
            << QStringList{"qz_vol_get,a1b2c3,ZALL", "qz_vol_set,a1b2c3,Z6,30"}
            << QStringList{lines("qz_vol_set", "5", 4), lines("qz_vol_set", "5", 8).section(u'\n', 4),
                           "qz_vol_set,a1b2c3,Z6,30"}
            << 0;
        // Sixteen lines make two full answers of eight zones, one for each query.
        QTest::newRow("whole-device query asked twice, answered in one read")
            << QStringList{"qz_vol_get,a1b2c3,ZALL", "qz_vol_get,a1b2c3,ZALL"}
            << QStringList{lines("qz_vol_set", "5", 8) + u'\n' + lines("qz_vol_set", "5", 8)} << 0;
        // Eight lines settle one query and must not be credited to the second as well, so 2 - 1 =
        // 1 still waits.
        QTest::newRow("a whole answer counts once")
            << QStringList{"qz_vol_get,a1b2c3,ZALL", "qz_vol_get,a1b2c3,ZALL"}
            << QStringList{lines("qz_vol_set", "5", 8)} << 1;
        // The query names only Z2, yet lines for its bands B1 to B3 settle it; the later B1 line
        // is left to answer the setting.
        QTest::newRow("a zone's bands answer its equaliser query")
            << QStringList{"qz_eq_get,a1b2c3,Z2", "qz_eq_set,a1b2c3,Z2,B1,30"}
            << QStringList{"qz_eq_set,a1b2c3,Z2,B1,0\nqz_eq_set,a1b2c3,Z2,B2,0\nqz_eq_set,a1b2c3,Z2,B3,0",
                           "qz_eq_set,a1b2c3,Z2,B1,30"}
            << 0;
        QTest::newRow("a query and a setting share their answer's word")
            << QStringList{"qz_power_get,a1b2c3,Z1", "qz_power_set,a1b2c3,Z1,on"}
            << QStringList{"qz_power_set,a1b2c3,Z1,OFF\nqz_power_set,a1b2c3,Z1,ON"} << 0;
        // With nothing sent there is nothing to settle, and the count stays at 0.
        QTest::newRow("an earlier announcement answers nothing")
            << QStringList{} << QStringList{"qz_vol_set,a1b2c3,Z1,10"} << 0;
    }
    void repliesAreMatchedPerTarget()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, reads);
        QFETCH(int, waiting);
        PendingReplies pending(kMac, kFast);
        QList<UnconfirmedCommand> unconfirmed;
        connect(&pending, &PendingReplies::unconfirmed, this,
                [&](const UnconfirmedCommand &command) { unconfirmed.append(command); });
        // Every command is recorded before the first answer is fed, because an answer only counts
        // against commands already waiting.
        for (const QString &line : sent)
            pending.sent(line);
        feed(pending, reads);
        // Checked before control returns to the event loop, so no timer can have removed a command
        // yet.
        QCOMPARE(pending.waiting(), qsizetype(waiting));
        // What still waits is reported once its time is up; nothing else.
        QTRY_COMPARE_WITH_TIMEOUT(unconfirmed.size(), waiting, 5000);
        // A command that timed out has been reported and also taken off the waiting list.
        QCOMPARE(pending.waiting(), qsizetype(0));
    }

    void refusalsAndTimeOutsAreTyped()
    {
        PendingReplies pending(kMac, kFast);
        QList<UnconfirmedCommand> unconfirmed;
        connect(&pending, &PendingReplies::unconfirmed, this,
                [&](const UnconfirmedCommand &command) { unconfirmed.append(command); });
        pending.sent(QStringLiteral("qz_eq_set,a1b2c3,Z1,B3,50"));
        pending.sent(QStringLiteral("qz_vol_set,a1b2c3,Z2,10"));
        pending.sent(QStringLiteral("qz_bal_get,a1b2c3,ZALL"));
        // The refusal says only Z1, but it must find the waiting command for Z1,B3.
        feed(pending, {QStringLiteral("qz_eq_set,a1b2c3,Z1,lock_error")});
        // A refusal is reported at once, while the line is being handled, without waiting for the
        // time limit.
        QCOMPARE(unconfirmed.size(), 1);
        QCOMPARE(unconfirmed.first().reason, UnconfirmedCommand::Reason::Refused);
        QCOMPARE(unconfirmed.first().word, OrvanaCommands::qzEqSet);
        // The report carries the target of the command that was sent, not the shorter one in the
        // refusal.
        QCOMPARE(unconfirmed.first().target, QStringLiteral("Z1,B3"));
        QTRY_COMPARE_WITH_TIMEOUT(unconfirmed.size(), 3, 5000);
        // The balance query of a whole device is given longer than a setting.
        QCOMPARE(unconfirmed.at(1).text(), QStringLiteral("Cmd Timeout 0.2 - [a1b2c3][qz_vol_set]"));
        QCOMPARE(unconfirmed.at(2).text(), QStringLiteral("Cmd Timeout 0.4 - [a1b2c3][qz_bal_get]"));
        QVERIFY(unconfirmed.at(2).isQuery());
    }

    void clearForgetsWithoutReporting()
    {
        PendingReplies pending(kMac, kFast);
        int reports = 0;
        connect(&pending, &PendingReplies::unconfirmed, this, [&] { ++reports; });
        // Ten commands more than the list may hold are sent. The counter is already connected, so
        // dropping the surplus must not raise a report either.
        for (int i = 0; i < PendingReplies::kMaxPending + 10; ++i)
            pending.sent(QStringLiteral("qz_vol_set,a1b2c3,Z1,%1").arg(i % 100));
        QCOMPARE(pending.waiting(), PendingReplies::kMaxPending);
        pending.clear();
        QCOMPARE(pending.waiting(), qsizetype(0));
        // These are all settings, whose limit is 200 ms. The wait runs the event loop, so a timer
        // left over from before clear() would get its chance to fire.
        QTest::qWait(300); // past every deadline: nothing may be reported
        QCOMPARE(reports, 0);
    }
};

QTEST_GUILESS_MAIN(tst_pending_replies)
#include "tst_pending_replies.moc"
