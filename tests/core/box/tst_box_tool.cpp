/*
 * Checks that a box file can be turned into JSON and back without losing a byte, first by calling
 * the converter directly and then by running the velanto-box program as a separate process. The
 * in-process tests encode entries into frames, dump them and parse the JSON again, or feed in
 * wrong JSON and look at the error text. The tool tests write input files to a temporary
 * directory, run dump or load, and judge the exit status, the error output and what is left on
 * disk. They skip themselves when the program has not been built.
 */
#include "support/box_test_records.h"

#include "core/box/box_json.h"
#include "core/box/box_lock_file.h"
#include "core/box/box_map.h"
#include "core/utils/app_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velanto;
using namespace boxtest;

// The temporary directory lives as long as the test object, so files one test leaves there are
// seen by the tests that run after it. Each test using it therefore picks its own base names, such
// as plain, damaged or held. Tests that compare a whole directory listing against one expected
// file make a directory of their own.
class tst_box_tool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the entries through a store with the test layouts and returns the file.
    QByteArray writeBox(const QString &name, const QList<QPair<BoxKey, QVariant>> &entries)
    {
        BoxStore store;
        registerLayouts(store);
        store.setHomeDirectory(m_dir.path());
        BoxPtr box = open(store, name);
        // Each put is awaited before the next one starts, so the entries are written in list
        // order.
        for (const auto &entry : entries)
            await(box->put(entry.first, entry.second));
        // The box is closed before its file is read, so the bytes returned are those of a finished
        // box that no longer has a writer.
        await(box->close());
        return readAll(store.boxFilePath(name));
    }

    static QByteArray encodeAll(const QList<QPair<BoxKey, QVariant>> &entries)
    {
        // A box file is handled here as nothing but frames laid end to end, with no header or
        // trailer, so joining the encoded entries gives input that dumpFile accepts whole.
        QByteArray file;
        for (const auto &entry : entries)
            file += FrameCodec::encode(entry.first, entry.second, testRegistry());
        return file;
    }

    static QList<QPair<BoxKey, QVariant>> plainEntries()
    {
        // The entries mix text and integer keys with a bool, a negative integer, a fraction, nulls
        // inside lists, quotes and a non-ASCII character, which JSON must escape or carry
        // unchanged. None is a Zone or Band record; recordsRoundTripThroughJson adds those itself.
        BoxMap map;
        map.entries = {{QVariant(QStringLiteral("a")), QVariant(QVariantList{QVariant(), QVariant(1.5)})}};
        return {{BoxKey("lastProjectId"), QStringLiteral("P1700000000000")},
                {BoxKey("expandedViewMode"), true},
                {BoxKey::integer(42), QVariant::fromValue(qint64(-3))},
                {BoxKey("list"), QVariantList{QStringLiteral("x \"quoted\" ✓"), QVariant(), 7}},
                {BoxKey("map"), QVariant::fromValue(map)}};
    }

    QString toolPath() const
    {
        // The path is taken from the test executable's own directory, so it does not depend on the
        // working directory: the tool is looked for in a bin directory next to it.
        return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).filePath(QStringLiteral("velanto-box"));
    }

    int runTool(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr)
    {
        QProcess tool;
        tool.start(toolPath(), args);
        // Waiting also fails when the program could not be started, so a failed start and a run of
        // over 30 seconds both end in -1. In that case out and err keep what they held before.
        if (!tool.waitForFinished(30000)) {
            tool.kill();
            tool.waitForFinished(5000);
            return -1;
        }
        if (out)
            *out = tool.readAllStandardOutput();
        if (err)
            *err = tool.readAllStandardError();
        // A crash gives -1 as well, because exitCode means something only after a normal exit. The
        // statuses the tests expect run from 0 to 3, so -1 cannot be taken for one of them.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

private slots:
    void recordsRoundTripThroughJson()
    {
        const QList<QPair<BoxKey, QVariant>> entries = plainEntries()
            + QList<QPair<BoxKey, QVariant>>{
                {BoxKey("zones"), QVariantList{QVariant::fromValue(sampleZone()), QVariant::fromValue(Zone{})}}};
        const QByteArray file = encodeAll(entries);
        const BoxJson::Dump dump = BoxJson::dumpFile(file, testRegistry());
        QVERIFY(dump.complete);
        QVERIFY2(dump.json.contains(R"({"$type": "Zone", "id": "Z1L", "active": true, "side": "left", "bands": [{"$type": "Band")"),
                 dump.json.constData());
        QVERIFY(dump.json.contains(R"({"key": "map", "value": {"$map": [["a", [null, 1.5]]]}})"));
        QVERIFY(dump.json.contains(R"({"key": 42, "value": -3})"));

        const QList<QPair<BoxKey, QVariant>> parsed = BoxJson::parseEntries(dump.json, testRegistry());
        // Encoding the parsed entries again compares types as well as values, since a value that
        // came back as another encoded type would change the bytes. Hex keeps a failure readable.
        QCOMPARE(encodeAll(parsed).toHex(), file.toHex());
    }

    void dumpReportsStaleFramesAndDamage()
    {
        const QByteArray one = FrameCodec::encode(BoxKey("k"), 1, testRegistry());
        const QByteArray two = FrameCodec::encode(BoxKey("k"), 2, testRegistry());
        // Both whole frames have the key k, so the second replaces the first: one entry and one
        // stale frame. The five bytes after them are the start of a third frame, which count
        // towards fileBytes but not validBytes and make the dump incomplete.
        const BoxJson::Dump dump = BoxJson::dumpFile(one + two + two.left(5), testRegistry());
        QVERIFY(!dump.complete);
        const QJsonObject object = QJsonDocument::fromJson(dump.json).object();
        QCOMPARE(object.value("staleFrames").toInt(), 1);
        QCOMPARE(object.value("validBytes").toInt(), one.size() + two.size());
        QCOMPARE(object.value("fileBytes").toInt(), one.size() + two.size() + 5);
        QCOMPARE(object.value("entries").toArray().size(), 1);
    }

    void wrongJsonIsRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Text that the error message must contain, usually the path to the offending value or the
        // name at fault.
        QTest::addColumn<QString>("names");
        QTest::newRow("not json") << QByteArray("{") << "Not valid JSON";
        QTest::newRow("no entries") << QByteArray(R"({"entry": []})") << "\"entries\"";
        QTest::newRow("entry without value") << QByteArray(R"({"entries": [{"key": "k"}]})") << "entries[0]";
        QTest::newRow("negative key") << QByteArray(R"({"entries": [{"key": -1, "value": 1}]})") << "entries[0].key";
        QTest::newRow("unknown type")
            << QByteArray(R"({"entries": [{"key": "k", "value": {"$type": "Nope"}}]})") << "\"Nope\"";
        QTest::newRow("object without type")
            << QByteArray(R"({"entries": [{"key": "k", "value": {"id": "B1"}}]})") << "entries[0].value";
        // The id, name and value fields are all given, so the extra gain is the one thing left to
        // refuse.
        QTest::newRow("unknown field")
            << QByteArray(R"({"entries": [{"key": "k", "value": {"$type": "Band", "id": "B1", "name": "60", "value": 1, "gain": 2}}]})")
            << "\"gain\"";
        QTest::newRow("missing field")
            << QByteArray(R"({"entries": [{"key": "k", "value": {"$type": "Band", "id": "B1", "value": 1}}]})")
            << "field 1 (name)";
        // In the expected path the first value is the entry's own and the second is the Band field
        // of that name.
        QTest::newRow("fractional integer")
            << QByteArray(R"({"entries": [{"key": "k", "value": {"$type": "Band", "id": "B1", "name": "60", "value": 1.5}}]})")
            << "entries[0].value.value must be an integer";
        QTest::newRow("unknown enum value")
            << QByteArray(R"({"entries": [{"key": "k", "value": {"$type": "Zone", "id": "Z", "active": true, "side": "up", "bands": []}}]})")
            << "entries[0].value.side";
        QTest::newRow("wrong element record")
            << QByteArray(R"({"entries": [{"key": "k", "value": {"$type": "Zone", "id": "Z", "active": true, "side": "left", "bands": ["B1"]}}]})")
            << "field 3 (bands)";
        // A map is written as a list of key and value pairs, and [1] has only one item. The path
        // ends in the index of the bad pair.
        QTest::newRow("bad map") << QByteArray(R"({"entries": [{"key": "k", "value": {"$map": [[1]]}}]})")
                                 << "entries[0].value.$map[0]";
    }

    void wrongJsonIsRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, names);
        QString message;
        try {
            BoxJson::parseEntries(json, testRegistry());
        } catch (const AppException &error) {
            message = error.message();
        }
        // When nothing is thrown the message stays empty, and since no row expects an empty text,
        // accepted input fails here too.
        QVERIFY2(message.contains(names), qPrintable(message));
    }

    void toolDumpThenLoadIsByteIdentical()
    {
        if (!QFile::exists(toolPath()))
            QSKIP("velanto-box is not built");
        const QByteArray original = writeBox(QStringLiteral("plain"), plainEntries());
        const QString boxPath = m_dir.filePath(QStringLiteral("plain.box"));

        QByteArray json;
        QCOMPARE(runTool({QStringLiteral("dump"), boxPath}, &json), 0);
        // Dumping must leave its input as it was and no lock file behind.
        QCOMPARE(readAll(boxPath), original);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("plain.lock"))));

        const QString jsonPath = m_dir.filePath(QStringLiteral("plain.json"));
        writeAll(jsonPath, json);
        const QString outPath = m_dir.filePath(QStringLiteral("copy.box"));
        QCOMPARE(runTool({QStringLiteral("load"), jsonPath, outPath}), 0);
        QCOMPARE(readAll(outPath).toHex(), original.toHex());
        // The three are plain.box, plain.json and copy.box; hidden files are counted so that a
        // leftover temporary file would show. The count holds because no earlier test writes to
        // the shared directory: a test placed before this one that leaves files there would break
        // it.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    }

    void toolExitCodes()
    {
        if (!QFile::exists(toolPath()))
            QSKIP("velanto-box is not built");
        const QByteArray sound = FrameCodec::encode(BoxKey("k"), true, testRegistry());
        const QString damaged = m_dir.filePath(QStringLiteral("damaged.box"));
        writeAll(damaged, sound + sound.left(3));
        QByteArray out;
        // Status 1 means the file ends in damage but the sound part was still dumped, so the
        // output is valid JSON with the one whole entry. The size check shows that dump did not
        // cut off the three stray bytes.
        QCOMPARE(runTool({QStringLiteral("dump"), damaged}, &out), 1);
        QCOMPARE(QJsonDocument::fromJson(out).object().value("entries").toArray().size(), 1);
        QCOMPARE(readAll(damaged).size(), sound.size() + 3);

        const QString unreadable = m_dir.filePath(QStringLiteral("unreadable.box"));
        writeAll(unreadable, frame(QByteArray::fromHex("07 00")));
        QByteArray err;
        // Status 2 is for a frame that cannot be decoded, unlike the cut-off tail above, which
        // still gives a dump.
        QCOMPARE(runTool({QStringLiteral("dump"), unreadable}, nullptr, &err), 2);
        QVERIFY2(err.contains("Unsupported key type. Frame might be corrupted."), err.constData());

        // A file that does not exist and a missing argument share status 3.
        QCOMPARE(runTool({QStringLiteral("dump"), m_dir.filePath(QStringLiteral("missing.box"))}), 3);
        QCOMPARE(runTool({QStringLiteral("dump")}), 3);
    }

    // The tool and the program share one nesting limit: what load accepts, the
    // program opens; one level more and load writes nothing.
    void toolLoadKeepsToTheNestingLimit_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("fits");
        QTest::newRow("at the limit") << 64 << true;
        QTest::newRow("one level deeper") << 65 << false;
    }

    void toolLoadKeepsToTheNestingLimit()
    {
        if (!QFile::exists(toolPath()))
            QSKIP("velanto-box is not built");
        QFETCH(int, levels);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString jsonPath = dir.filePath(QStringLiteral("deep.json"));
        // For levels 2 the value would be [[]]. The good entry before it puts the deep one at
        // index 1, which the error path must name, and shows that one sound entry is not written
        // on its own.
        writeAll(jsonPath, R"({"entries": [{"key": "k", "value": 1}, {"key": "deep", "value": )"
                               + QByteArray(levels, '[') + QByteArray(levels, ']') + "}]}");
        const QString outPath = dir.filePath(QStringLiteral("deep.box"));
        QByteArray err;
        const int status = runTool({QStringLiteral("load"), jsonPath, outPath}, nullptr, &err);
        if (!fits) {
            QCOMPARE(status, 2);
            QVERIFY2(err.contains("entries[1].value") && err.contains("Values are nested too deeply."), err.constData());
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("deep.json")});
            return;
        }
        QCOMPARE(status, 0);
        // Taken before the store opens the box, so the comparison further down can show whether
        // opening changed the file.
        const qint64 written = readAll(outPath).size();
        BoxStore store;
        registerLayouts(store);
        store.setHomeDirectory(dir.path());
        BoxPtr box = open(store, QStringLiteral("deep"));
        QVariant value = box->get("deep");
        int depth = 0;
        // Walks down the first item of each list. The innermost list is empty but still counts,
        // then the null variant ends the loop: [[]] gives a depth of 2.
        while (value.metaType() == QMetaType::fromType<QVariantList>()) {
            ++depth;
            const QVariantList list = value.toList();
            value = list.isEmpty() ? QVariant() : list.first();
        }
        QCOMPARE(depth, levels);
        QCOMPARE(box->length(), 2);
        QCOMPARE(readAll(outPath).size(), written); // nothing was cut off when it opened
        await(box->close());
    }

    // A program appends to the box it holds open: replacing the file under it
    // would lose its next writes, so load leaves a held box alone.
    void toolLoadLeavesABoxHeldOpenAlone()
    {
        if (!QFile::exists(toolPath()))
            QSKIP("velanto-box is not built");
        const QByteArray original = writeBox(QStringLiteral("held"), plainEntries());
        const QString boxPath = m_dir.filePath(QStringLiteral("held.box"));
        const QString jsonPath = m_dir.filePath(QStringLiteral("held.json"));
        writeAll(jsonPath, R"({"entries": [{"key": "k", "value": 1}]})");

        // Held as the store holds it while the box is open.
        BoxLockFile program;
        program.acquire(m_dir.filePath(QStringLiteral("held.lock")));
        QByteArray err;
        QCOMPARE(runTool({QStringLiteral("load"), jsonPath, boxPath}, nullptr, &err), 2);
        QVERIFY2(err.contains("open in a running program"), err.constData());
        QCOMPARE(readAll(boxPath), original);
        // The refused load must not have taken the lock away from its holder.
        QVERIFY(program.isHeld());

        program.release();
        // The same command now succeeds, so the lock alone was the reason for the refusal. The new
        // box holds one entry instead of five, hence the different bytes.
        QCOMPARE(runTool({QStringLiteral("load"), jsonPath, boxPath}), 0);
        QVERIFY(readAll(boxPath) != original);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("held.lock"))));
    }

    void toolLoadOfWrongJsonWritesNothing()
    {
        if (!QFile::exists(toolPath()))
            QSKIP("velanto-box is not built");
        QTemporaryDir dir;
        const QString jsonPath = dir.filePath(QStringLiteral("bad.json"));
        writeAll(jsonPath, R"({"entries": [{"key": "a", "value": 1}, {"key": "b", "value": {"$type": "ZoneModel"}}]})");
        const QString outPath = dir.filePath(QStringLiteral("out.box"));
        QByteArray err;
        QCOMPARE(runTool({QStringLiteral("load"), jsonPath, outPath}, nullptr, &err), 2);
        QVERIFY2(err.contains("entries[1].value") && err.contains("ZoneModel"), err.constData());
        // The first entry is valid, yet no box, lock or temporary file may appear: one bad entry
        // refuses the whole load.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("bad.json")});
    }
};

// Creates a QCoreApplication without any GUI, which toolPath needs for applicationDirPath.
QTEST_GUILESS_MAIN(tst_box_tool)
#include "tst_box_tool.moc"
