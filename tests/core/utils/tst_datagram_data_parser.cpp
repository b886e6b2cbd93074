/*
 * Feeds announcement payloads to DatagramDataParser and checks the serial, firmware and MAC text
 * it returns. Most payloads are built by a helper that puts the fields at fixed offsets among
 * filler bytes, so each row varies one field. Payloads under 47 bytes must raise an AppException.
 * The last test parses an announcement built by the simulator, which ties the two readings of the
 * layout together.
 */
#include <QtTest>

#include "announcement.h"
#include "core/utils/app_exception.h"
#include "core/utils/datagram_data_parser.h"

using namespace velanto;

namespace {

// A payload of `size` filler bytes with the given fields written in place.
QByteArray payload(QByteArray mac, QByteArray serial, quint8 firmwareLow, quint8 firmwareHigh, int size = 47)
{
    // The filler is not zero, so a field read from a wrong offset shows up as odd bytes instead of
    // passing for padding.
    QByteArray bytes(size, char(0xA5));
    // The layout: MAC in bytes 23 to 25, serial in 29 to 44, firmware in 45 and 46, hence the
    // minimum of 47.
    bytes.replace(23, 3, mac);
    // The serial must be exactly 16 bytes long; any other length would shift the firmware bytes
    // behind it.
    bytes.replace(29, 16, serial);
    // Low byte first. Both bytes are written before the cut at the end, so size must be at least
    // 47 here.
    bytes[45] = char(firmwareLow);
    bytes[46] = char(firmwareHigh);
    return bytes.left(size);
}

const QByteArray kMac = QByteArray::fromHex("1a2b3c");
// Exactly 16 characters, the full width of the field.
const QByteArray kSerial = "OV8R8-000000001A";

} // namespace

class tst_datagram_data_parser : public QObject {
    Q_OBJECT
private slots:
    void fields_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("mac");

        // 0x7B is 123, shown as its first digit, a point and the remaining digits: "1.23".
        QTest::newRow("low byte only") << payload(kMac, kSerial, 0x7B, 0x00) << "OV8R8-000000001A" << "1.23"
                                       << "1a2b3c";
        // Bytes 00 01 give 0 + 1 * 256 = 256, so "2.56". Read in the other order they would give
        // 1.
        QTest::newRow("high byte counts 256") << payload(kMac, kSerial, 0x00, 0x01) << "OV8R8-000000001A" << "2.56"
                                              << "1a2b3c";
        QTest::newRow("inner zero kept") << payload(kMac, kSerial, 205, 0) << "OV8R8-000000001A" << "2.05" << "1a2b3c";
        // 0x03E8 is 1000. The point stays after the first digit however many follow.
        QTest::newRow("four digits") << payload(kMac, kSerial, 0xE8, 0x03) << "OV8R8-000000001A" << "1.000"
                                     << "1a2b3c";
        QTest::newRow("largest number") << payload(kMac, kSerial, 0xFF, 0xFF) << "OV8R8-000000001A" << "6.5535"
                                        << "1a2b3c";
        // With a single digit nothing follows the point, but the point is still written.
        QTest::newRow("firmware 7") << payload(kMac, kSerial, 7, 0) << "OV8R8-000000001A" << "7." << "1a2b3c";
        QTest::newRow("firmware 0") << payload(kMac, kSerial, 0, 0) << "OV8R8-000000001A" << "0." << "1a2b3c";
        QTest::newRow("mac bytes padded to two digits")
            << payload(QByteArray::fromHex("000aff"), kSerial, 0x7B, 0) << "OV8R8-000000001A" << "1.23" << "000aff";
        // The padding is part of the expected text: the zero bytes are neither trimmed nor taken
        // as the end of the string.
        QTest::newRow("serial padded with zero bytes")
            << payload(kMac, QByteArray("OV4Z4", 5) + QByteArray(11, '\0'), 0x7B, 0)
            << QString::fromLatin1(QByteArray("OV4Z4", 5) + QByteArray(11, '\0')) << "1.23" << "1a2b3c";
        // Each byte becomes one character, so the length stays 16; 0xE9 followed by R would not be
        // valid UTF-8.
        QTest::newRow("serial bytes above 127 are Latin-1")
            << payload(kMac, QByteArray("S\xE9RIE-0000000001"), 0x7B, 0) << QStringLiteral("S\u00E9RIE-0000000001")
            << "1.23" << "1a2b3c";
        QTest::newRow("bytes after the firmware ignored")
            << payload(kMac, kSerial, 0x7B, 0, 64).append("trailing bytes") << "OV8R8-000000001A" << "1.23"
            << "1a2b3c";
    }

    void fields()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, serial);
        QFETCH(QString, firmware);
        QFETCH(QString, mac);
        const auto [gotSerial, gotFirmware, gotMac] = DatagramDataParser::getSerialMacAndFirmware(data);
        QCOMPARE(gotSerial, serial);
        // Guards the expected values as well: a zero byte lost on both sides would otherwise go
        // unnoticed.
        QCOMPARE(gotSerial.size(), 16);
        QCOMPARE(gotFirmware, firmware);
        QCOMPARE(gotMac, mac);
    }

    void shortPayloadIsRefused_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("ends before the serial") << 30;
        // Bytes 0 to 45 are there, so just the high byte of the firmware is missing.
        QTest::newRow("one byte short") << 46;
    }

    // The application's own failure type, with the size in its message, so
    // that listeners log it like any other failure.
    void shortPayloadIsRefused()
    {
        QFETCH(int, size);
        // Built at full length and then cut, since payload() cannot write its fields into fewer
        // than 47 bytes.
        const QByteArray data = payload(kMac, kSerial, 0x7B, 0x00, 64).left(size);
        // Stays empty when nothing is thrown, and then the comparison below fails.
        QString message;
        try {
            DatagramDataParser::getSerialMacAndFirmware(data);
        } catch (const AppException &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Announcement of %1 bytes; at least 47 are needed.").arg(size));
    }

    // The simulator builds its announcements from its own reading of the layout.
    void readsTheSimulatorsAnnouncement()
    {
        devicesim::DeviceProfile profile;
        profile.address = QHostAddress(QStringLiteral("127.0.0.60"));
        profile.macAddress = QStringLiteral("00a1fe");
        // Seven characters and nine zero bytes fill the 16 bytes of the serial.
        profile.serial = QByteArray("RE8R8-7") + QByteArray(9, '\0');
        profile.firmware = 205;
        const auto [serial, firmware, mac] =
            DatagramDataParser::getSerialMacAndFirmware(devicesim::buildAnnouncement(profile));
        QCOMPARE(serial, QString::fromLatin1(profile.serial));
        QCOMPARE(firmware, QStringLiteral("2.05"));
        QCOMPARE(mac, QStringLiteral("00a1fe"));
    }
};

QTEST_GUILESS_MAIN(tst_datagram_data_parser)
#include "tst_datagram_data_parser.moc"
