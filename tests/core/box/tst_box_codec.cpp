/*
 * Checks the binary format of boxes at byte level, writing values with BinaryWriter and reading
 * them with BinaryReader through a TypeRegistry of record and enum layouts. Many expected bytes
 * are spelled out by hand, so a change of the stored format shows up even when writer and reader
 * still agree with each other. Failures are compared by their message through failureOf, and the
 * data functions supply rows to the test of the same name. Shared layouts are registered once in
 * initTestCase; tests that need other layouts build a store or registry of their own.
 */
#include "support/box_test_records.h"

#include "core/box/binary_reader.h"
#include "core/box/binary_writer.h"
#include "core/box/box_map.h"
#include "core/box/frame_codec.h"
#include "core/box/value_nesting.h"
#include "core/models/device_model.h"
#include "core/models/stored_layouts.h"
#include "core/utils/app_exception.h"
#include "support/peak_memory.h"

#include <QPoint>
#include <QtTest>

#include <zlib.h>

using namespace velanto;
using namespace boxtest;

Q_DECLARE_METATYPE(velanto::BoxKey)

namespace {
// Wraps value in the given number of one-element lists. The braces make a list that holds the old
// value as a single element, so two levels around x give [[x]] and nothing is flattened.
QVariant inLists(QVariant value, int levels)
{
    for (int i = 0; i < levels; ++i)
        value = QVariantList{value};
    return value;
}

QVariant inMaps(QVariant value, int levels)
{
    for (int i = 0; i < levels; ++i) {
        BoxMap map;
        map.entries = {{QVariant(QStringLiteral("k")), value}};
        value = QVariant::fromValue(map);
    }
    return value;
}
} // namespace

class tst_box_codec : public QObject {
    Q_OBJECT

    BoxStore m_store;

    QByteArray encodeValue(const QVariant &value)
    {
        BinaryWriter writer(&m_store.registry());
        writer.writeValue(value);
        return writer.buffer();
    }

    // Reads one bare value and insists that it used up all the bytes. Leftover bytes throw
    // AppException too, so failureOf reports them as a message just like a failure of the reader.
    QVariant decodeValue(const QByteArray &bytes)
    {
        BinaryReader reader(bytes, &m_store.registry());
        QVariant value = reader.readValue();
        if (reader.remaining() != 0)
            throw AppException(QStringLiteral("bytes left over"));
        return value;
    }

    // Returns the message of an AppException, or an empty string when the action finished. Other
    // exception types pass through.
    static QString failureOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const AppException &error) {
            return error.message();
        }
        return {};
    }

private slots:
    void initTestCase() { registerLayouts(m_store); }

    void lastProjectIdFrame()
    {
        const QByteArray frame = FrameCodec::encode(BoxKey("lastProjectId"), QStringLiteral("P1"), m_store.registry());
        // The length field 1e is 30 and counts the whole frame: 4 bytes of length, 15 of key
        // (type, size 13, text), 7 of value (tag, size 2, text) and 4 of checksum.
        QByteArray expected = QByteArray::fromHex("1e000000 010d") + "lastProjectId" + QByteArray::fromHex("04 02000000")
            + "P1";
        QCOMPARE(expected.size(), 26);
        QByteArray crc(4, '\0');
        // The CRC-32 covers the first 26 bytes, length field included, and is stored little-endian
        // behind them.
        qToLittleEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(expected.constData()), 26)),
                                 crc.data());
        expected += crc;
        QCOMPARE(frame.size(), 30);
        QCOMPARE(frame.toHex(), expected.toHex());
    }

    void byteExamples_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("bytes");
        // Integers are stored as little-endian doubles under tag 01: 100 is 0x4059000000000000, so
        // its bytes end in 59 40. An int and a qint64 take the same form.
        QTest::newRow("integer 100") << QVariant::fromValue(qint64(100)) << QByteArray::fromHex("01 0000000000005940");
        QTest::newRow("int 50") << QVariant(50) << QByteArray::fromHex("01 0000000000004940");
        QTest::newRow("true") << QVariant(true) << QByteArray::fromHex("0301");
        QTest::newRow("absent") << QVariant() << QByteArray::fromHex("00");
        // Tag 23 is 35, which is BandLayout's type id 3 plus 32. Then come the field count and,
        // for each field, its number and a tagged value.
        QTest::newRow("band B1") << QVariant::fromValue(Band{QStringLiteral("B1"), QStringLiteral("60"), 2})
                                 << QByteArray::fromHex("23 03 00 04 02000000 4231 01 04 02000000 3630"
                                                        " 02 01 0000000000000040");
        QTest::newRow("record list") << QVariant(QVariantList{QVariant::fromValue(Band{"B", "n", 1})})
                                     << QByteArray::fromHex("0a 01000000 23 03 00 04 01000000 42 01 04 01000000 6e"
                                                            " 02 01 000000000000f03f");
        QTest::newRow("enum") << QVariant::fromValue(Side::right) << QByteArray::fromHex("29 02");
    }

    void byteExamples()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeValue(value).toHex(' '), bytes.toHex(' '));
    }

    void keyEncoding_data()
    {
        QTest::addColumn<BoxKey>("key");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text of 13 bytes") << BoxKey("lastProjectId") << (QByteArray::fromHex("010d") + "lastProjectId");
        QTest::newRow("integer 7") << BoxKey::integer(7) << QByteArray::fromHex("00 07000000");
        // The size byte counts UTF-8 bytes, not characters: the one letter ã takes c3 a3, hence
        // 02.
        QTest::newRow("utf-8 text") << BoxKey(QStringLiteral("ã")) << QByteArray::fromHex("01 02 c3a3");
    }

    void keyEncoding()
    {
        QFETCH(BoxKey, key);
        QFETCH(QByteArray, bytes);
        BinaryWriter writer;
        writer.writeKey(key);
        QCOMPARE(writer.buffer().toHex(' '), bytes.toHex(' '));
        BinaryReader reader(bytes);
        QVERIFY(reader.readKey() == key);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const auto same = [](const char *name, const QVariant &v) { QTest::newRow(name) << v << v; };
        same("absent", QVariant());
        // The format has one integer form, so an int cannot come back as an int, and the expected
        // column differs from the input.
        QTest::newRow("int reads as qint64") << QVariant(-7) << QVariant::fromValue(qint64(-7));
        // 2^53 is the bound up to which a double holds every integer exactly. Integers travel as
        // doubles, so this is the edge of lossless storage.
        same("integer 2^53", QVariant::fromValue(qint64(9007199254740992LL)));
        same("real", QVariant(2.5));
        same("negative zero real", QVariant(-0.0));
        same("false", QVariant(false));
        same("empty text", QVariant(QString()));
        same("text", QVariant(QStringLiteral("Sala de estar ♪")));
        same("bytes", QVariant(QByteArray("\x00\xff\x10", 3)));
        same("integer list", QVariant::fromValue(QList<qint64>{1, -2, 300}));
        same("real list", QVariant::fromValue(QList<double>{0.5, -1e300}));
        same("boolean list", QVariant::fromValue(QList<bool>{true, false, true}));
        same("text list", QVariant(QStringList{QStringLiteral("a"), QString(), QStringLiteral("çé")}));
        same("mixed list", QVariant(QVariantList{QVariant(), QVariant(true), QVariant(QStringLiteral("x"))}));
        BoxMap map;
        map.entries = {{QVariant(QStringLiteral("k")), QVariant::fromValue(qint64(1))},
                       {QVariant::fromValue(qint64(2)), QVariant()}};
        same("map", QVariant::fromValue(map));
        same("record", QVariant::fromValue(sampleZone()));
        same("record list", QVariant(QVariantList{QVariant::fromValue(sampleZone()), QVariant::fromValue(Zone{})}));
        same("enum", QVariant::fromValue(Side::left));
    }

    void roundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariant read = decodeValue(encodeValue(value));
        // The type is compared first, because QVariant treats an int 5 and a qint64 5 as equal and
        // the second check alone would miss a changed type.
        QCOMPARE(read.metaType(), expected.metaType());
        QCOMPARE(read, expected);
    }

    void recordDefaultsAndUnknownFields()
    {
        // Only id, active, side, bands; an unknown field 9 and a repeated field 0.
        const QByteArray body = QByteArray::fromHex("26 06"
                                                    "00 04 01000000 41"
                                                    "01 03 01"
                                                    "02 29 07"
                                                    "03 0a 00000000"
                                                    "09 04 01000000 7a"
                                                    "00 04 01000000 42");
        const Zone zone = decodeValue(body).value<Zone>();
        // The later field 0 replaces the first, so the id is B and not A, although other fields
        // stand between them.
        QCOMPARE(zone.id, QStringLiteral("B"));
        QCOMPARE(zone.side, Side::undefined); // unknown code 7
        QCOMPARE(zone.maxVolume, qint64(100));
        QVERIFY(zone.bands.isEmpty());
    }

    // The application's layouts number their fields 0, 1, 2…; a field's number
    // and its place in the layout must still not be confused.
    void sparseFieldNumbers()
    {
        struct Sparse {
            QString name;
            qint64 count = 0;
            bool flag = false;
        };
        // The layout lists its fields as 9, 2, 200, neither sorted nor dense. values() must follow
        // the order of that list, since values are matched to fields by position, while make()
        // asks for them by field number.
        class SparseLayout : public RecordLayout<Sparse> {
        public:
            SparseLayout()
                : RecordLayout(40, QStringLiteral("Sparse"),
                               {field<qint64>(9, QStringLiteral("count")), field<QString>(2, QStringLiteral("name")),
                                field<bool>(200, QStringLiteral("flag"))})
            {
            }

        protected:
            QVariantList values(const Sparse &s) const override { return {s.count, s.name, s.flag}; }
            Sparse make(const RecordFields &f) const override
            {
                return {f.text(2), f.integerOr(9, -1), f.boolean(200)};
            }
        };
        TypeRegistry registry;
        registry.registerAdapter(std::make_shared<SparseLayout>());
        // Field 0 is unknown, 2 comes twice (the later wins), 9 is absent.
        const QByteArray body = QByteArray::fromHex("48 05"
                                                    "c8 03 01"
                                                    "00 04 01000000 7a"
                                                    "02 04 01000000 41"
                                                    "09 00"
                                                    "02 04 02000000 4243");
        BinaryReader reader(body, &registry);
        const Sparse read = reader.readValue().value<Sparse>();
        QCOMPARE(read.name, QStringLiteral("BC"));
        QCOMPARE(read.count, qint64(-1));
        QVERIFY(read.flag);

        BinaryWriter writer(&registry);
        writer.writeValue(QVariant::fromValue(Sparse{QStringLiteral("n"), 5, true}));
        QCOMPARE(writer.buffer(), QByteArray::fromHex("48 03 09 01 0000000000001440 02 04 01000000 6e c8 03 01"));
        BinaryReader back(writer.buffer(), &registry);
        const Sparse again = back.readValue().value<Sparse>();
        QCOMPARE(again.name, QStringLiteral("n"));
        QCOMPARE(again.count, qint64(5));
        QVERIFY(again.flag);
    }

    void readFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString short_ = QStringLiteral("Not enough bytes available.");
        QTest::newRow("empty") << QByteArray() << short_;
        QTest::newRow("short double") << QByteArray::fromHex("01 000000") << short_;
        // The sizes declared from here to the huge bytes row go up to ffffffff, with no more than
        // a few bytes behind them. The answer has to be the plain short-data message, whatever the
        // element type.
        QTest::newRow("huge text") << QByteArray::fromHex("04 ffffffff 41") << short_;
        QTest::newRow("huge list") << QByteArray::fromHex("0a ffffffff 00") << short_;
        QTest::newRow("huge integer list") << QByteArray::fromHex("06 ffffff1f") << short_;
        QTest::newRow("huge text list") << QByteArray::fromHex("09 ffffffff 00000000") << short_;
        QTest::newRow("huge map") << QByteArray::fromHex("0b ffffffff 0000") << short_;
        QTest::newRow("huge bytes") << QByteArray::fromHex("05 ffffff7f") << short_;
        QTest::newRow("record without field count") << QByteArray::fromHex("23") << short_;
        QTest::newRow("record field missing")
            << QByteArray::fromHex("23 02 00 04 01000000 41 01 04 01000000 41")
            << QStringLiteral("Cannot read Band: field 2 (value) is missing or not of kind qlonglong.");
        // A field of the wrong type gives the same message as a missing one: here a text, tag 04,
        // stands where Band's field 2 needs an integer.
        QTest::newRow("record field of another kind")
            << QByteArray::fromHex("23 03 00 04 01000000 41 01 04 01000000 41 02 04 01000000 41")
            << QStringLiteral("Cannot read Band: field 2 (value) is missing or not of kind qlonglong.");
        QTest::newRow("unregistered record tag") << QByteArray::fromHex("2c 00")
                                                 << QStringLiteral("Cannot read, unknown typeId: 44. Did you forget "
                                                                   "to register an adapter?");
        QTest::newRow("date tag") << QByteArray::fromHex("10 0000000000000000")
                                  << QStringLiteral("Cannot read, unknown typeId: 16. Did you forget to register an "
                                                    "adapter?");
        // NaN here and 2^64 in the next row are valid doubles that no qint64 can hold, and
        // converting them unchecked would be undefined behaviour in C++.
        QTest::newRow("NaN integer") << QByteArray::fromHex("01 000000000000f87f")
                                     << QStringLiteral("Integer value out of range.");
        QTest::newRow("huge integer") << QByteArray::fromHex("01 000000000000f043")
                                      << QStringLiteral("Integer value out of range.");
        QByteArray nested;
        // These are 10000 lists of one element each, far past the limit of 64, so the depth check
        // answers long before the bytes run out at the innermost list.
        for (int i = 0; i < 10000; ++i)
            nested += QByteArray::fromHex("0a 01000000");
        QTest::newRow("deep nesting") << nested << QStringLiteral("Values are nested too deeply.");
        // Each element is one byte on disk and a QVariant in memory.
        const QString tooMuch = QStringLiteral("Values would take more memory than the file size allows.");
        // There are 65536 elements and 65536 bytes behind them, so nothing is short and only the
        // memory check can refuse. The map row declares 32768 entries of two bytes each, for the
        // same total.
        QTest::newRow("list of absent values") << QByteArray::fromHex("0a 00000100") + QByteArray(0x10000, '\0')
                                               << tooMuch;
        QTest::newRow("map of absent entries") << QByteArray::fromHex("0b 00800000") + QByteArray(0x10000, '\0')
                                               << tooMuch;
    }

    // A box file of one text followed by millions of absent values is refused
    // as soon as its list declares its count, before the list is allocated.
    void emptyValueFloodIsRefusedAtOnce()
    {
        // Chosen so that the value, 12 bytes plus 16777151 zero bytes, stays just under 16 MiB.
        const quint32 count = 16 * 1024 * 1024 - 64;
        QByteArray value = QByteArray::fromHex("0a") + QByteArray(4, '\0') + QByteArray::fromHex("04 02000000") + "P1";
        // Fills the four zero bytes behind the tag with the real count. The text P1 is one element
        // and the count - 1 zero bytes are the others, so the declared count is true.
        qToLittleEndian<quint32>(count, value.data() + 1);
        value += QByteArray(count - 1, '\0');
        const QByteArray file = frame(textKey("projects") + value);
        QString failure;
        const qint64 growth = test::peakGrowth([&] {
            failure = failureOf([&] { FrameCodec::decodeAll(file, m_store.registry()); });
        });
        QCOMPARE(failure, QStringLiteral("Values would take more memory than the file size allows."));
        // A negative growth skips the bound. Otherwise peak memory must grow by less than the
        // file's own size, which an allocated list of this many QVariants would exceed many times
        // over.
        if (growth >= 0)
            QVERIFY2(growth < file.size(), qPrintable(QString::number(growth)));
    }

    void readFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(failureOf([&] { decodeValue(bytes); }), message);
    }

    void keyFailures()
    {
        // Key types are 00 for integers and 01 for text; 02 is neither.
        QCOMPARE(failureOf([] { BinaryReader(QByteArray::fromHex("02 00")).readKey(); }),
                 QStringLiteral("Unsupported key type. Frame might be corrupted."));
        // The size of a text key is a single byte, so 255 is the longest and 256 must be refused
        // rather than wrap to 0.
        QCOMPARE(failureOf([] { BinaryWriter().writeKey(BoxKey(QString(256, u'k'))); }).isEmpty(), false);
    }

    // Whatever the writer accepts, the reader reads back; one level deeper and
    // the writer refuses it as the reader would.
    void nestingLimitIsShared_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fits");
        QCOMPARE(MaxValueNesting, 64);
        // The empty list in the middle is a level itself: 63 wrappings plus 1 make 64.
        QTest::newRow("64 lists") << inLists(QVariantList(), 63) << true;
        QTest::newRow("65 lists") << inLists(QVariantList(), 64) << false;
        QTest::newRow("64 maps") << inMaps(QVariant::fromValue(BoxMap()), 63) << true;
        QTest::newRow("65 maps") << inMaps(QVariant::fromValue(BoxMap()), 64) << false;
        // A zone is three levels: itself, its bands list and side, a band.
        QTest::newRow("61 lists around a zone") << inLists(QVariant::fromValue(sampleZone()), 61) << true;
        QTest::newRow("62 lists around a zone") << inLists(QVariant::fromValue(sampleZone()), 62) << false;
        QTest::newRow("an enumeration is a level") << inLists(QVariant::fromValue(Side::left), 64) << false;
    }

    void nestingLimitIsShared()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, fits);
        QByteArray bytes;
        const QString failure = failureOf([&] { bytes = encodeValue(value); });
        if (!fits) {
            QCOMPARE(failure, QStringLiteral("Values are nested too deeply."));
            return;
        }
        QCOMPARE(failure, QString());
        QVariant back;
        QCOMPARE(failureOf([&] { back = decodeValue(bytes); }), QString());
        QCOMPARE(encodeValue(back).toHex(), bytes.toHex());
    }

    // A device keeps its encoded body for the next save; reused deeper down,
    // the body still counts its own levels.
    void keptRecordBodiesCountTheirLevels()
    {
        BoxStore store;
        registerStoredLayouts(store);
        const auto encode = [&](const QVariant &value) {
            BinaryWriter writer(&store.registry());
            writer.writeValue(value);
            return writer.buffer();
        };
        // Builds a new device on each call, so the search below never meets a body kept from an
        // earlier encoding.
        const auto device = [] {
            return DeviceModel::builder({.ip = "127.0.0.2", .macAddress = "a1b2c3", .name = "Master 1",
                                         .projectId = "P1", .projectName = "Casa", .zoneCount = 8,
                                         .serialNumber = "S1", .type = DeviceType::master, .version = "1.23"});
        };
        // Wraps a device deeper and deeper until the writer refuses, then notes the last level
        // that fitted. A refusal is bound to come, since 64 lists plus the record itself are
        // already 65 levels.
        int deepest = -1;
        for (int levels = 0; levels <= MaxValueNesting && deepest < 0; ++levels) {
            if (!failureOf([&] { encode(inLists(QVariant::fromValue(device()), levels)); }).isEmpty())
                deepest = levels - 1;
        }
        QVERIFY(deepest > 0);

        const DeviceModel kept = device();
        // Encoded once on its own, with no lists around it, so that a body kept from here has been
        // measured at the top level before it is reused far deeper.
        encode(QVariant::fromValue(kept));
        QByteArray bytes;
        QCOMPARE(failureOf([&] { bytes = encode(inLists(QVariant::fromValue(kept), deepest)); }), QString());
        BinaryReader reader(bytes, &store.registry());
        QCOMPARE(failureOf([&] { reader.readValue(); }), QString());
        QCOMPARE(failureOf([&] { encode(inLists(QVariant::fromValue(kept), deepest + 1)); }),
                 QStringLiteral("Values are nested too deeply."));
    }

    void writeUnknownType()
    {
        QCOMPARE(failureOf([this] { encodeValue(QVariant::fromValue(QPoint(1, 2))); }),
                 QStringLiteral("Cannot write, unknown type: QPoint. Did you forget to register an adapter?"));
    }

    void registration_data()
    {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("message");
        // A record's tag is its id plus 32 in one byte: 223 gives 255 and fits, 224 would give
        // 256.
        QTest::newRow("224") << 224 << QStringLiteral("TypeId 224 not allowed.");
        QTest::newRow("-1") << -1 << QStringLiteral("TypeId -1 not allowed.");
        // The id alone clashes: BandLayout already has 3, while Numbered is a layout for a
        // different type, Side.
        QTest::newRow("taken") << 3 << QStringLiteral("There is already a TypeAdapter for typeId 3.");
        QTest::newRow("223 is allowed") << 223 << QString();
    }

    void registration()
    {
        QFETCH(int, typeId);
        QFETCH(QString, message);
        class Numbered : public EnumLayout<Side> {
        public:
            explicit Numbered(int id) : EnumLayout(id, QStringLiteral("Numbered"), {}, Side::left) {}
        };
        TypeRegistry registry;
        registry.registerAdapter(std::make_shared<BandLayout>());
        QCOMPARE(failureOf([&] { registry.registerAdapter(std::make_shared<Numbered>(typeId)); }), message);
    }
};

QTEST_GUILESS_MAIN(tst_box_codec)
#include "tst_box_codec.moc"
