/*
 * Checks that BoxSettings keeps projects, devices, scenes and view settings in the application
 * box, and what it does when a write fails or the box is closed. One BoxSettings over one box file
 * in a temporary directory serves the whole class, and the test functions run in the order they
 * are declared, each starting from the projects the earlier ones left. A typical test awaits a
 * setter, calls reopen() to swap in a box freshly read from the file, and compares what the
 * getters return. Tests that need a project list of their own put the previous one back at the
 * end, so moving or removing a test can change what later ones find.
 */
#include <QtTest>

#include "support/test_box_store.h"
#include "core/box/box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "support/await_task.h"
#include "support/file_size_limit.h"

#include <QFileInfo>

#include <vector>

using namespace velanto;

namespace {

// Devices share their IP and name, so a test that changes one of these fields can tell by it which
// stored device was replaced.
DeviceModel makeDevice(const QString &serial, const QString &mac, DeviceType type, const QString &projectId,
                       int zones = 4)
{
    return DeviceModel::builder({.ip = "127.0.0.2", .macAddress = mac, .name = "Master 1", .projectId = projectId,
                                 .projectName = "Casa", .zoneCount = zones, .serialNumber = serial, .type = type,
                                 .version = "1.0"});
}

// Awaits the task and returns the text of its exception, or an empty string when it succeeded. It
// takes a reference so that tasks kept in a vector can be awaited in place.
QString failureOf(QCoro::Task<void> &task)
{
    try {
        test::awaitTask(task);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class tst_box_settings : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the temporary directory is removed.
    std::unique_ptr<BoxSettings> settings;

    QString boxFile() const { return dir.filePath("orvana_db.box"); }

    // Everything the store wrote must come back from the file, not from memory.
    void reopen()
    {
        // The BoxSettings object stays the same and is pointed at the newly loaded box, so the
        // tests can go on using it after the box was closed.
        settings->updateReference(test::awaitTask(BoxUtils::loadBox(test::boxStore())));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Has to come before init(), which creates the box file in the home directory.
        test::boxStore().setHomeDirectory(dir.path());
        settings = std::make_unique<BoxSettings>(test::awaitTask(BoxUtils::init(test::boxStore())));
    }

    void firstRunDefaults()
    {
        // The file is there as soon as the box has been opened, before any value is put into it.
        QVERIFY(QFile::exists(boxFile()));
        QVERIFY(settings->projects().isEmpty());
        QVERIFY(settings->devices().isEmpty());
        // QString compares null and empty as equal, so this asks just for "no project".
        QCOMPARE(settings->lastProjectId(), QString());
        QCOMPARE(settings->expandedViewMode(), false);
    }

    void settersPersist()
    {
        test::awaitTask(settings->setLastProjectId("P1"));
        test::awaitTask(settings->setExpandedViewMode(true));
        reopen();
        QCOMPARE(settings->lastProjectId(), QStringLiteral("P1"));
        QCOMPARE(settings->expandedViewMode(), true);
    }

    void saveProjectReplacesOnlyStoredProjects()
    {
        const ProjectModel a("P1", "Casa", {makeDevice("S1", "a1b2c3", DeviceType::master, "P1")});
        const ProjectModel b("P2", "Loja", {});
        test::awaitTask(settings->saveProjects({a, b}));
        // P9 is not in the stored list, so saving it adds nothing and the size stays 2; adding a
        // project takes saveProjects.
        test::awaitTask(settings->saveProject(ProjectModel("P9", "Outro", {})));
        QCOMPARE(settings->projects().size(), 2);
        test::awaitTask(settings->saveProject(ProjectModel("P2", "Loja nova", {})));
        reopen();
        QCOMPARE(settings->projects().size(), 2);
        // The replacement keeps its place: P2 was second and still is.
        QCOMPARE(settings->projects().at(1).name(), QStringLiteral("Loja nova"));
        // devices() runs over all projects: P1 holds one and P2 none.
        QCOMPARE(settings->devices().size(), 1);
    }

    void saveDeviceReplacesInTheStoredList()
    {
        // Read before the device is saved, to show that a project already handed out follows later
        // device changes.
        const ProjectModel before = settings->projects().at(0);
        const DeviceModel renamed = before.devices().at(0).copyWith({.name = "Sala"});
        test::awaitTask(settings->saveDevice(renamed));
        // A project read earlier sees the new device, so saving it again keeps it.
        QCOMPARE(before.devices().at(0).name(), QStringLiteral("Sala"));
        // Were this older copy still holding "Master 1", saving it would undo the rename.
        test::awaitTask(settings->saveProject(before));
        reopen();
        QCOMPARE(settings->projects().at(0).devices().at(0).name(), QStringLiteral("Sala"));
    }

    // A device whose project id names no project is saved into the first
    // project that holds its serial number; one that no project holds is not
    // added anywhere, and nothing is written.
    void saveDeviceOfAnUnknownProject_data()
    {
        QTest::addColumn<QString>("serial");
        // The stored order is S1 of P1, then S2 and S1 of P2, so the position of the address
        // ending in .9 tells which entry was replaced.
        QTest::addColumn<QStringList>("addresses"); // every stored device's, in order, afterwards
        QTest::newRow("held by the second project") << "S2" << QStringList{"127.0.0.2", "127.0.0.9", "127.0.0.2"};
        // S1 is in both projects; the entry in P1 changes and the one in P2, third in the list,
        // stays.
        QTest::newRow("held by two projects: the first") << "S1"
                                                          << QStringList{"127.0.0.9", "127.0.0.2", "127.0.0.2"};
        QTest::newRow("held by none") << "S77" << QStringList{"127.0.0.2", "127.0.0.2", "127.0.0.2"};
    }
    void saveDeviceOfAnUnknownProject()
    {
        QFETCH(QString, serial);
        QFETCH(QStringList, addresses);
        // The list is replaced for this test and put back at the end, because later tests build on
        // it.
        const QList<ProjectModel> kept = settings->projects();
        test::awaitTask(settings->saveProjects(
            {ProjectModel("P1", "Casa", {makeDevice("S1", "a1b2c3", DeviceType::master, "P1")}),
             ProjectModel("P2", "Loja",
                          {makeDevice("S2", "d4e5f6", DeviceType::master, "P2"),
                           makeDevice("S1", "a1b2c3", DeviceType::slave, "P2")})}));
        QFile file(boxFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Taken after the setup write, so any byte added later comes from saveDevice or the
        // reopening.
        const QByteArray bytes = file.readAll();
        file.close();

        // The MAC address is the same in every row, although the stored S2 has another one; the
        // first row therefore passes only if the match goes by serial number.
        const DeviceModel moved = makeDevice(serial, "a1b2c3", DeviceType::master, "P404").copyWith({.ip = "127.0.0.9"});
        test::awaitTask(settings->saveDevice(moved));
        reopen();
        QStringList stored;
        for (const DeviceModel &device : settings->devices())
            stored << device.ip();
        QCOMPARE(stored, addresses);
        if (addresses.contains(QStringLiteral("127.0.0.9"))) {
            QCOMPARE(settings->projects().size(), 2);
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Comparing the raw bytes also catches a write that stored equal values again, which
            // the getters could not show.
            QCOMPARE(file.readAll(), bytes);
            file.close();
        }
        test::awaitTask(settings->saveProjects(kept));
    }

    void removeDeviceUndoesFirstSlaveLinks()
    {
        DeviceModel master = makeDevice("M", "aaaaaa", DeviceType::master, "P3");
        QList<ChannelModel> inputs = master.channels();
        // Both names of the third input point at the slave through its MAC address, bbbbbb, so the
        // test can see which of the two is undone.
        inputs[2] = inputs[2].copyWith({.virtualname = "bbbbbb-CH3", .virtualname1 = "bbbbbb-CH4"});
        master = master.copyWith({.channels = inputs});
        const DeviceModel slave = makeDevice("S", "bbbbbb", DeviceType::slave, "P3");
        const ProjectModel p("P3", "Três", {master, slave});
        // P3 is appended, which is why last() finds it below.
        test::awaitTask(settings->saveProjects(settings->projects() << p));
        test::awaitTask(settings->removeDevice("S", "P3"));
        reopen();
        const ProjectModel back = settings->projects().last();
        QCOMPARE(back.devices().size(), 1);
        // Removing the slave cuts "bbbbbb-CH3" back to the input's own "CH3", while the second
        // name, "bbbbbb-CH4", is left as it was.
        QCOMPARE(back.devices().at(0).channels().at(2).virtualname(), QStringLiteral("CH3"));
        QCOMPARE(back.devices().at(0).channels().at(2).virtualname1(), QStringLiteral("bbbbbb-CH4"));
        QCOMPARE(back.devices().at(0).channels().at(1), master.channels().at(1));

        // The only device of a project goes without touching any input.
        test::awaitTask(settings->removeDevice("M", "P3"));
        // The project itself remains, now without devices, and later tests start from it.
        QVERIFY(settings->projects().last().devices().isEmpty());
    }

    void removeProjectClearsLastShown()
    {
        test::awaitTask(settings->setLastProjectId("P2"));
        test::awaitTask(settings->removeProject("P1"));
        // Removing P1 leaves the last shown id alone, since that is P2; just the removal of P2
        // clears it.
        QCOMPARE(settings->lastProjectId(), QStringLiteral("P2"));
        test::awaitTask(settings->removeProject("P2"));
        reopen();
        QCOMPARE(settings->lastProjectId(), QString());
        // P3 is left as the only project, the state the following tests rely on.
        QCOMPARE(settings->projects().size(), 1);
        QCOMPARE(settings->projects().at(0).id(), QStringLiteral("P3"));
    }

    // A deleted project takes its scenes along, whichever way it went; the
    // other projects keep theirs.
    void deletedProjectTakesItsScenes_data()
    {
        QTest::addColumn<bool>("throughRemoveProject"); // else the list is saved without it
        QTest::newRow("removeProject") << true;
        QTest::newRow("saveProjects without it") << false;
    }
    void deletedProjectTakesItsScenes()
    {
        QFETCH(bool, throughRemoveProject);
        // saveProjects replaces the whole list, so P3 is out of the box until the kept list is
        // saved again.
        const QList<ProjectModel> kept = settings->projects();
        const ProjectModel gone("P7", "Sítio", {});
        const ProjectModel stays("P8", "Loja", {});
        test::awaitTask(settings->saveProjects({gone, stays}));
        const QList<SceneModel> dinner{{"Jantar", {{"S1", "Z1", "Sala", true, "CH1", 30, 50, "Flat", {0, 0, 0, 0, 0, 0}}}}};
        // The two projects get different scenes, so handing one project the other's would fail the
        // comparison.
        const QList<SceneModel> party{{"Festa", {{"S2", "Z2", "Loja", true, "CH2", 60, 50, "Rock", {1, 2, 3, 4, 5, 6}}}}};
        test::awaitTask(settings->saveScenes(gone.id(), dinner));
        test::awaitTask(settings->saveScenes(stays.id(), party));

        if (throughRemoveProject)
            test::awaitTask(settings->removeProject(gone.id()));
        else
            test::awaitTask(settings->saveProjects({stays}));
        // Checked before and after reopening: the scenes must be gone from the current view as
        // well as from the file.
        QVERIFY(settings->scenes(gone.id()).isEmpty());
        reopen();
        QVERIFY(settings->scenes(gone.id()).isEmpty());
        QCOMPARE(settings->scenes(stays.id()), party);
        // A project of the same id made later starts without them.
        test::awaitTask(settings->saveProjects({gone, stays}));
        QVERIFY(settings->scenes(gone.id()).isEmpty());

        // Empties what this row stored before the old list returns, so the second row starts
        // without leftovers.
        test::awaitTask(settings->saveScenes(stays.id(), {}));
        test::awaitTask(settings->saveProjects(kept));
    }

    // The exchange box opens beside the application box: the store goes on
    // taking writes while a project is shared or imported.
    void exchangeBoxSequence()
    {
        // Held for the whole sequence, to show that opening and closing the exchange box leaves
        // this same box open and in use.
        const BoxPtr app = settings->box();
        const BoxPtr tmp = test::awaitTask(BoxUtils::loadBoxTmp(test::boxStore()));
        QVERIFY(test::boxStore().isBoxOpen(BoxUtils::kAppBox));
        QVERIFY(QFile::exists(dir.filePath("project_shared.box")));
        QVERIFY(QFile::exists(dir.filePath("orvana_db.lock")));
        test::awaitTask(tmp->put("projects", QVariantList()));
        // A write to the application box while the exchange box is open; its value is looked for
        // again after reopening.
        test::awaitTask(settings->setLastProjectId("P3"));
        test::awaitTask(BoxUtils::closeBoxTmp(test::boxStore()));
        QVERIFY(!test::boxStore().isBoxOpen(BoxUtils::kSharedBox));
        QVERIFY(app->isOpen());
        QCOMPARE(settings->box(), app);
        reopen();
        QCOMPARE(settings->projects().size(), 1);
        QCOMPARE(settings->lastProjectId(), QStringLiteral("P3"));
    }

    // A write that fails leaves the store's view, and every project read from
    // it, at the value before.
    void failedWriteLeavesTheValueBefore()
    {
        // This is P3, which has no devices by now; copyWith below gives it S9 as its only one.
        const ProjectModel before = settings->projects().at(0);
        const DeviceModel device = makeDevice("S9", "e9e9e9", DeviceType::master, before.id());
        test::awaitTask(settings->saveProject(before.copyWith({device})));
        // Read before the failing write, so it shows whether projects already handed out follow
        // both the change and its withdrawal.
        const ProjectModel read = settings->projects().at(0);
        QCOMPARE(read.devices().at(0).name(), QStringLiteral("Master 1"));
        {
            // Leaves room for 16 more bytes, too few for the changed project, so the write has to
            // fail while the content already stored still fits. The block bounds the limit, so the
            // checks after it run without one.
            test::FileSizeLimit limit(QFileInfo(boxFile()).size() + 16);
            QCoro::Task<void> failing = settings->saveDevice(device.copyWith({.name = "Perdido"}));
            // The new name is visible before the task is awaited: the view changes first and is
            // taken back if the write fails.
            QCOMPARE(read.devices().at(0).name(), QStringLiteral("Perdido"));
            QVERIFY(!failureOf(failing).isEmpty());
        }
        QCOMPARE(read.devices().at(0).name(), QStringLiteral("Master 1"));
        QCOMPARE(settings->projects().at(0).devices().at(0).name(), QStringLiteral("Master 1"));
        QCOMPARE(settings->devices().size(), 1);
        // The file must hold the old value too, with nothing of the failed write read back.
        reopen();
        QCOMPARE(settings->projects().at(0).devices().at(0).name(), QStringLiteral("Master 1"));
    }

    // State the devices report is seen at once and written a few times a
    // second; an edit of the projects writes it first, and nothing is lost.
    void reportedStateIsCoalesced()
    {
        const ProjectModel project = settings->projects().at(0);
        const DeviceModel device = project.devices().at(0);
        // Frames are counted from here, so the sums below leave out what earlier tests wrote.
        const quint64 before = settings->box()->counters().framesWritten;
        std::vector<QCoro::Task<void>> writes;
        for (int volume = 0; volume < 1000; ++volume) {
            const DeviceModel changed = device.copyWith({.version = QString::number(volume)});
            // The tasks are kept and awaited after the loop. Awaiting each one here would let the
            // event loop run between the changes and could split the burst into several writes.
            writes.push_back(settings->saveReportedProject(project.copyWith({changed})));
            QCOMPARE(settings->devices().at(0).version(), QString::number(volume));
        }
        for (QCoro::Task<void> &write : writes)
            test::awaitTask(write);
        const quint64 burst = settings->box()->counters().framesWritten - before;
        qInfo("1000 reported changes, %llu frames written", static_cast<unsigned long long>(burst));
        // One frame settles all 1000 tasks.
        QCOMPARE(burst, quint64(1));

        (void)settings->saveReportedProject(project.copyWith({device.copyWith({.version = "reported"})}));
        // Built from the device as it was before the burst, so this edit also sets the version
        // back from "reported".
        const ProjectModel edited = settings->projects().at(0).copyWith({device.copyWith({.name = "Sala"})});
        test::awaitTask(settings->saveProject(edited));
        // One frame for the burst, one for the pending report and one for the edit: 1 + 1 + 1 = 3.
        // An edit that swallowed the pending report would give 2.
        QCOMPARE(settings->box()->counters().framesWritten - before, quint64(3));
        (void)settings->saveReportedProject(settings->projects().at(0).copyWith(
            {settings->devices().at(0).copyWith({.version = "last"})}));
        // The last report is still waiting at this point; the version check below holds only if it
        // is written before the box is read again.
        reopen();
        QCOMPARE(settings->devices().at(0).name(), QStringLiteral("Sala"));
        QCOMPARE(settings->devices().at(0).version(), QStringLiteral("last"));
    }

    // Sharing and import close the application box while devices keep
    // replying: every write then fails as its task, never at the caller, and
    // the first save after the box is back stores the whole list again.
    void writesWhileClosedFailAsTasks()
    {
        const DeviceModel device = makeDevice("S5", "c5c5c5", DeviceType::master, "P5");
        test::awaitTask(settings->saveProjects({ProjectModel("P4", "Quatro", {}), ProjectModel("P5", "Cinco", {device})}));
        // settings keeps its reference to the box that is now closed, so each call below meets a
        // closed box.
        test::awaitTask(BoxUtils::closeBox(test::boxStore()));

        std::vector<QCoro::Task<void>> writes;
        // Each call has to return a task instead of throwing, otherwise the test would end here;
        // the error is read when the tasks are awaited.
        writes.push_back(settings->saveProject(ProjectModel("P5", "Fechado", {device})));
        writes.push_back(settings->saveProjects({}));
        writes.push_back(settings->saveDevice(device.copyWith({.name = "Fechado"})));
        writes.push_back(settings->removeProject("P4"));
        writes.push_back(settings->removeDevice("S5", "P5"));
        writes.push_back(settings->setLastProjectId("P4"));
        writes.push_back(settings->setExpandedViewMode(false));
        for (QCoro::Task<void> &write : writes)
            QCOMPARE(failureOf(write), QStringLiteral("Exception: Box has already been closed."));
        // Dropped without being awaited: the failure goes with the task.
        (void)settings->saveProject(ProjectModel("P5", "Fechado", {device}));

        reopen();
        QCOMPARE(settings->projects().size(), 2);
        // None of the refused changes shows after reopening: P4 was not removed and P5 has neither
        // its new name nor lost its device.
        QCOMPARE(settings->projects().at(1).name(), QStringLiteral("Cinco"));
        // Saves P5 alone, yet P4 must still be there afterwards, so the list it writes has to be
        // complete.
        test::awaitTask(settings->saveProject(ProjectModel("P5", "Depois", {device})));
        reopen();
        const QList<ProjectModel> stored = settings->projects();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).id(), QStringLiteral("P4"));
        QCOMPARE(stored.at(1).name(), QStringLiteral("Depois"));
        QCOMPARE(stored.at(1).devices().size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_box_settings)
#include "tst_box_settings.moc"
