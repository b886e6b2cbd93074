#include <QtTest>

#include "support/test_box_store.h"
#include "core/box/box_map.h"
#include "core/box/box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/models/scene_model.h"
#include "support/await_task.h"

using namespace velanto;

namespace {

DeviceModel device(const QString &serial, const QString &mac, DeviceType type, int zones = 4)
{
    return DeviceModel::builder({.ip = "127.0.0.2", .macAddress = mac, .name = serial, .projectId = "P1",
                                 .projectName = "Casa", .zoneCount = zones, .serialNumber = serial, .type = type,
                                 .version = "1.0"});
}

// Master "M" (mac aa) with Z1 … Z4 and a mono ZW2 (Z2L, Z2R), slave "S" (mac bb).
ProjectModel house()
{
    DeviceModel master = device("M", "aa", DeviceType::master);
    QList<ZoneWrapperModel> wrappers = master.zoneWrappers();
    wrappers[1] = wrappers[1].copyWith({.mode = ZoneMode::mono});
    master = master.copyWith({.zoneWrappers = wrappers});
    return ProjectModel("P1", "Casa", {master, device("S", "bb", DeviceType::slave)});
}

SceneModel sceneOf(const ProjectModel &project, const QString &name = "Jantar")
{
    QList<ZoneModel> zones;
    for (const DeviceModel &d : project.devices())
        zones += d.zones();
    return {name, SceneExt::captureZones(zones)};
}

SceneZone &zoneIn(SceneModel &scene, const QString &serial, const QString &id)
{
    for (SceneZone &zone : scene.zones)
        if (zone.deviceSerial == serial && zone.zoneId == id)
            return zone;
    qFatal("no zone %s", qPrintable(id));
}

using Edit = std::function<void(SceneModel &, ProjectModel &)>;

BoxMap mapOf(const QVariant &v) { return v.value<BoxMap>(); }

} // namespace

Q_DECLARE_METATYPE(Edit)

class tst_scenes : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void recallSendsOnlyWhatChanged_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("skipped");

        QTest::newRow("nothing changed") << Edit([](SceneModel &, ProjectModel &) {}) << QStringList() << QStringList();
        QTest::newRow("volume and power") << Edit([](SceneModel &s, ProjectModel &) {
            zoneIn(s, "M", "Z1").volume = 35;
            zoneIn(s, "M", "Z1").power = false;
        }) << QStringList{"qz_power_set,aa,Z1,off", "qz_vol_set,aa,Z1,35"} << QStringList();
        // A slave behind a four-input master numbers the shared inputs on.
        QTest::newRow("input of the slave") << Edit([](SceneModel &s, ProjectModel &) {
            zoneIn(s, "S", "Z3").inputId = "CH4";
        }) << QStringList{"qz_zone_channel_set,bb,Z3,CH8"} << QStringList();
        QTest::newRow("balance of a stereo zone, none for a half") << Edit([](SceneModel &s, ProjectModel &) {
            zoneIn(s, "M", "Z3").balance = 20;
            zoneIn(s, "M", "Z2L").balance = 20;
        }) << QStringList{"qz_bal_set,aa,Z3,20"} << QStringList();
        QTest::newRow("two bands: the lock cleared once") << Edit([](SceneModel &s, ProjectModel &) {
            zoneIn(s, "S", "Z1").levels = {2, 0, 0, 3, 0, 0};
        }) << QStringList{"qz_eq_lock_set,bb,Z1,on", "qz_eq_lock_set,bb,Z1,off", "qz_eq_set,bb,Z1,B1,20",
                          "qz_eq_set,bb,Z1,B4,30"}
           << QStringList();
        QTest::newRow("device removed") << Edit([](SceneModel &s, ProjectModel &p) {
            zoneIn(s, "S", "Z2").volume = 10;
            p = ProjectModel(p.id(), p.name(), {p.devices().first()});
        }) << QStringList() << QStringList{"Zona 1", "Zona 2", "Zona 3", "Zona 4"};
        QTest::newRow("zone pair back to stereo") << Edit([](SceneModel &s, ProjectModel &p) {
            zoneIn(s, "M", "Z2L").volume = 10;
            QList<DeviceModel> devices = p.devices();
            devices[0] = device("M", "aa", DeviceType::master);
            p = p.copyWith(devices);
        }) << QStringList() << QStringList{"Zona 2L", "Zona 2R"};
    }
    void recallSendsOnlyWhatChanged()
    {
        QFETCH(Edit, edit);
        ProjectModel project = house();
        SceneModel scene = sceneOf(project);
        edit(scene, project);
        const SceneExt::RecallPlan plan = SceneExt::planRecall(project, scene);
        QStringList sent;
        for (const SceneExt::RecallBurst &burst : plan.bursts)
            for (const SceneExt::RecallLine &line : burst.lines)
                sent.append(line.line);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, skipped);
        QCOMPARE(sent, lines);
        QCOMPARE(plan.skippedZones, skipped);
    }

    void storedScenesKeepTheirBounds_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("kept");
        QTest::newRow("sound") << Edit([](SceneModel &, ProjectModel &) {}) << 1;
        QTest::newRow("name of 40") << Edit([](SceneModel &s, ProjectModel &) { s.name = QString(40, u'x'); }) << 1;
        QTest::newRow("name of 41") << Edit([](SceneModel &s, ProjectModel &) { s.name = QString(41, u'x'); }) << 0;
        QTest::newRow("blank name") << Edit([](SceneModel &s, ProjectModel &) { s.name = "  "; }) << 0;
        QTest::newRow("five bands") << Edit([](SceneModel &s, ProjectModel &) { s.zones[0].levels.removeLast(); })
                                    << 0;
        QTest::newRow("volume 101") << Edit([](SceneModel &s, ProjectModel &) { s.zones[0].volume = 101; }) << 0;
        QTest::newRow("a zone twice") << Edit([](SceneModel &s, ProjectModel &) { s.zones.append(s.zones[0]); })
                                      << 0;
        QTest::newRow("49 zones") << Edit([](SceneModel &s, ProjectModel &) {
            for (int i = 0; s.zones.size() < 49; ++i) {
                SceneZone extra = s.zones[0];
                extra.zoneId = QStringLiteral("X%1").arg(i);
                s.zones.append(extra);
            }
        }) << 0;
    }
    void storedScenesKeepTheirBounds()
    {
        QFETCH(Edit, edit);
        ProjectModel project = house();
        SceneModel scene = sceneOf(project);
        edit(scene, project);
        const QList<SceneModel> read = SceneExt::fromStoredScenes(SceneExt::toStoredScenes({scene}));
        QFETCH(int, kept);
        QCOMPARE(read.size(), kept);
        if (!read.isEmpty())
            QCOMPARE(read.first(), scene);
    }

    void strangeStoredKindsReadAsNoScenes()
    {
        const SceneModel scene = sceneOf(house());
        QCOMPARE(SceneExt::fromStoredScenes(QStringLiteral("Jantar")).size(), 0);
        // A field of another kind: the text "35" for the volume.
        BoxMap stored = mapOf(SceneExt::toStoredScenes({scene}).toList().first());
        BoxMap zone = mapOf(stored.entries[1].second.toList().first());
        for (auto &entry : zone.entries)
            if (entry.first == QStringLiteral("volume"))
                entry.second = QStringLiteral("35");
        QVariantList zones = stored.entries[1].second.toList();
        zones[0] = QVariant::fromValue(zone);
        stored.entries[1].second = zones;
        QCOMPARE(SceneExt::fromStoredScenes(QVariantList{QVariant::fromValue(stored)}).size(), 0);
        // More than 32 scenes: the first 32 are kept; a repeated name once.
        QList<SceneModel> many;
        for (int i = 0; i < 40; ++i)
            many.append({QStringLiteral("Cena %1").arg(i % 36), scene.zones});
        QCOMPARE(SceneExt::fromStoredScenes(SceneExt::toStoredScenes(many)).size(), 32);
    }

    void namesAreUniqueAndBounded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("renaming");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("new") << "Festa" << "" << true;
        QTest::newRow("taken, other case") << "jantar" << "" << false;
        QTest::newRow("renamed to itself") << "JANTAR" << "Jantar" << true;
        QTest::newRow("renamed onto another") << "Noite" << "Jantar" << false;
        QTest::newRow("empty") << " " << "" << false;
        QTest::newRow("41 characters") << QString(41, u'a') << "" << false;
    }
    void namesAreUniqueAndBounded()
    {
        const QList<SceneModel> scenes{{"Jantar", {}}, {"Noite", {}}};
        QFETCH(QString, name);
        QFETCH(QString, renaming);
        QFETCH(bool, accepted);
        QCOMPARE(SceneExt::nameProblem(name, scenes, renaming).isEmpty(), accepted);
    }

    // Scenes live under a key of their own: the projects' frame is not
    // rewritten, and each project's scenes come back from the file.
    void storeRoundTrip()
    {
        QVERIFY(dir.isValid());
        test::boxStore().setHomeDirectory(dir.path());
        BoxSettings settings(test::awaitTask(BoxUtils::init(test::boxStore())));
        const ProjectModel project = house();
        test::awaitTask(settings.saveProjects({project}));
        const QVariant projectsBefore = settings.box()->get(BoxSettings::kProjects);
        const SceneModel dinner = sceneOf(project);
        SceneModel night = sceneOf(project, "Noite");
        night.zones = night.zones.mid(0, 2);
        test::awaitTask(settings.saveScenes("P1", {dinner, night}));
        test::awaitTask(settings.saveScenes("P2", {dinner}));
        test::awaitTask(settings.saveScenes("P2", {}));
        settings.updateReference(test::awaitTask(BoxUtils::loadBox(test::boxStore())));
        QCOMPARE(settings.scenes("P1"), (QList<SceneModel>{dinner, night}));
        QVERIFY(settings.scenes("P2").isEmpty());
        QCOMPARE(settings.box()->staleFrames(), 2);
        QCOMPARE(settings.box()->get(BoxSettings::kProjects).toList().size(), projectsBefore.toList().size());
        test::awaitTask(BoxUtils::closeBox(test::boxStore()));
    }
};

QTEST_GUILESS_MAIN(tst_scenes)
#include "tst_scenes.moc"
