/*
 * Runs the command line box tool as a separate process on box files written through the
 * application's own settings code, and checks that both sides agree on the format. Each test
 * points the shared store at a temporary directory, saves models through BoxSettings, closes the
 * box and only then starts the tool, so the two never work on the file at the same time. The
 * dumped JSON is then walked down to single fields, and one test also loads it back into a new box
 * file that must match the first byte for byte.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "support/test_box_store.h"
#include "core/box/box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "support/await_task.h"

using namespace velanto;

// The box tool on a file that the application itself wrote.
class tst_box_tool_app_file : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // The path is relative to the test program, so the tool has to be built into the bin directory
    // beside the one that holds the tests.
    static QString toolPath()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/velanto-box");
    }

    // Returns the tool's exit code, or -1 when it does not start, crashes or runs longer than 30
    // seconds; `out` is filled only once the process has finished.
    static int runTool(const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess tool;
        tool.start(toolPath(), args);
        if (!tool.waitForFinished(30000))
            return -1;
        if (out)
            *out = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

private slots:
    void dumpAndLoadAnApplicationBox()
    {
        QVERIFY(QFile::exists(toolPath()));
        test::boxStore().setHomeDirectory(dir.path());
        BoxSettings settings(test::awaitTask(BoxUtils::init(test::boxStore())));
        DeviceModel master = DeviceModel::builder({.ip = "127.0.0.2", .macAddress = "a1b2c3", .name = "Master 1",
                                                   .projectId = "P1718012345678", .projectName = "Casa",
                                                   .zoneCount = 8, .serialNumber = "ORV-127000000002",
                                                   .type = DeviceType::master, .version = "1.23"});
        QList<ZoneWrapperModel> wrappers = master.zoneWrappers();
        // Only the third zone is changed, so the check at index 2 of the dump shows that the list
        // kept its order as well as the value.
        wrappers[2] = wrappers[2].copyWith({.mode = ZoneMode::mono});
        master = master.copyWith({.zoneWrappers = wrappers});
        test::awaitTask(settings.saveProjects({ProjectModel("P1718012345678", "Casa ç", {master})}));
        test::awaitTask(settings.setLastProjectId("P1718012345678"));
        // The box is closed before the tool starts: from here on the file belongs to the tool.
        test::awaitTask(BoxUtils::closeBox(test::boxStore()));

        const QString file = dir.filePath("orvana_db.box");
        QByteArray json;
        QCOMPARE(runTool({"dump", file}, &json), 0);
        // Neither the application nor the tool may leave its lock file behind.
        QVERIFY(!QFile::exists(dir.filePath("orvana_db.lock")));
        const QJsonObject dump = QJsonDocument::fromJson(json).object();
        const QJsonArray entries = dump.value("entries").toArray();
        // Two keys were saved: the projects and the last project id.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).toObject().value("key").toString(), QStringLiteral("projects"));
        const QJsonObject project = entries.at(0).toObject().value("value").toArray().at(0).toObject();
        QCOMPARE(project.value("$type").toString(), QStringLiteral("ProjectModel"));
        // The letter outside ASCII shows that text comes through the box and the JSON unharmed.
        QCOMPARE(project.value("name").toString(), QStringLiteral("Casa ç"));
        const QJsonObject device = project.value("devices").toArray().at(0).toObject();
        QCOMPARE(device.value("type").toString(), QStringLiteral("master"));
        QCOMPARE(device.value("zoneWrappers").toArray().at(2).toObject().value("mode").toString(), QStringLiteral("mono"));
        QCOMPARE(dump.value("staleFrames").toInt(), 0);

        QFile jsonFile(dir.filePath("dump.json"));
        QVERIFY(jsonFile.open(QIODevice::WriteOnly));
        jsonFile.write(json);
        // Closing flushes QFile's buffer; the tool is another process and sees only what has
        // reached the file.
        jsonFile.close();
        const QString copy = dir.filePath("copy.box");
        QCOMPARE(runTool({"load", jsonFile.fileName(), copy}), 0);
        QFile a(file), b(copy);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }

    // Scenes are plain maps and lists under their own key: the tool shows
    // them without knowing them, as a build that does not know scenes reads them.
    void dumpShowsScenes()
    {
        QTemporaryDir own;
        // A directory of its own keeps the entries of the other test out of this box, although the
        // store object is shared.
        test::boxStore().setHomeDirectory(own.path());
        BoxSettings settings(test::awaitTask(BoxUtils::init(test::boxStore())));
        SceneZone zone{"ORV-1", "Z2", "Sala", true, "CH3", 35, 50, "Jazz", {1, 0, 2, 3, 2, 1}};
        // The zone without a balance is the one compared in full below, so that an unset value is
        // seen as null and not as a missing field.
        SceneZone half{"ORV-1", "Z3L", "Cozinha", false, "CH1", 20, std::nullopt, "Flat", {0, 0, 0, 0, 0, 0}};
        test::awaitTask(settings.saveScenes("P1718012345678", {{"Jantar", {zone, half}}}));
        test::awaitTask(BoxUtils::closeBox(test::boxStore()));

        QByteArray json;
        QCOMPARE(runTool({"dump", own.filePath("orvana_db.box")}, &json), 0);
        const QJsonArray entries = QJsonDocument::fromJson(json).object().value("entries").toArray();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).toObject().value("key").toString(), QStringLiteral("scenes"));
        // A map is dumped as a "$map" list of [key, value] pairs, so at(0) of a pair is its key
        // and at(1) its value.
        const QJsonArray projects = entries.at(0).toObject().value("value").toObject().value("$map").toArray();
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.at(0).toArray().at(0).toString(), QStringLiteral("P1718012345678"));
        const QJsonArray scene = projects.at(0).toArray().at(1).toArray().at(0).toObject().value("$map").toArray();
        QCOMPARE(scene.at(0).toArray().at(1).toString(), QStringLiteral("Jantar"));
        const QJsonArray zones = scene.at(1).toArray().at(1).toArray();
        QCOMPARE(zones.size(), 2);
        QString dumped;
        // The pairs are joined in dump order, so one comparison covers names, order and JSON
        // types. Each value is wrapped in a one-element array because a JSON document built here
        // needs an array or object at its top: 20 becomes [20], and null becomes [null].
        for (const QJsonValue &field : zones.at(1).toObject().value("$map").toArray())
            dumped += field.toArray().at(0).toString() + u'=' + QString::fromUtf8(QJsonDocument(QJsonArray{
                          field.toArray().at(1)}).toJson(QJsonDocument::Compact)) + u' ';
        QCOMPARE(dumped, QStringLiteral("device=[\"ORV-1\"] zone=[\"Z3L\"] name=[\"Cozinha\"] power=[false] "
                                        "input=[\"CH1\"] volume=[20] balance=[null] preset=[\"Flat\"] "
                                        "levels=[[0,0,0,0,0,0]] "));
    }
};

QTEST_GUILESS_MAIN(tst_box_tool_app_file)
#include "tst_box_tool_app_file.moc"
