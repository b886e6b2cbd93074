/*
 * Each test compiles a small QML document from a string in its own engine, then checks the created
 * object from C++ through its properties. One lets bindings read a record placed in the root
 * context; the other types into a text field in a shown window, so the formatter meets real key
 * events. The engine is declared first because it must outlive the component and the object made
 * from it.
 */
#include <QtTest>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "core/models/project_model.h"

using namespace velanto;

// Screens read records and use the text formatter straight from QML.
class tst_qml_records : public QObject {
    Q_OBJECT
private slots:
    void recordsAreReadableFromQml()
    {
        const DeviceModel d = DeviceModel::builder({.ip = "127.0.0.2", .macAddress = "a1b2c3", .name = "Master 1",
                                                    .projectId = "P1", .projectName = "Casa", .zoneCount = 4,
                                                    .serialNumber = "S1", .type = DeviceType::slave, .version = "1.0"});
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Set before create(), because the bindings look up the name device when they are first
        // evaluated.
        engine.rootContext()->setContextProperty("device", QVariant::fromValue(d));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Velanto
            QtObject {
                property int zoneCount: device.zones.length
                property string firstZone: device.zones[0].name
                property string band: device.zones[1].equalizer.frequencies[2].name
                property bool slave: device.type === Enums.DeviceType.slave
                property string firstGroup: device.groups[0].label
            })",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        // A null object means the QML did not compile or load. A binding that fails at run time
        // only logs a warning, so the comparisons below have to catch that.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("zoneCount").toInt(), 4);
        QCOMPARE(object->property("firstZone").toString(), QStringLiteral("Zona 1"));
        QCOMPARE(object->property("band").toString(), QStringLiteral("1k"));
        QCOMPARE(object->property("slave").toBool(), true);
        QCOMPARE(object->property("firstGroup").toString(), QStringLiteral("Grupo 1"));
    }

    void upperCaseFormatterOnTextField()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Velanto
            TextInput {
                id: field
                width: 200; height: 40
                TextFieldFormatter { target: field; upperCase: true }
            })",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(object.get());
        QQuickWindow window;
        // An item created from a component has no visual parent, and without a window it gets no
        // focus or keys. The unique_ptr still owns it.
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        item->forceActiveFocus();
        // QByteArray leaves out the literal's terminating null, so exactly five keys are sent.
        for (char c : QByteArray("qz-ab"))
            QTest::keyClick(&window, c);
        QCOMPARE(item->property("text").toString(), QStringLiteral("QZ-AB"));
        QCOMPARE(item->property("cursorPosition").toInt(), 5);
        // Puts the caret between Z and the hyphen: x goes in at index 2 and the caret moves to 3,
        // whereas a jump to the end would give 6.
        item->setProperty("cursorPosition", 2);
        QTest::keyClick(&window, 'x');
        QCOMPARE(item->property("text").toString(), QStringLiteral("QZX-AB"));
        QCOMPARE(item->property("cursorPosition").toInt(), 3); // the caret stays where the user left it
    }
};

QTEST_MAIN(tst_qml_records)
#include "tst_qml_records.moc"
