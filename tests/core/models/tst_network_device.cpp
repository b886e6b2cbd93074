/*
 * Checks how a network device compares and prints, and which texts belong to each device slot. The
 * first two tests are driven by tables: Qt Test runs the slot once for each row that its _data
 * function adds, and QFETCH reads the row's values back by column name.
 */
#include <QtTest>

#include "core/models/network_device_model.h"
#include "core/models/network_device_type.h"

using namespace velanto;

// Lets the enum travel through a test table as a QVariant. The macro belongs outside any
// namespace, hence the full name, and must come before the columns that use the type.
Q_DECLARE_METATYPE(velanto::NetworkDeviceType)

class tst_network_device : public QObject {
    Q_OBJECT
private slots:
    void slotTexts_data()
    {
        QTest::addColumn<NetworkDeviceType>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("undefined") << NetworkDeviceType::undefined << "NetworkDeviceType.undefined"
                                   << QStringLiteral("Não definido");
        QTest::newRow("master") << NetworkDeviceType::master << "NetworkDeviceType.master" << "Master 1";
        QTest::newRow("slave1") << NetworkDeviceType::slave1 << "NetworkDeviceType.slave1" << "Slave 1";
        QTest::newRow("slave2") << NetworkDeviceType::slave2 << "NetworkDeviceType.slave2" << "Slave 2";
    }

    void slotTexts()
    {
        QFETCH(NetworkDeviceType, type);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(NetworkDeviceTypes::text(type), text);
        QCOMPARE(NetworkDeviceTypes::label(type), label);
    }

    // Each row after the first changes one field of the same device, so a field left out of the
    // comparison fails the row named after it.
    void equalityUsesEveryField_data()
    {
        QTest::addColumn<NetworkDeviceModel>("other");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same fields") << NetworkDeviceModel("127.0.0.2", "1.23", "SERIAL", "1a2b3c") << true;
        QTest::newRow("other ip") << NetworkDeviceModel("127.0.0.3", "1.23", "SERIAL", "1a2b3c") << false;
        QTest::newRow("other firmware") << NetworkDeviceModel("127.0.0.2", "1.24", "SERIAL", "1a2b3c") << false;
        QTest::newRow("other serial") << NetworkDeviceModel("127.0.0.2", "1.23", "SERIAL2", "1a2b3c") << false;
        QTest::newRow("other mac") << NetworkDeviceModel("127.0.0.2", "1.23", "SERIAL", "1a2b3d") << false;
    }

    void equalityUsesEveryField()
    {
        QFETCH(NetworkDeviceModel, other);
        QFETCH(bool, equal);
        QCOMPARE(NetworkDeviceModel("127.0.0.2", "1.23", "SERIAL", "1a2b3c") == other, equal);
    }

    void emptyAndTextForm()
    {
        QVERIFY(NetworkDeviceModel::empty().isEmpty());
        // One filled field is enough for a device not to count as empty, here the last one alone.
        QVERIFY(!NetworkDeviceModel("", "", "", "1a2b3c").isEmpty());
        // The fields print in constructor order: address, firmware, serial number, MAC address.
        QCOMPARE(NetworkDeviceModel("127.0.0.2", "1.23", "SERIAL", "1a2b3c").toString(),
                 QStringLiteral("NetworkDeviceModel(127.0.0.2, 1.23, SERIAL, 1a2b3c)"));
    }
};

QTEST_GUILESS_MAIN(tst_network_device)
#include "tst_network_device.moc"
