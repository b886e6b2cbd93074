// The scanner page offscreen, wired to its controller, simulated devices
// announcing over loopback: what the page shows and where each sheet leads.
#include <QtTest>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include "application.h"
#include "core/platform/toasts.h"
#include "core/theme/bundled_fonts.h"
#include "integration/scanner_fixture.h"
#include "support/memory_settings.h"
#include "support/quick_items.h"
#include "support/quick_view.h"

using namespace velanto;
using velanto::devicesim::SimulatedDevice;

namespace {
// 127.0.0.190 … 127.0.0.199; nothing serves on kNobody.
const QString kDeviceIp = QStringLiteral("127.0.0.190");
const QString kNobody = QStringLiteral("127.0.0.199");
constexpr int kWaitMs = 10000;

DeviceModel storedDevice(const QString &serial, const QString &name, DeviceType type, const QString &mac = "0a0b0c")
{
    return DeviceModel::builder({.ip = kNobody, .macAddress = mac, .name = name, .projectId = "P1",
                                 .projectName = "Casa", .zoneCount = 4, .serialNumber = serial, .type = type,
                                 .version = "1.23"});
}

// The sheet an item is shown in (rows of a list have no object parent in it).
QObject *popupOf(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (i->parent() && i->parent()->inherits("QQuickPopup"))
            return i->parent();
    return nullptr;
}
} // namespace

class tst_scanner_page : public QObject {
    Q_OBJECT

    // The program as the composition builds it; every view of the test shows its screens.
    velanto::Application app;

private slots:
    void initTestCase();
    void cleanup();
    void emptyStoreLeadsFromNewProjectToADevice();
    void fullProjectOffersNoSlot();
    void deleteAsksWithTheProjectsName();
    void deviceTurnsOfflineWithoutUserAction();
    void controlsAreNamedAndActLikeThePointer();

private:
    bool showPage();
    QQuickItem *find(const QString &name) const { return test::findItem(m_view->contentItem(), name); }
    // Waits until the item is shown in a sheet that has finished opening.
    QQuickItem *waitInSheet(const QString &name);
    void click(QQuickItem *item);
    // The network list grows towards a new row: wait until all of it shows.
    static bool rowShown(QQuickItem *row)
    {
        QQuickItem *shown = row->parentItem()->parentItem();
        return QTest::qWaitFor([&] { return shown->height() >= row->y() + row->height(); }, kWaitMs);
    }

    test::ScannerFixture f;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem *m_page = nullptr;
};

void tst_scanner_page::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    BundledFonts::load();
    // The page's overlay comes from the registry.
    app.compose([] { return new test::MemorySettings; });
}

void tst_scanner_page::cleanup()
{
    m_view.reset(); // the page disposes the controller first
    f.tearDown();
}

bool tst_scanner_page::showPage()
{
    m_view = test::newView(&app);
    m_page = test::showQml(m_view.get(), "import Velanto\nScannerPage {}",
                           {{QStringLiteral("controller"), QVariant::fromValue(f.controller.get())},
                            {QStringLiteral("fullyVisible"), true}});
    return m_page != nullptr;
}

QQuickItem *tst_scanner_page::waitInSheet(const QString &name)
{
    QQuickItem *item = nullptr;
    QObject *popup = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        item = find(name);
        popup = item ? popupOf(item) : nullptr;
        return popup && popup->property("opened").toBool() && item->isVisible();
    }, kWaitMs);
    return shown ? item : nullptr;
}

void tst_scanner_page::click(QQuickItem *item)
{
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// No project: the page says so and opens the project list by itself; "Novo"
// leads to the name, whose "Adicionar" waits for a character; the network
// list shows a spinner until the first announcement, then the device; its
// slot sheet adds it.
void tst_scanner_page::emptyStoreLeadsFromNewProjectToADevice()
{
    QVERIFY(f.setUp());
    SimulatedDevice *device = f.addDevice(kDeviceIp, QStringLiteral("RA4z4"));
    QVERIFY(device);
    QVERIFY(showPage());
    QVERIFY(find("emptyText")->isVisible());
    QCOMPARE(find("emptyText")->property("text").toString(), QStringLiteral("Nenhum dispositivo configurado"));

    QQuickItem *newProject = waitInSheet("newProject");
    QVERIFY(newProject);
    QVERIFY(newProject->isEnabled());
    QVERIFY(!find("projectRows")->property("count").toInt());
    click(newProject);

    QQuickItem *add = waitInSheet("addProject");
    QVERIFY(add);
    QVERIFY(!add->isEnabled());
    QQuickItem *field = find("projectNameField");
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(m_view.get(), Qt::Key_C);
    QTRY_VERIFY(add->isEnabled());
    QCOMPARE(f.controller->projectName(), QStringLiteral("c"));
    click(add);

    QQuickItem *spinner = waitInSheet("searching");
    QVERIFY(spinner);
    QCOMPARE(f.controller->currentProject().name(), QStringLiteral("c"));
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), kWaitMs);
    QVERIFY(!find("projectFullNotice")->isVisible());
    QVERIFY(f.announceUntilListed(device));
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = find("device_" + kDeviceIp)) != nullptr);
    QVERIFY(!spinner->isVisible());
    QVERIFY(rowShown(row));
    QCOMPARE(find("subtitle")->property("text").toString(), device->serial() + " - Ver 1.23");
    click(row);

    QQuickItem *master = waitInSheet("chip1");
    QVERIFY(master);
    QVERIFY(!f.controller->isUdpListening()); // the list closed, so listening stopped
    QVERIFY(f.controller->networkDevices().isEmpty());
    QVERIFY(!find("chip2")->isEnabled());
    QVERIFY(!find("chip3")->isEnabled());
    QVERIFY(!find("confirmType")->isEnabled());
    click(master);
    QTRY_VERIFY(find("confirmType")->isEnabled());
    click(find("confirmType"));

    QTRY_COMPARE_WITH_TIMEOUT(f.controller->currentProject().devices().size(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.router.currentRoute(), Router::kDeviceConfiguration, kWaitMs);
    QTRY_VERIFY(find("deviceName") != nullptr);
    QCOMPARE(find("deviceName")->property("text").toString(), QStringLiteral("Master 1"));
    QVERIFY(!find("emptyText")->isVisible());
}

// A full project: the network list shows the notice, and the slot sheet
// offers no slot, even one chosen before.
void tst_scanner_page::fullProjectOffersNoSlot()
{
    QVERIFY(f.setUp({ProjectModel("P1", "Casa",
                                  {storedDevice("S1", "Master 1", DeviceType::master, "0a0b01"),
                                   storedDevice("S2", "Slave 1", DeviceType::slave, "0a0b02"),
                                   storedDevice("S3", "Slave 2", DeviceType::slave, "0a0b03")})}));
    SimulatedDevice *device = f.addDevice(kDeviceIp, QStringLiteral("RE8r8"));
    QVERIFY(device);
    QVERIFY(showPage());
    f.controller->setDeviceType(NetworkDeviceType::master);
    QTest::qWait(100);
    QVERIFY(!find("newProject")); // the project has devices: no sheet by itself

    click(find("addProjectButton"));
    QQuickItem *project = waitInSheet("project_P1");
    QVERIFY(project);
    click(project);
    QQuickItem *notice = waitInSheet("projectFullNotice");
    QVERIFY(notice && notice->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(f.controller->isUdpListening(), kWaitMs);
    QVERIFY(f.announceUntilListed(device));
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = find("device_" + kDeviceIp)) != nullptr);
    QVERIFY(rowShown(row));
    click(row);

    QVERIFY(waitInSheet("confirmType"));
    for (const char *chip : {"chip1", "chip2", "chip3"})
        QVERIFY2(!find(chip)->isEnabled(), chip);
    QVERIFY(find("chip1")->property("checked").toBool());
    QVERIFY(!find("confirmType")->isEnabled());
}

// Deleting asks with the project's name; "Cancelar" keeps it, "Sim" removes it.
void tst_scanner_page::deleteAsksWithTheProjectsName()
{
    QVERIFY(f.setUp({ProjectModel("P1", "Casa", {storedDevice("S1", "Master 1", DeviceType::master)})}));
    QVERIFY(showPage());
    QTRY_VERIFY(find("deleteProject") != nullptr);

    click(find("deleteProject"));
    QQuickItem *cancel = waitInSheet("cancel");
    QVERIFY(cancel);
    QCOMPARE(find("question")->property("text").toString(), QStringLiteral("Tem certeza que deseja remover \"Casa\"?"));
    click(cancel);
    QTRY_VERIFY(find("question") == nullptr);
    QCOMPARE(f.controller->projects().size(), 1);
    QCOMPARE(f.store->projects().size(), 1);

    click(find("deleteProject"));
    QQuickItem *confirm = waitInSheet("confirm");
    QVERIFY(confirm);
    click(confirm);
    QTRY_COMPARE(f.controller->projects().size(), 0);
    QCOMPARE(f.store->projects().size(), 0);
    QTRY_VERIFY(find("emptyText")->isVisible());
}

// The monitor runs while the page is visible: a device that stays silent for
// a whole window turns OFFLINE on its card without the user doing anything.
void tst_scanner_page::deviceTurnsOfflineWithoutUserAction()
{
    QVERIFY(f.setUp());
    SimulatedDevice *device = f.addDevice(kDeviceIp, QStringLiteral("RA4z4"));
    QVERIFY(device);
    DeviceModel stored = storedDevice(device->serial(), "Master 1", DeviceType::master, device->macAddress());
    test::awaitTask(f.store->saveProjects({ProjectModel("P1", "Casa", {stored})}));
    QVERIFY(showPage());
    QQuickItem *state = nullptr;
    QTRY_VERIFY((state = find("stateText")) != nullptr);
    QCOMPARE(state->property("text").toString(), QStringLiteral("ONLINE"));
    // Two monitor windows at most, the page untouched meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(find("stateText")->property("text").toString(), QStringLiteral("OFFLINE"), 25000);
    QVERIFY(!f.store->projects().first().devices().first().active());
}

// The icon-only buttons and the rows are named for assistive technology, and
// its press does what the pointer does.
void tst_scanner_page::controlsAreNamedAndActLikeThePointer()
{
    QVERIFY(f.setUp({ProjectModel("P1", "Casa", {storedDevice("S1", "Master 1", DeviceType::master)})}));
    QVERIFY(showPage());
    QTRY_VERIFY(find("deleteProject") != nullptr);

    const auto nameOf = [](QQuickItem *item) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    QCOMPARE(nameOf(find("addProjectButton")), QStringLiteral("Adicionar projeto"));
    QCOMPARE(nameOf(find("deleteProject")), QStringLiteral("Remover projeto"));
    auto *tile = find("deviceName")->parentItem();
    while (tile && !tile->inherits("QQuickAbstractButton"))
        tile = tile->parentItem();
    QVERIFY(tile);
    QCOMPARE(nameOf(tile), QStringLiteral("Master 1"));

    // Pressing the tile opens the device's configuration, as a tap does.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tile);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(f.router.currentRoute(), Router::kDeviceConfiguration);
    f.router.pop();

    QAccessible::queryAccessibleInterface(find("addProjectButton"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QQuickItem *row = waitInSheet("project_P1");
    QVERIFY(row);
    QCOMPARE(nameOf(row), QStringLiteral("Casa"));
    QCOMPARE(nameOf(find("newProject")), QStringLiteral("Novo"));
}

QTEST_MAIN(tst_scanner_page)
#include "tst_scanner_page.moc"
