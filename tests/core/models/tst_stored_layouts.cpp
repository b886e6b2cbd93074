#include <QtTest>

#include "core/box/binary_reader.h"
#include "core/box/binary_writer.h"
#include "core/box/box_store.h"
#include "core/box/enum_adapter.h"
#include "core/models/project_model.h"
#include "core/models/stored_layouts.h"
#include "core/utils/app_exception.h"

using namespace velanto;

namespace {

DeviceModel sampleDevice()
{
    DeviceModel d = DeviceModel::builder({.ip = "127.0.0.2", .macAddress = "a1b2c3", .name = "Slave 1",
                                          .projectId = "P1718012345678", .projectName = "Casa ç", .zoneCount = 8,
                                          .serialNumber = "ORV-127000000002", .type = DeviceType::slave,
                                          .version = "1.23"});
    QList<ZoneWrapperModel> wrappers = d.zoneWrappers();
    wrappers[1] = wrappers[1].copyWith({.mode = ZoneMode::mono});
    const ZoneModel left = wrappers[1].monoZones().left().copyWith(
        {.active = false, .equalizer = equalizerPresets().at(3), .maxVolumeLeft = 40, .volume = 12});
    wrappers[1] = wrappers[1].copyWith({.zone = left});
    QList<ZoneGroupModel> groups = d.groups();
    groups[0] = groups[0].copyWith(QStringLiteral("Sala"), QList<ZoneModel>{left, d.zones().at(2)});
    QList<ChannelModel> channels = d.channels();
    channels[2] = channels[2].copyWith({.virtualname = "d4e5f6-CH3", .volbase = 45});
    return d.copyWith({.active = false, .channels = channels, .groups = groups, .zoneWrappers = wrappers});
}

} // namespace

class tst_stored_layouts : public QObject {
    Q_OBJECT
    BoxStore store;

    QByteArray encode(const QVariant &value)
    {
        BinaryWriter writer(&store.registry());
        writer.writeValue(value);
        return writer.buffer();
    }

    QVariant decode(const QByteArray &bytes)
    {
        BinaryReader reader(bytes, &store.registry());
        return reader.readValue();
    }

    template <typename T>
    T roundTrip(const T &record)
    {
        const QVariant back = decode(encode(QVariant::fromValue(record)));
        if (back.metaType() != QMetaType::fromType<T>())
            qFatal("read back another kind");
        return back.value<T>();
    }

private slots:
    void initTestCase() { registerStoredLayouts(store); }

    void bandExampleBytes()
    {
        const QByteArray expected = QByteArray::fromHex("2303" // tag 35, 3 fields
                                                        "00" "04" "02000000" "4231"
                                                        "01" "04" "02000000" "3630"
                                                        "02" "01" "0000000000000040");
        QCOMPARE(encode(QVariant::fromValue(Frequency("B1", "60", 2))).toHex(), expected.toHex());
    }

    void tagsAndFieldCounts_data()
    {
        const DeviceModel d = sampleDevice();
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("fieldCount");
        QTest::newRow("ChannelModel") << QVariant::fromValue(d.channels().first()) << 32 << 6;
        QTest::newRow("DeviceModel") << QVariant::fromValue(d) << 33 << 12;
        QTest::newRow("EqualizerModel") << QVariant::fromValue(d.zones().first().equalizer()) << 34 << 2;
        QTest::newRow("Frequency") << QVariant::fromValue(Frequency("B2", "250", -3)) << 35 << 3;
        QTest::newRow("ProjectModel") << QVariant::fromValue(ProjectModel("P1", "Casa", {d})) << 36 << 3;
        QTest::newRow("ZoneGroupModel") << QVariant::fromValue(d.groups().first()) << 37 << 3;
        QTest::newRow("ZoneModel") << QVariant::fromValue(d.zones().first()) << 38 << 15;
        QTest::newRow("ZoneWrapperModel") << QVariant::fromValue(d.zoneWrappers().first()) << 39 << 4;
        QTest::newRow("DeviceType") << QVariant::fromValue(DeviceType::slave) << 40 << 1; // code, not a count
        QTest::newRow("MonoSide") << QVariant::fromValue(MonoSide::right) << 41 << 2;
        QTest::newRow("ZoneMode") << QVariant::fromValue(ZoneMode::mono) << 42 << 1;
        QTest::newRow("MonoZones") << QVariant::fromValue(d.zoneWrappers().first().monoZones()) << 43 << 2;
    }

    void tagsAndFieldCounts()
    {
        QFETCH(QVariant, value);
        QFETCH(int, tag);
        QFETCH(int, fieldCount);
        const QByteArray bytes = encode(value);
        QCOMPARE(quint8(bytes.at(0)), quint8(tag));
        QCOMPARE(quint8(bytes.at(1)), quint8(fieldCount));
        QCOMPARE(decode(bytes).metaType(), value.metaType());
    }

    void everyRecordRoundTrips()
    {
        const DeviceModel d = sampleDevice();
        QCOMPARE(roundTrip(d.zoneWrappers().at(1)), d.zoneWrappers().at(1));
        QCOMPARE(roundTrip(d.zoneWrappers().at(1).monoZones()), d.zoneWrappers().at(1).monoZones());
        QCOMPARE(roundTrip(d.groups().first()), d.groups().first());
        QCOMPARE(roundTrip(d.channels().at(2)), d.channels().at(2));
        QCOMPARE(roundTrip(equalizerPresets().at(2)), equalizerPresets().at(2));
        QCOMPARE(roundTrip(ZoneModel::empty()), ZoneModel::empty());

        const DeviceModel back = roundTrip(d);
        QVERIFY(!(back == d)); // a new record, compared by identity
        QCOMPARE(back.toString(), d.toString());
        const ProjectModel project("P1", "Casa", {d, DeviceModel::empty()});
        QCOMPARE(roundTrip(project).toString(), project.toString());
    }

    void changedDeviceIsEncodedAfresh()
    {
        // Encodings are reused per record identity; a copy is a new identity.
        const DeviceModel d = sampleDevice();
        const QByteArray first = encode(QVariant::fromValue(d));
        QCOMPARE(encode(QVariant::fromValue(d)), first);
        const DeviceModel renamed = d.copyWith({.name = "Renomeado"});
        QVERIFY(encode(QVariant::fromValue(renamed)).contains("Renomeado"));
        QCOMPARE(roundTrip(renamed).name(), QStringLiteral("Renomeado"));
    }

    void zoneReadDefaults()
    {
        const ZoneModel full = sampleDevice().zones().at(1);
        const QList<int> kept{0, 1, 2, 3, 4, 5, 6, 8, 14};
        const QVariantList all{full.id(), full.name(), full.active(), qint64(full.volume()), qint64(full.balance()),
                               QVariant::fromValue(full.equalizer()), QVariant::fromValue(full.side()),
                               full.wrapperId(), QVariant::fromValue(full.channel()), full.groupId(),
                               qint64(full.maxVolumeLeft()), qint64(full.maxVolumeRight()), full.deviceSerial(),
                               full.deviceMacAddress(), full.visible()};
        auto body = [&](const QList<int> &numbers, const QHash<int, QVariant> &overrides = {}) {
            BinaryWriter w(&store.registry());
            w.writeByte(38);
            w.writeByte(quint8(numbers.size()));
            for (int n : numbers) {
                w.writeByte(quint8(n));
                w.writeValue(overrides.contains(n) ? overrides.value(n) : all.at(n));
            }
            return w.buffer();
        };

        const ZoneModel old = decode(body(kept)).value<ZoneModel>();
        QCOMPARE(old.id(), full.id());
        QCOMPARE(old.equalizer(), full.equalizer());
        QVERIFY(old.wrapperId().isEmpty() && old.groupId().isEmpty());
        QVERIFY(old.deviceSerial().isEmpty() && old.deviceMacAddress().isEmpty());
        QCOMPARE(old.maxVolumeLeft(), 100);
        QCOMPARE(old.maxVolumeRight(), 100);

        const ZoneModel absentLimit = decode(body({0, 1, 2, 3, 4, 5, 6, 8, 10, 14}, {{10, QVariant()}})).value<ZoneModel>();
        QCOMPARE(absentLimit.maxVolumeLeft(), 100);

        QVERIFY_THROWS_EXCEPTION(AppException, decode(body({0, 1, 2, 3, 4, 5, 6, 14})));          // no channel
        QVERIFY_THROWS_EXCEPTION(AppException, decode(body(kept, {{3, QStringLiteral("50")}}))); // wrong kind
    }

    void unknownEnumCodes()
    {
        QCOMPARE(decode(QByteArray::fromHex("2807")).value<DeviceType>(), DeviceType::master);
        QCOMPARE(decode(QByteArray::fromHex("2907")).value<MonoSide>(), MonoSide::undefined);
        QCOMPARE(decode(QByteArray::fromHex("2a07")).value<ZoneMode>(), ZoneMode::stereo);
        QCOMPARE(decode(QByteArray::fromHex("2902")).value<MonoSide>(), MonoSide::right);
    }

    void emptyInputListIsAnEmptyList()
    {
        const DeviceModel d = DeviceModel::builder({.channels = QList<ChannelModel>{}, .zoneCount = 0});
        QVERIFY(encode(QVariant::fromValue(d)).endsWith(QByteArray::fromHex("0b0a00000000")));
    }

    // Every opener of the store registers the layouts; a second run must keep
    // what is bound, yet a different layout on a bound number still fails.
    void registeringAgainKeepsTheLayouts()
    {
        BoxStore again;
        registerStoredLayouts(again);
        const QList<const TypeAdapter *> first = again.registry().adapters();
        registerStoredLayouts(again);
        QCOMPARE(again.registry().adapters(), first);
        QCOMPARE(first.size(), store.registry().adapters().size());

        using Other = EnumLayout<ZoneMode>;
        QVERIFY_THROWS_EXCEPTION(AppException, again.registerAdapter(std::make_shared<Other>(
                                                   0, QStringLiteral("Other"), QList<Other::Value>{}, ZoneMode::stereo)));
    }
};

QTEST_GUILESS_MAIN(tst_stored_layouts)
#include "tst_stored_layouts.moc"
