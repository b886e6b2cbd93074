// The configuration list and the device configuration page, offscreen, the
// device page against a simulated device.
#include <QtTest>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include "application.h"
#include "core/platform/toasts.h"
#include "core/theme/bundled_fonts.h"
#include "device_simulator.h"
#include "modules/configs/controllers/device_configuration_page_controller.h"
#include "support/await_task.h"
#include "support/memory_settings.h"
#include "support/quick_items.h"
#include "support/wire_lines.h"
#include "support/quick_view.h"

using namespace velanto;
using test::withWord;
using test::findItem;
namespace sim = velanto::devicesim;

namespace {

// Two loopback addresses let both simulated devices run on the test machine side by side. Each
// goes into a device option, and from the parsed profile into that device's stored record.
const QString kMasterIp = QStringLiteral("127.0.1.40");
const QString kSmallIp = QStringLiteral("127.0.1.41");
const QString kProjectId = QStringLiteral("P1700000000002");
// Milliseconds granted to waits that depend on traffic with a simulated device, more than the five
// seconds the plain QTRY macros allow.
constexpr int kWait = 8000;


} // namespace

// One application, one settings store and two simulated devices are built in initTestCase and
// shared by the tests, which Qt runs in the order of their declaration. What a test changes is
// still there for the next: zonesCard finds pair 2 in mono and leaves it in stereo, so it could
// not run twice on one setup. Only the view and the request logs are fresh for each test.
class tst_configs_pages : public QObject {
    Q_OBJECT

    // The program as the composition builds it; every view of the test shows its screens.
    velanto::Application app;

    // Handed to the application by the factory given to compose. The test keeps the plain pointer
    // to read and write the store directly, and never deletes it.
    test::MemorySettings *m_settings = nullptr;
    std::unique_ptr<sim::DeviceSimulator> m_simulator;
    // Plain pointers handed out by the simulator, not deleted here. Index 0 is the master and
    // index 1 the slave, the numbering that record, showDevicePage and waitForRead take.
    QList<sim::SimulatedDevice *> m_devices;
    // Request lines of each device, at the same index as in m_devices. Tests also clear a list
    // midway, so that a later search sees just the traffic caused after that point.
    QList<QStringList> m_received;
    std::unique_ptr<QQuickView> m_view;

    // Lets a test compare the controller's view of the device with the simulator's state and the
    // stored record, which can change at different moments.
    DeviceConfigurationPageController *controller() { return app.controllers().get<DeviceConfigurationPageController>(); }

    // Reads the settings store rather than the controller's device, so a test can tell that a
    // change was really saved. The serial number is the key; without a match the empty model comes
    // back.
    DeviceModel record(int i) const
    {
        for (const DeviceModel &device : m_settings->devices())
            if (device.serialNumber() == m_devices.at(i)->serial())
                return device;
        return DeviceModel::empty();
    }

    QQuickItem *show(const QByteArray &qml, const QVariantMap &context = {})
    {
        // Replacing the view destroys the previous window with its items, so pointers found before
        // this call must not be used after it.
        m_view = test::newView(&app);
        // The context properties go in before the QML is loaded, because bindings look up names
        // such as deviceRecord while the items are being created.
        for (auto it = context.cbegin(); it != context.cend(); ++it)
            m_view->rootContext()->setContextProperty(it.key(), it.value());
        return test::showQml(m_view.get(), "import QtQuick\nimport Velanto\n" + qml);
    }

    // The device page for device `i`, every card open.
    QQuickItem *showDevicePage(int i)
    {
        // The old window goes first. Left to the assignment in show, it would still be alive while
        // the new one is built, and two device pages' windows would overlap.
        m_view.reset();
        // The page receives the record as stored at this moment. Tests that check a later save
        // call record again instead of looking at this value.
        return show("Item { DeviceConfigurationPage { objectName: 'page'; anchors.fill: parent;"
                    " controller: Controllers.deviceConfigurationPage; device: deviceRecord;"
                    " zonesExpanded: true; groupsExpanded: true; inputsExpanded: true } }",
                    {{QStringLiteral("deviceRecord"), QVariant::fromValue(record(i))}});
    }

    // The read of device `i` has ended: its last query went out and the page is idle.
    void waitForRead(int i)
    {
        // Both conditions are needed: the logged query alone does not show that its answer was
        // handled, and an idle controller alone may not have started reading. The log must hold no
        // such query from an earlier page, which is why cleanup empties it.
        QTRY_VERIFY_WITH_TIMEOUT(!withWord(m_received[i], QStringLiteral("qz_leds_cfg_get")).isEmpty()
                                     && !controller()->state().isLoading(),
                                 kWait);
    }
    // A sheet slides in for a quarter of a second; rows are pressed where they come to rest.
    void waitForSheet(const QString &name)
    {
        QTRY_VERIFY(item(name));
        // The item exists as soon as the sheet is created, while it is still moving. A click aimed
        // then would use a position the row soon leaves, so the wait covers the slide with some
        // margin.
        QTest::qWait(400);
    }

    // The search starts at the window's content item instead of the page, so it reaches open
    // sheets too. A null result is how the tests recognise a closed sheet or a removed row.
    QQuickItem *item(const QString &name) { return findItem(m_view->contentItem(), name); }
    // Names such as stereoTile and mode occur once in each pair, so the search has to be narrowed
    // to one card or pair to hit the right one.
    QQuickItem *itemIn(const QString &parent, const QString &name) { return findItem(item(parent), name); }

    void click(QQuickItem *target)
    {
        // A missing item marks the test as failed and leaves this helper before the pointer is
        // used. It does not end the calling test, which goes on with its next line.
        QVERIFY(target);
        // The centre is converted to window coordinates, so the target has to lie inside the
        // window. Rows below its edge are pressed by emitting their signal instead.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private slots:
    // The order counts: the style is chosen before any QML loads the controls, the settings exist
    // before compose asks for them, and the devices exist before the records copy their serial
    // numbers.
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        BundledFonts::load();
        m_settings = new test::MemorySettings;
        app.compose([this] { return m_settings; });

        m_simulator = std::make_unique<sim::DeviceSimulator>();
        // The first option yields the device with eight inputs and the second the one with four,
        // which the rows of opticalInputs rely on.
        const QStringList options{kMasterIp + QStringLiteral(",RE8r8,master"), kSmallIp + QStringLiteral(",RA4z4,slave")};
        QList<DeviceModel> records;
        for (int i = 0; i < 2; ++i) {
            sim::DeviceProfile profile;
            QString error;
            QVERIFY(sim::parseDeviceOption(options.at(i), profile, &error));
            sim::SimulatedDevice *device = m_simulator->addDevice(profile, &error);
            QVERIFY2(device, qPrintable(error));
            device->setAnnouncing(false);
            m_devices.append(device);
            m_received.append(QStringList());
            // The index is captured by value, so each connection keeps filling its own list. That
            // list was appended just above and is therefore there before the first request can
            // arrive.
            connect(device, &sim::SimulatedDevice::requestReceived, this,
                    [this, i](const QString &line) { m_received[i].append(line); });
            // Serial number and MAC address are taken from the device itself. The serial is what
            // record matches on later, so a made-up one would leave the lookup with the empty
            // model.
            records.append(DeviceModel::builder({
                .ip = profile.address.toString(),
                .macAddress = device->macAddress(),
                .name = i == 0 ? QStringLiteral("Master 1") : QStringLiteral("Slave 1"),
                .projectId = kProjectId,
                .projectName = QStringLiteral("Casa"),
                .zoneCount = profile.inputCount(),
                .serialNumber = device->serial(),
                .type = i == 0 ? DeviceType::master : DeviceType::slave,
                .version = QStringLiteral("1.23"),
            }));
        }
        // The master's Z2 plays mono, Z1 has maxima 80 / 90, and its Z4 is hidden in the record.
        m_devices[0]->announceChange(QStringLiteral("qz_zone_mode_set"), {QStringLiteral("Z2"), QStringLiteral("mono")});
        // Like the mono setting, these limits are given to the device alone and not to the record
        // being built, so the page gets to know them through its read.
        m_devices[0]->announceChange(QStringLiteral("qz_lim_per_set"), {QStringLiteral("Z1L"), QStringLiteral("80")});
        m_devices[0]->announceChange(QStringLiteral("qz_lim_per_set"), {QStringLiteral("Z1R"), QStringLiteral("90")});
        // Wrappers are indexed from zero, so index 3 is pair 4. The list is a copy: the changed
        // wrapper goes back into it, and the list into a new record, before anything is saved.
        QList<ZoneWrapperModel> wrappers = records[0].zoneWrappers();
        wrappers[3] = DeviceConfiguration::withVisibility(wrappers[3], wrappers[3].zone(), false);
        records[0] = records[0].copyWith({.zoneWrappers = wrappers});
        // The save is awaited, so the first test already finds the project with both devices in
        // the store.
        test::awaitTask(m_settings->saveProjects({ProjectModel(kProjectId, QStringLiteral("Casa"), records)}));
    }

    // A binding loop is a screen that does not lay out as written.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop"))); }
    // Runs after passed and failed tests alike. The page is released while its view still exists,
    // pending work gets a moment to finish, and only then is the view destroyed. The logs are
    // cleared last, so requests sent during closing do not count for the next test. A test may
    // have dropped its view already, hence the null check.
    void cleanup()
    {
        // As the stack does when the page leaves it.
        if (QQuickItem *page = m_view ? item(QStringLiteral("page")) : nullptr)
            QMetaObject::invokeMethod(page, "release");
        QTest::qWait(50);
        m_view.reset();
        QCoreApplication::processEvents();
        for (QStringList &lines : m_received)
            lines.clear();
    }

    // Shows the list with one project of two devices, then with an empty store. The later tests
    // read their records from the same store, so the original projects are put back at the end.
    void configsListFollowsTheStore()
    {
        const QList<ProjectModel> stored = m_settings->projects();
        QQuickItem *root = show("Item { ConfigsPage { objectName: 'configs'; anchors.fill: parent; fullyVisible: true } }");
        QVERIFY(root);
        QQuickItem *page = item("configs");
        QTRY_VERIFY(item("projectList") && item("projectList")->isVisible());
        QCOMPARE(item("fab")->property("text").toString(), QStringLiteral("Finalizar configurações"));
        // Only the master's letter is highlighted.
        const auto letters = [this] {
            // Keyed by the letter, so two devices of one type would merge into a single entry.
            // With one master and one slave the map has exactly two.
            QMap<QString, bool> highlighted;
            // A std::function, because the lambda calls itself. It walks the visual children,
            // since list rows need not be QObject children of the list.
            std::function<void(QQuickItem *)> collect = [&](QQuickItem *below) {
                for (QQuickItem *child : below->childItems()) {
                    if (child->objectName() == QStringLiteral("typeLetter"))
                        highlighted[child->property("text").toString()] = child->property("highlighted").toBool();
                    collect(child);
                }
            };
            collect(item("projectList"));
            return highlighted;
        };
        // The letters are collected anew on each try, as the rows may not exist yet. The extra
        // parentheses keep the commas of the map from splitting the macro's arguments.
        QTRY_COMPARE(letters(), (QMap<QString, bool>{{QStringLiteral("M"), true}, {QStringLiteral("S"), false}}));

        // Back from a page that deleted the only project's last devices: nothing is left.
        test::awaitTask(m_settings->saveProjects({ProjectModel(kProjectId, QStringLiteral("Casa"), {})}));
        // The property is already true, and writing the same value again would signal no change.
        // It has to drop to false before true can act as a return to the page.
        page->setProperty("fullyVisible", false);
        page->setProperty("fullyVisible", true);
        QTRY_VERIFY(item("noDevices") && item("noDevices")->isVisible());
        // A screen reader reads the message too.
        QAccessibleInterface *message = QAccessible::queryAccessibleInterface(item("noDevices"));
        QVERIFY(message);
        QCOMPARE(message->text(QAccessible::Name), QStringLiteral("Você ainda não possui dispositivos"));
        QVERIFY(!item("projectList")->isVisible());
        QCOMPARE(item("fab")->property("text").toString(), QStringLiteral("Iniciar configuração"));
        // The project was saved with an empty device list rather than deleted, yet by now the
        // store must hold no project at all.
        QVERIFY(m_settings->projects().isEmpty());

        // The page is destroyed before the projects are restored, so it cannot react to this save.
        m_view.reset();
        test::awaitTask(m_settings->saveProjects(stored));
    }

    // While the list loads, its app bar and floating button wait under the
    // barrier with the rest of the page.
    void configsListWaitsWholeUnderItsBarrier()
    {
        QVERIFY(show("Item { ConfigsPage { objectName: 'configs'; anchors.fill: parent } }"));
        // The controller is taken from the page's own property, so the states set below reach the
        // very page on screen.
        auto *pageController = qobject_cast<BaseController *>(item("configs")->property("controller").value<QObject *>());
        QVERIFY(pageController);
        QVERIFY(item("more")->isEnabled() && item("fab")->isEnabled());
        // The state is set by hand, so loading lasts exactly as long as the test wants and plain
        // checks suffice. isEnabled also counts disabled ancestors, so disabling a common parent
        // is enough to satisfy them.
        pageController->_update(PageState::loading());
        QVERIFY(!item("more")->isEnabled());
        QVERIFY(!item("fab")->isEnabled());
        pageController->_update(PageState::initial());
        QVERIFY(item("more")->isEnabled() && item("fab")->isEnabled());
    }

    // Follows pair 2 from mono to stereo on the screen, in the device and in the record, then uses
    // pairs 1 and 3 to check that only one name is edited at a time.
    void zonesCard()
    {
        QVERIFY(showDevicePage(0));
        waitForRead(0);
        // Index 1 is pair 2. The device alone was told to play mono, so this shows that the read
        // has reached the controller.
        QCOMPARE(controller()->device().zoneWrappers().at(1).mode(), ZoneMode::mono);
        QVERIFY(item("typeIndicator")->property("highlighted").toBool());

        // Mono: two rows labelled with the halves' identifiers, no stereo row.
        QTRY_VERIFY(itemIn("pair2", "halfTileZ2L"));
        QCOMPARE(itemIn("pair2", "halfTileZ2L")->property("label").toString(), QStringLiteral("Z2L"));
        QVERIFY(itemIn("pair2", "halfTileZ2R"));
        // The stereo row stays in the tree and is merely hidden in mono, while the half rows come
        // and go. That is why one is tested for visibility and the others for existence.
        QVERIFY(!itemIn("pair2", "stereoTile")->isVisible());

        // A screen reader hears which pair the controls belong to, and a name for every name field.
        const auto nameOf = [](QQuickItem *item) {
            // A missing item or interface gives an empty name, so the comparison fails with a
            // readable message instead of a crash.
            QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
            return accessible ? accessible->text(QAccessible::Name) : QString();
        };
        QCOMPARE(nameOf(itemIn("pair2", "pairTitle")), QStringLiteral("Zona 2"));
        QCOMPARE(nameOf(findItem(itemIn("pair2", "halfTileZ2L"), "field")), QStringLiteral("Z2L"));
        QCOMPARE(nameOf(findItem(itemIn("pair1", "stereoTile"), "field")), QStringLiteral("Nome da zona"));

        // Switched to stereo from the pill: one unlabelled row, and the device plays stereo.
        click(itemIn("pair2", "mode"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_devices[0]->state().pair(2).mono, kWait);
        QTRY_VERIFY(itemIn("pair2", "stereoTile")->isVisible());
        QCOMPARE(itemIn("pair2", "stereoTile")->property("label").toString(), QString());
        QTRY_VERIFY(!itemIn("pair2", "halfTileZ2L"));
        // The record has to be saved by the time the row has changed, so these two checks do not
        // wait.
        QVERIFY(!record(0).zoneWrappers().at(1).zones().isEmpty());
        QVERIFY(record(0).zoneWrappers().at(1).isStereo());
        // The change ends once the zone's equaliser is read; the page is covered until then.
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->state().isLoading(), kWait);

        // While one name is edited, the other rows' toggles are hidden.
        click(findItem(itemIn("pair1", "stereoTile"), "toggle"));
        // Pair 1 must keep its own toggle during the edit, since pressing it again is what ends
        // the edit below.
        QTRY_VERIFY(controller()->isEditingZone());
        QVERIFY(findItem(itemIn("pair1", "stereoTile"), "toggle")->isVisible());
        QTRY_VERIFY(!findItem(itemIn("pair3", "stereoTile"), "toggle")->isVisible());
        click(findItem(itemIn("pair1", "stereoTile"), "toggle"));
        QTRY_VERIFY(!controller()->isEditingZone());
        QTRY_VERIFY(findItem(itemIn("pair3", "stereoTile"), "toggle")->isVisible());
    }

    // Opens the sheet twice, first abandoning a change and then confirming one. Until the
    // confirmation the new values live in the controller only.
    void maximumVolumeSheet()
    {
        QQuickItem *page = showDevicePage(0);
        QVERIFY(page);
        waitForRead(0);
        QCOMPARE(controller()->device().zoneWrappers().at(0).maxVolumeLeft(), 80);
        m_received[0].clear();

        // Closed without "Confirmar": nothing is sent.
        click(itemIn("pair1", "max"));
        waitForSheet("maxLeft");
        QCOMPARE(item("maxLeft")->property("valueText").toString(), QStringLiteral("80%"));
        QCOMPARE(item("maxRight")->property("valueText").toString(), QStringLiteral("90%"));
        // Emitting the slider's signal stands for dragging it, without depending on its geometry.
        // The draft becomes 50 while the device still has 80.
        QMetaObject::invokeMethod(item("maxLeft"), "changeRequested", Q_ARG(int, 50));
        QCOMPARE(controller()->maxVolumeL(), 50);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!item("maxLeft"));
        QVERIFY(withWord(m_received[0], QStringLiteral("qz_lim_per_set")).isEmpty());

        // Confirmed: both halves reach the device and the record.
        click(itemIn("pair1", "max"));
        waitForSheet("maxLeft");
        // The sheet starts from the device's 80 again, not from the abandoned 50.
        QCOMPARE(item("maxLeft")->property("valueText").toString(), QStringLiteral("80%"));
        QMetaObject::invokeMethod(item("maxRight"), "changeRequested", Q_ARG(int, 40));
        click(item("confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(m_devices[0]->state().pair(1).maxRight, 40, kWait);
        // Only the right half was moved, from 90 to 40. Had the abandoned draft survived, the left
        // half would be 50 here.
        QCOMPARE(m_devices[0]->state().pair(1).maxLeft, 80);
        QTRY_COMPARE(record(0).zoneWrappers().at(0).maxVolumeRight(), 40);
    }

    void groupsAndTheAddZoneSheet()
    {
        QVERIFY(showDevicePage(0));
        waitForRead(0);
        // The sheet is opened through this page's openAddZone function, which takes the group as a
        // QVariant.
        QQuickItem *page = item("page");

        // The hidden Z4 belongs to no group but is not offered.
        QMetaObject::invokeMethod(page, "openAddZone", Q_ARG(QVariant, QVariant::fromValue(controller()->device().groups().at(0))));
        waitForSheet("availableZ1");
        QVERIFY(item("availableZ1")->isVisible());
        // The row of Z4 exists even while it is not offered, so its visibility is what counts.
        QVERIFY(!item("availableZ4")->isVisible());
        const ZoneWrapperModel pair4 = controller()->device().zoneWrappers().at(3);
        // Done while the sheet is open, so the sheet has to follow the change by itself. Z4 stays
        // visible for the tests that come after.
        controller()->onChangeZoneVisible(pair4, pair4.zone(), true);
        QTRY_VERIFY(item("availableZ4")->isVisible());

        // A tap adds the zone and closes the sheet.
        click(item("availableZ4"));
        QTRY_VERIFY(!item("availableZ4"));
        // The simulator numbers groups from 1 and the models index them from 0: group(1) here and
        // groups().at(0) below are both G1.
        QTRY_COMPARE_WITH_TIMEOUT(m_devices[0]->state().group(1), QStringList{QStringLiteral("Z4")}, kWait);
        QTRY_VERIFY(itemIn("groupG1", "memberZ4"));
        QCOMPARE(record(0).groups().at(0).zones().size(), 1);

        // A member row removes it (the row lies below the window: pressed as a key press would).
        QMetaObject::invokeMethod(itemIn("groupG1", "memberZ4"), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(m_devices[0]->state().group(1).isEmpty(), kWait);
        QTRY_VERIFY(!itemIn("groupG1", "memberZ4"));
    }

    // The expected inputs are the last two of each device: CH7 and CH8 of eight, CH3 and CH4 of
    // four.
    void opticalInputs_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QStringList>("inputs");
        QTest::newRow("eight inputs") << 0 << QStringList{"inputCH7", "inputCH8"};
        QTest::newRow("four inputs") << 1 << QStringList{"inputCH3", "inputCH4"};
    }
    void opticalInputs()
    {
        QFETCH(int, device);
        QFETCH(QStringList, inputs);
        QVERIFY(showDevicePage(device));
        waitForRead(device);
        // The expected rows are awaited first, so the absence checks that follow run on a filled
        // card and do not pass merely because it is still empty.
        for (const QString &name : inputs)
            QTRY_VERIFY(itemIn("inputsCard", name));
        // Counts to eight for both devices, so on the smaller one CH5 to CH8 must be missing as
        // well as CH1 and CH2.
        for (int n = 1; n <= 8; ++n) {
            const QString name = QStringLiteral("inputCH%1").arg(n);
            if (!inputs.contains(name))
                QVERIFY(!itemIn("inputsCard", name));
        }
    }

    // The row's field of a rename: the stereo zone of pair 1, pair 3, or group G1.
    QQuickItem *renameField(const QString &which)
    {
        // For a zone, the argument is also the object name of its pair, such as pair3, which leads
        // to the tile and then to its field.
        return which == QStringLiteral("group") ? itemIn("groupG1", "groupName")
                                                : findItem(itemIn(which, "stereoTile"), "field");
    }
    QQuickItem *renameToggle(const QString &which)
    {
        return which == QStringLiteral("group") ? itemIn("groupG1", "editGroup")
                                                : findItem(itemIn(which, "stereoTile"), "toggle");
    }
    QString storedName(const QString &which)
    {
        // Reads the controller's device, not the settings store. For pair3, mid(4) leaves 3, and
        // one less gives wrapper index 2.
        const DeviceModel device = controller()->device();
        return which == QStringLiteral("group") ? device.groups().at(0).name()
                                                : device.zoneWrappers().at(which.mid(4).toInt() - 1).zone().name();
    }
    // From the keyboard: the pencil, then the new name over the old one.
    void typeNewName(const QString &which, const QString &name)
    {
        // Space on the focused toggle starts the edit, and the cursor has to be in the field at
        // once, because the keys below go to whatever holds the focus.
        renameToggle(which)->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QVERIFY(renameField(which)->hasActiveFocus());
        // Selecting everything makes the first typed character replace the old name. The
        // characters are sent as Latin-1, so a new name must stay within that set.
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : QString(name))
            QTest::keyClick(m_view.get(), c.toLatin1());
    }

    // The rows share one device, so the second group row starts from the name the first one saved.
    // The test therefore reads the current name before typing.
    void renameKeepsTheTypedNameWhenFocusMoves_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::newRow("zone, Enter saves") << "pair1" << int(Qt::Key_Return) << true;
        QTest::newRow("zone, Escape drops") << "pair3" << int(Qt::Key_Escape) << false;
        QTest::newRow("group, Enter saves") << "group" << int(Qt::Key_Return) << true;
        QTest::newRow("group, Escape drops") << "group" << int(Qt::Key_Escape) << false;
    }
    void renameKeepsTheTypedNameWhenFocusMoves()
    {
        QFETCH(QString, which);
        QFETCH(int, key);
        QFETCH(bool, saved);
        QVERIFY(showDevicePage(0));
        waitForRead(0);
        const QString before = storedName(which);
        const QString typed = before + QStringLiteral(" Nova");
        typeNewName(which, typed);
        QQuickItem *field = renameField(which);
        QCOMPARE(field->property("text").toString(), typed);
        // The focus leaves the field: it still shows what was typed.
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QVERIFY(!field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), typed);

        // The edit is still open although the focus had left, so the field just needs the focus
        // back, not another press of the pencil.
        field->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key(key));
        QVERIFY(!field->hasActiveFocus());
        // The controller must hold the result as soon as the key is handled, while the field may
        // follow a little later and is therefore waited for.
        QCOMPARE(storedName(which), saved ? typed : before);
        QTRY_COMPARE(field->property("text").toString(), saved ? typed : before);
        QVERIFY(!controller()->isEditingZone() && !controller()->isEditingGroup());
    }

    void eyeDuringRenameKeepsTheTypedName_data()
    {
        QTest::addColumn<QString>("eyeOf");
        QTest::newRow("its own eye") << "pair1";
        QTest::newRow("another pair's eye") << "pair3";
    }
    void eyeDuringRenameKeepsTheTypedName()
    {
        QFETCH(QString, eyeOf);
        QVERIFY(showDevicePage(0));
        waitForRead(0);
        // The row's text serves as object name and as number: pair3 gives index 2 here.
        const int pair = eyeOf.mid(4).toInt() - 1;
        // Read instead of assumed, because the first row has already flipped one pair when the
        // second begins.
        const bool visibleBefore = controller()->device().zoneWrappers().at(pair).zone().visible();
        const QString typed = storedName("pair1") + QStringLiteral(" Nova");
        typeNewName("pair1", typed);

        QQuickItem *eye = findItem(itemIn(eyeOf, "stereoTile"), "visibility");
        eye->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QCOMPARE(controller()->device().zoneWrappers().at(pair).zone().visible(), !visibleBefore);
        // The eye changes the device the rows are drawn from. The unsaved text in pair 1 must
        // outlive that update, whichever pair's eye was pressed.
        QCOMPARE(renameField("pair1")->property("text").toString(), typed);

        // The check saves the typed name, and the new visibility stays.
        renameToggle("pair1")->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QVERIFY(!controller()->isEditingZone());
        QCOMPARE(storedName("pair1"), typed);
        // A save built on the zone as it was when typing began would bring the old visibility
        // back; this check catches that.
        QCOMPARE(controller()->device().zoneWrappers().at(pair).zone().visible(), !visibleBefore);
    }

    void factoryRestoreFromTheHeader()
    {
        QVERIFY(showDevicePage(1));
        waitForRead(1);
        QVERIFY(!item("typeIndicator")->property("highlighted").toBool());
        // Pair 1 is put into mono first, false meaning not stereo, so that the restore has
        // something to undo.
        test::awaitTask(controller()->onChangeZoneMode(controller()->device().zoneWrappers().at(0), false));
        QVERIFY(m_devices[1]->state().pair(1).mono);
        m_received[1].clear();

        click(item("restoreDevice"));
        waitForSheet("confirmButton");
        click(item("confirmButton"));
        // Three steps are awaited in turn: the request reaches the device, the device returns to
        // stereo, and the record follows. The log was cleared before, so the request can only come
        // from this restore.
        QTRY_VERIFY_WITH_TIMEOUT(!withWord(m_received[1], QStringLiteral("qz_cfg_default_set")).isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_devices[1]->state().pair(1).mono, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(record(1).zoneWrappers().at(0).isStereo(), kWait);
        QCOMPARE(record(1).zoneWrappers().size(), 4);
    }
};

QTEST_MAIN(tst_configs_pages)
#include "tst_configs_pages.moc"
