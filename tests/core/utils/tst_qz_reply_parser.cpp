/*
 * Checks how text from a device becomes records, single values and zone state, and which line
 * counts as the answer to a request. Two styles of reading are kept apart: parseResponse splits a
 * block into lines and silently drops what it doesn't recognise, while the single-reply readers
 * treat the text as one reply and throw when it has no comma. Records from the first style feed
 * groupedByCmd and ZoneData::fromResponse, which turns one record into one zone value. As QtTest
 * requires, the columns declared in a _data slot must match the QFETCH names and types in its
 * partner.
 */
#include <QtTest>

#include "core/models/zone_data.h"
#include "core/utils/app_exception.h"
#include "core/utils/qz_reply_parser.h"

using namespace velanto;
using C = OrvanaCommands;

// These types serve as test columns, which are stored and fetched through Qt's metatype system.
Q_DECLARE_METATYPE(velanto::AllZonesParsedResponse)
Q_DECLARE_METATYPE(velanto::ParsedResponse)
Q_DECLARE_METATYPE(velanto::MrResponse)
Q_DECLARE_METATYPE(velanto::ZoneDataValues)

namespace {
// Copies its arguments as they are, so an expected address must be written in lower case already,
// the way the parser delivers it.
ParsedResponse rec(C cmd, const QString &mac, const QString &zone, const QString &data)
{
    return ParsedResponse{cmd, mac, zone, data};
}
} // namespace

class tst_qz_reply_parser : public QObject {
    Q_OBJECT
private slots:
    // A line is kept when the text before its first comma is an accepted command word. The second
    // field is the address, the third the zone, and the rest, commas included, is the data.
    void parseResponse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<AllZonesParsedResponse>("expected");

        // CR LF, LF and a lone CR each end a line here, giving three records. Only the address
        // changes case: ON stays in capitals, and B3,-20 stays together as one data text.
        QTest::newRow("worked example, mixed breaks, MAC lower-cased")
            << "qz_vol_set,A1B2C3,Z2,35\r\nqz_power_set,a1b2c3,Z2,ON\nqz_eq_set,a1b2c3,Z2,B3,-20\r"
            << AllZonesParsedResponse{rec(C::qzVolSet, "a1b2c3", "Z2", "35"),
                                      rec(C::qzPwrSet, "a1b2c3", "Z2", "ON"),
                                      rec(C::qzEqSet, "a1b2c3", "Z2", "B3,-20")};
        QTest::newRow("lone CR ends a line and never reaches a field")
            << "qz_vol_set,a1b2c3,Z1,40\rqz_bal_set,a1b2c3,Z1,50"
            << AllZonesParsedResponse{rec(C::qzVolSet, "a1b2c3", "Z1", "40"), rec(C::qzBalSet, "a1b2c3", "Z1", "50")};
        QTest::newRow("CR CR LF gives an empty line in between, skipped")
            << "qz_vol_set,a,Z1,1\r\r\nqz_vol_set,a,Z2,2\n\n"
            << AllZonesParsedResponse{rec(C::qzVolSet, "a", "Z1", "1"), rec(C::qzVolSet, "a", "Z2", "2")};
        QTest::newRow("leading blank skipped") << " qz_vol_set,a,Z1,40" << AllZonesParsedResponse{};
        QTest::newRow("upper-case word skipped") << "QZ_VOL_SET,a,Z1,40" << AllZonesParsedResponse{};
        QTest::newRow("no comma skipped") << "qz_vol_set" << AllZonesParsedResponse{};
        QTest::newRow("unknown qz word skipped") << "qz_nothing,a,Z1" << AllZonesParsedResponse{};
        // The command lookup does know this word, so being in the table is not enough for a line
        // to be accepted as a record.
        QTest::newRow("firmware line never accepted") << "get_firmware_version,a,123" << AllZonesParsedResponse{};
        // The word is matched before tabs are removed. Cleaning first would turn this into a valid
        // volume line, whereas tabs in later fields are simply dropped.
        QTest::newRow("tab glued to the word skipped") << "qz_vol_set\t,a,Z1,3" << AllZonesParsedResponse{};
        QTest::newRow("error text is not a state line") << "ERROR,a1b2c3" << AllZonesParsedResponse{};
        // Missing trailing fields become empty strings and the record is still produced, so a
        // consumer must expect an empty zone id.
        QTest::newRow("two fields: empty zone and data")
            << "qz_par_default_set,A1B2C3" << AllZonesParsedResponse{rec(C::qzParDefaultSet, "a1b2c3", "", "")};
        QTest::newRow("three fields: empty data")
            << "qz_vol_set,a,Z1" << AllZonesParsedResponse{rec(C::qzVolSet, "a", "Z1", "")};
        QTest::newRow("empty fields count")
            << "qz_group_set,a,1," << AllZonesParsedResponse{rec(C::qzGroupSet, "a", "1", "")};
        // Everything after the third comma is data, so the empty entry before Z2 and the one after
        // it survive as ",Z2,". Skipping empty parts when splitting would lose them.
        QTest::newRow("empty fields kept inside data")
            << "qz_group_set,a,1,,Z2," << AllZonesParsedResponse{rec(C::qzGroupSet, "a", "1", ",Z2,")};
        QTest::newRow("tabs removed from every field")
            << "qz_eq_all_set,a\tb,Z\t1,1\t0,2,3,4,5,6"
            << AllZonesParsedResponse{rec(C::qzEqSetAll, "ab", "Z1", "10,2,3,4,5,6")};
        QTest::newRow("empty text") << "" << AllZonesParsedResponse{};
    }
    void parseResponse()
    {
        QFETCH(QString, text);
        QFETCH(AllZonesParsedResponse, expected);
        QCOMPARE(QzCmdBuilder::parseResponse(text), expected);
    }

    // The result is the last field without its line end. With only two fields it is empty, so the
    // address is never mistaken for a value.
    void parseResponseSingle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("value ending in CR LF") << "qz_power_set,a1b2c3,Z1,on\r\n" << "on";
        QTest::newRow("last field of many") << "qz_group_get,a,1,Z1,Z2\r\n" << "Z2";
        QTest::newRow("three fields gives the target") << "qz_exp_mode_set,a,master\r\n" << "master";
        QTest::newRow("two fields gives empty") << "qz_par_default_set,a\r\n" << "";
        // The whole text is split at commas only, so the answer is the last piece of the last
        // line. Text holding several replies belongs in parseResponse.
        QTest::newRow("several lines are not split") << "qz_vol_set,a,Z1,1\nqz_vol_set,a,Z2,2\n" << "2";
    }
    void parseResponseSingle()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QzCmdBuilder::parseResponseSingle(text), expected);
    }

    // Takes the third field and ignores whatever follows it. A reply that begins with the unknown
    // command text gives RE8r8 instead of an error.
    void parseResponseModel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("third field") << "qz_leds_cfg_get,a1b2c3,RA4z4,1,2\r\n" << "RA4z4";
        QTest::newRow("third field cleaned") << "qz_leds_cfg_get,a1b2c3,DEZOR\r\n" << "DEZOR";
        QTest::newRow("unknown command whatever follows") << "Unknown command!,x,RA4z4" << "RE8r8";
        // This reply has no comma, so the unknown command test has to come before the check that
        // throws for a missing one.
        QTest::newRow("unknown command without comma") << "Unknown command!\r\n" << "RE8r8";
        QTest::newRow("two fields") << "qz_leds_cfg_get,a1b2c3\r\n" << "";
    }
    void parseResponseModel()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QzCmdBuilder::parseResponseModel(text), expected);
    }

    // Without a comma there is no field to read, and the single-reply readers report that by
    // throwing AppException. parseResponse skips the same text quietly.
    void replyWithoutCommaFails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word only") << "qz_vol_set\r\n";
        QTest::newRow("empty") << "";
    }
    void replyWithoutCommaFails()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(AppException, QzCmdBuilder::parseResponseSingle(text));
        QVERIFY_THROWS_EXCEPTION(AppException, QzCmdBuilder::parseResponseModel(text));
        QVERIFY_THROWS_EXCEPTION(AppException, QzCmdBuilder::_parseMrResponse(text, false));
    }

    // The single flag decides what happens after the third field: false keeps the rest joined,
    // true takes only the last field. For members Z1 and Z2 that gives "Z1,Z2" or "Z2".
    void parseMrResponse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("single");
        QTest::addColumn<MrResponse>("expected");
        QTest::newRow("group members joined") << "qz_group_set,A1B2C3,1,Z1,Z2\r\n" << false
                                              << MrResponse{"qz_group_set", "a1b2c3", "1", "Z1,Z2"};
        // The word null is ordinary text here and is kept as the target.
        QTest::newRow("three fields, not single: empty value")
            << "qz_group_set,a,null\r\n" << false << MrResponse{"qz_group_set", "a", "null", ""};
        QTest::newRow("single takes the last") << "qz_group_set,a,1,Z1,Z2\r\n" << true
                                               << MrResponse{"qz_group_set", "a", "1", "Z2"};
        // The tab and line end are removed and the address is lower-cased. Even with single set,
        // the value stays empty, because the last field is the address.
        QTest::newRow("two fields") << "qz_par_default_set,A\t\r\n" << true
                                    << MrResponse{"qz_par_default_set", "a", "", ""};
    }
    void parseMrResponse()
    {
        QFETCH(QString, text);
        QFETCH(bool, single);
        QFETCH(MrResponse, expected);
        QCOMPARE(QzCmdBuilder::_parseMrResponse(text, single), expected);
    }

    // Which line a request/response exchange takes as its answer; every other
    // line is a change pushed by another controller.
    void answersRequest_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("answers");
        const QString powerZ1 = QStringLiteral("qz_power_get,a1b2c3,Z1");
        // A query is answered by the set form of its own command, so the words are compared after
        // mapping get to set, and then the targets are compared.
        QTest::newRow("set form, same zone") << powerZ1 << QStringLiteral("qz_power_set,a1b2c3,Z1,ON") << true;
        QTest::newRow("another controller's volume")
            << powerZ1 << QStringLiteral("qz_vol_set,a1b2c3,Z1,40") << false;
        QTest::newRow("same word, another zone") << powerZ1 << QStringLiteral("qz_power_set,a1b2c3,Z2,ON") << false;
        // The error text stands where the zone would be, so it has to be accepted before the
        // targets are compared, or the request would go unanswered.
        QTest::newRow("device error") << powerZ1 << QStringLiteral("qz_power_get,a1b2c3,ERROR simulated") << true;
        // This text names neither command nor device, so it can't be matched field by field and is
        // taken as the answer.
        QTest::newRow("unknown command") << QStringLiteral("qz_leds_cfg_get,a1b2c3")
                                         << QStringLiteral("Unknown command!") << true;
        QTest::newRow("equaliser lock") << QStringLiteral("qz_eq_set,a1b2c3,Z1,B1,20")
                                        << QStringLiteral("qz_eq_set,a1b2c3,Z1,lock_error") << true;
        // The request has no target of its own, so the third field of the reply is not held
        // against it.
        QTest::newRow("model in the target's place")
            << QStringLiteral("qz_leds_cfg_get,a1b2c3") << QStringLiteral("qz_leds_cfg_get,a1b2c3,RA4z4") << true;
        QTest::newRow("mode refusal answers its own request")
            << QStringLiteral("qz_zone_mode_set,a1b2c3,Z1,mono")
            << QStringLiteral("qz_zone_mode_set,a1b2c3,Z1,zone_mode_error") << true;
        // A refusal in the value field doesn't override the target check: Z2 is not Z1, so the
        // waiting request must not be ended by it.
        QTest::newRow("mode refusal of another pair")
            << QStringLiteral("qz_zone_mode_set,a1b2c3,Z1,mono")
            << QStringLiteral("qz_zone_mode_set,a1b2c3,Z2,zone_mode_error") << false;
        QTest::newRow("group by number") << QStringLiteral("qz_group_get,a1b2c3,2")
                                         << QStringLiteral("qz_group_set,a1b2c3,2,Z1,Z3") << true;
        // ZALL in the request matches a line for a single zone, here Z4. The devices's answer need
        // not repeat ZALL.
        QTest::newRow("whole-device query, any zone")
            << QStringLiteral("qz_vol_get,a1b2c3,ZALL") << QStringLiteral("qz_vol_set,a1b2c3,Z4,12") << true;
        // Ids are compared whole. Z1L and Z1R share a number but are separate targets.
        QTest::newRow("half of a pair") << QStringLiteral("qz_lim_per_get,a1b2c3,Z1L")
                                        << QStringLiteral("qz_lim_per_set,a1b2c3,Z1R,80") << false;
    }
    void answersRequest()
    {
        QFETCH(QString, request);
        QFETCH(QString, line);
        QFETCH(bool, answers);
        QCOMPARE(QzCmdBuilder::answersRequest(request, line), answers);
    }

    void groupedByCmd()
    {
        QCOMPARE(QzCmdBuilder::groupedByCmd({}), QList<C>{});
        AllZonesParsedResponse records;
        for (int i = 1; i <= 5; ++i)
            records.append(rec(C::qzVolSet, "a", QStringLiteral("Z%1").arg(i), "1"));
        // Splits the volume records into a run of two and a run of three. The result still names
        // volume once, so repeats are removed across the whole list and not just between
        // neighbours.
        records.insert(2, rec(C::qzPwrSet, "a", "Z1", "on"));
        QCOMPARE(QzCmdBuilder::groupedByCmd(records), (QList<C>{C::qzVolSet, C::qzPwrSet}));
    }

    void fromResponse_data()
    {
        QTest::addColumn<ParsedResponse>("record");
        QTest::addColumn<ZoneDataValues>("values");
        // Builds expected values with one member set and the rest at their defaults, so the
        // comparison also fails if fromResponse fills in a member it shouldn't.
        auto v = [](auto setter) { ZoneDataValues values; setter(values); return values; };
        QTest::newRow("power ON in upper case") << rec(C::qzPwrSet, "a", "Z2", "ON")
                                                << v([](auto &x) { x.power = true; });
        // Only the word on, in either case, reads as true. Other text gives false and not an unset
        // value.
        QTest::newRow("power anything else") << rec(C::qzPwrSet, "a", "Z2", "onn")
                                             << v([](auto &x) { x.power = false; });
        QTest::newRow("volume") << rec(C::qzVolSet, "a", "Z2", "35") << v([](auto &x) { x.volume = 35; });
        // Text that can't be read as an integer gives 0 here, so a volume of 0 in the result may
        // also mean an empty or malformed field.
        QTest::newRow("volume empty is 0") << rec(C::qzVolSet, "a", "Z2", "") << v([](auto &x) { x.volume = 0; });
        QTest::newRow("volume with blank is 0") << rec(C::qzVolSet, "a", "Z2", " 3") << v([](auto &x) { x.volume = 0; });
        QTest::newRow("volume out of range is 0")
            << rec(C::qzVolSet, "a", "Z2", "99999999999") << v([](auto &x) { x.volume = 0; });
        QTest::newRow("balance negative") << rec(C::qzBalSet, "a", "Z1", "-12") << v([](auto &x) { x.balance = -12; });
        // The whole data text "B1,20" is tried as one number and fails, so the band and its gain
        // are not available from this value.
        QTest::newRow("eq payload is not an integer") << rec(C::qzEqSet, "a", "Z1", "B1,20")
                                                      << v([](auto &x) { x.equalizer = 0; });
        QTest::newRow("channel unchanged") << rec(C::qzZoneChannelSet, "a", "Z1", "CH7")
                                           << v([](auto &x) { x.channel = QStringLiteral("CH7"); });
        // Commands without a case of their own fall through to channel, which then holds text that
        // is no channel. Check the command before using the field.
        QTest::newRow("other words read as channel") << rec(C::qzEqSetAll, "a", "Z1", "1,2,3,4,5,6")
                                                     << v([](auto &x) { x.channel = QStringLiteral("1,2,3,4,5,6"); });
    }
    void fromResponse()
    {
        QFETCH(ParsedResponse, record);
        QFETCH(ZoneDataValues, values);
        const ZoneData data = ZoneData::fromResponse(record);
        QCOMPARE(data.zoneId, record.zoneId);
        QCOMPARE(data.values, values);
    }

    // A device's number: digits after an optional sign, nothing around them.
    void readIntegerTakesDigitsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1000 for none
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("empty") << "" << -1000;
        QTest::newRow("sign alone") << "-" << -1000;
        QTest::newRow("blank before") << " 5" << -1000;
        QTest::newRow("blank after") << "5 " << -1000;
        QTest::newRow("letter inside") << "4a" << -1000;
        QTest::newRow("two signs") << "+-4" << -1000;
        // The digits are well formed but exceed the largest 32-bit int, 2147483647, so the result
        // is empty and not a wrapped or clamped number.
        QTest::newRow("beyond int") << "99999999999" << -1000;
        // Unicode classes this character as a decimal digit, so a check with QChar::isDigit would
        // let it through. The reader must test for ASCII digits.
        QTest::newRow("other script's digit") << QStringLiteral("\u0663") << -1000;
    }
    void readIntegerTakesDigitsOnly()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(QzCmdBuilder::readInteger(text).value_or(-1000), expected);
    }
};

// No GUI is started, since the parsers work on strings alone.
QTEST_GUILESS_MAIN(tst_qz_reply_parser)
#include "tst_qz_reply_parser.moc"
