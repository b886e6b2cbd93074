/*
 * Runs boxes against real files in a temporary directory and checks what is readable in memory,
 * what is on disk after a write, and what a later open makes of it. init empties the directory and
 * builds a fresh store before a test; cleanup drops the store and lifts forced open failures after
 * it. Box work is asynchronous: put and close return tasks, and await waits for one and rethrows
 * its failure. Damaged files are made by writing raw or altered bytes before an open. The
 * executable also serves as its own second process for the lock test.
 */
#include "support/box_test_records.h"
#include "support/failing_open.h"
#include "support/file_size_limit.h"

#include "core/utils/app_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <chrono>

using namespace velanto;
using namespace boxtest;

namespace {
QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const AppException &error) {
        return error.message();
    }
    return {};
}

// The innermost empty list counts as a level too: the loop starts at 1, so inLists(3) is [[[]]].
QVariant inLists(int levels)
{
    QVariant value = QVariantList();
    for (int i = 1; i < levels; ++i)
        value = QVariantList{value};
    return value;
}

// Gives the position just behind each frame, taken from the bytes and not from the box, so tests
// can cut a file at an exact frame border. The size of the list is the number of frames, live and
// stale.
QList<qint64> frameEnds(const QByteArray &file)
{
    QList<qint64> ends;
    const FrameScan scan = FrameCodec::decodeAll(file, testRegistry());
    for (const DecodedFrame &frame : scan.frames)
        ends.append(frame.offset + frame.length);
    return ends;
}

using test::FileSizeLimit;
using namespace std::chrono_literals;
} // namespace

class tst_box_file : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, while the directory still exists. It is null
    // outside the span from init to cleanup.
    std::unique_ptr<BoxStore> m_store;

    QString path(const QString &file) const { return m_dir.filePath(file); }

    // Four text frames k0 … k3, closed.
    QByteArray writeFourFrames()
    {
        BoxPtr box = open(*m_store, QStringLiteral("four"));
        // The values grow to 7, 14, 21 and 28 characters, so the frames are 24, 31, 38 and 45
        // bytes long and end at 24, 55, 93 and 138. With different lengths a wrong offset cannot
        // match by chance.
        for (int i = 0; i < 4; ++i)
            await(box->put(QStringLiteral("k%1").arg(i), QStringLiteral("value %1").arg(i).repeated(i + 1)));
        await(box->close());
        return readAll(path(QStringLiteral("four.box")));
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The directory lives for the whole run, so files left by the previous test, be they
        // boxes, locks or cut files, have to go first.
        for (const QString &file : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(path(file));
        m_store = std::make_unique<BoxStore>();
        registerLayouts(*m_store);
        m_store->setHomeDirectory(m_dir.path());
    }

    void cleanup()
    {
        // A failed QVERIFY or QCOMPARE returns from the test at once and can skip the test's own
        // clear(), so forced failures are lifted here too.
        test::FailingOpen::clear();
        m_store.reset();
    }

    void missingFileIsCreatedEmpty()
    {
        // Names are lowered before use: the box file and the lock are both orvana_db, and asking
        // for the name in another case finds the same open box.
        BoxPtr box = open(*m_store, QStringLiteral("Orvana_DB"));
        QCOMPARE(box->name(), QStringLiteral("orvana_db"));
        QVERIFY(QFile::exists(path(QStringLiteral("orvana_db.box"))));
        QVERIFY(QFile::exists(path(QStringLiteral("orvana_db.lock"))));
        QCOMPARE(box->length(), 0);
        QCOMPARE(box->get("projects", QStringLiteral("default")), QVariant(QStringLiteral("default")));
        QCOMPARE(open(*m_store, QStringLiteral("orvana_db")), box);
        QVERIFY(m_store->isBoxOpen(QStringLiteral("ORVANA_DB")));
    }

    void noHomeDirectory()
    {
        BoxStore store;
        QVERIFY(!failureOf([&] { open(store, QStringLiteral("x")); }).isEmpty());
    }

    void putIsVisibleAtOnceAndPersists()
    {
        BoxPtr box = open(*m_store, QStringLiteral("b"));
        auto write = box->put("lastProjectId", QStringLiteral("P1"));
        QCOMPARE(box->get("lastProjectId"), QVariant(QStringLiteral("P1")));
        // The value is readable before its write has run: the file stays empty until the task is
        // awaited, and then holds the 30 bytes of one frame.
        QCOMPARE(readAll(path(QStringLiteral("b.box"))).size(), 0);
        await(write);
        QCOMPARE(readAll(path(QStringLiteral("b.box"))).size(), 30);
        await(box->put(BoxKey::integer(7), QVariant()));
        await(box->put("zone", QVariant::fromValue(sampleZone())));
        await(box->close());

        box = open(*m_store, QStringLiteral("b"));
        QCOMPARE(box->get("lastProjectId"), QVariant(QStringLiteral("P1")));
        QVERIFY(box->containsKey(BoxKey::integer(7)));
        QCOMPARE(box->get(BoxKey::integer(7), 5), QVariant()); // a stored absent value is not the default
        QCOMPARE(box->get("zone").value<Zone>(), sampleZone());
        QCOMPARE(box->staleFrames(), 0);
    }

    void queuedWritesKeepTheirOrder()
    {
        BoxPtr box = open(*m_store, QStringLiteral("b"));
        std::vector<QCoro::Task<void>> writes;
        // The keys repeat as k0, k1, k2, so k0 ends with 18, k1 with 19 and k2 with 17. The last
        // value of each must win, and 20 frames less 3 live ones leave 17 stale.
        for (int i = 0; i < 20; ++i)
            writes.push_back(box->put(QStringLiteral("k%1").arg(i % 3), i));
        // Close waits for the queued writes.
        await(box->close());
        for (auto &write : writes)
            await(write);
        box = open(*m_store, QStringLiteral("b"));
        QCOMPARE(box->get("k0"), QVariant::fromValue(qint64(18)));
        QCOMPARE(box->get("k1"), QVariant::fromValue(qint64(19)));
        QCOMPARE(box->get("k2"), QVariant::fromValue(qint64(17)));
        QCOMPARE(box->staleFrames(), 17);
        QCOMPARE(box->keys().size(), 3);
    }

    void closedBoxFails()
    {
        BoxPtr box = open(*m_store, QStringLiteral("b"));
        await(box->close());
        QVERIFY(!QFile::exists(path(QStringLiteral("b.lock"))));
        QVERIFY(!m_store->isBoxOpen(QStringLiteral("b")));
        const QString closed = QStringLiteral("Box has already been closed.");
        QCOMPARE(failureOf([&] { box->get("k"); }), closed);
        QCOMPARE(failureOf([&] { box->keys(); }), closed);
        // Writes and closing fail as their tasks: a caller in a signal handler
        // never sees the exception.
        QCoro::Task<void> write;
        QCoro::Task<void> secondClose;
        QCOMPARE(failureOf([&] { write = box->put("k", 1); }), QString());
        QCOMPARE(failureOf([&] { secondClose = box->close(); }), QString());
        QCOMPARE(failureOf([&] { await(write); }), closed);
        QCOMPARE(failureOf([&] { await(secondClose); }), closed);
        // The name can be opened anew.
        QVERIFY(open(*m_store, QStringLiteral("b"))->isOpen());
        await(m_store->closeAll());
        QVERIFY(!QFile::exists(path(QStringLiteral("b.lock"))));
    }

    void twoFramesForOneKey()
    {
        writeAll(path(QStringLiteral("b.box")),
                 frame(textKey("projects") + QByteArray::fromHex("04 01000000 31"))
                     + frame(textKey("projects") + QByteArray::fromHex("04 01000000 32")));
        BoxPtr box = open(*m_store, QStringLiteral("b"));
        QCOMPARE(box->get("projects"), QVariant(QStringLiteral("2")));
        QCOMPARE(box->staleFrames(), 1);
    }

    void deletionFrame()
    {
        // A frame with a key and no value is a deletion. Here a is set and deleted, and never is
        // deleted without having existed, so only b is left. The stale count is 1 although three
        // of the four frames hold nothing live.
        writeAll(path(QStringLiteral("b.box")),
                 frame(textKey("a") + QByteArray::fromHex("0301")) + frame(textKey("b") + QByteArray::fromHex("0300"))
                     + frame(textKey("a")) + frame(textKey("never")));
        BoxPtr box = open(*m_store, QStringLiteral("b"));
        QVERIFY(!box->containsKey("a"));
        QCOMPARE(box->get("a", 3), QVariant(3));
        QCOMPARE(box->keys().size(), 1);
        QCOMPARE(box->staleFrames(), 1);
    }

    void truncatedTail_data()
    {
        QTest::addColumn<int>("cut");
        // A data function runs before init, while m_store is null, so the sample file is built
        // with a store and a directory of its own.
        QTemporaryDir dir;
        BoxStore store;
        store.setHomeDirectory(dir.path());
        BoxPtr box = open(store, QStringLiteral("four"));
        for (int i = 0; i < 4; ++i)
            await(box->put(QStringLiteral("k%1").arg(i), QStringLiteral("value %1").arg(i).repeated(i + 1)));
        await(box->close());
        const QList<qint64> ends = frameEnds(readAll(dir.filePath(QStringLiteral("four.box"))));
        QCOMPARE(ends.size(), 4);
        for (qint64 cut = ends[1]; cut < ends[3]; ++cut)
            QTest::addRow("%lld", cut) << int(cut);
    }

    void truncatedTail()
    {
        QFETCH(int, cut);
        const QByteArray whole = writeFourFrames();
        const QList<qint64> ends = frameEnds(whole);
        writeAll(path(QStringLiteral("four.box")), whole.left(cut));

        qint64 expectedSize = 0;
        int expectedKeys = 0;
        // Finds the last frame end that lies within the cut. A cut at 60 keeps 55 bytes and two
        // keys; a cut at 93 falls on a frame border and keeps all of its bytes and three keys.
        for (qint64 end : ends) {
            if (end <= cut) {
                expectedSize = end;
                ++expectedKeys;
            }
        }
        // QTest fails the test when an announced message does not appear, so it is announced only
        // for a cut inside a frame. It has to be registered before the open that logs it.
        if (expectedSize != cut)
            QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
        BoxPtr box = open(*m_store, QStringLiteral("four"));
        QCOMPARE(box->keys().size(), expectedKeys);
        QCOMPARE(readAll(path(QStringLiteral("four.box"))), whole.left(expectedSize));
        // Writing continues at the cut.
        await(box->put("after", true));
        await(box->close());
        box = open(*m_store, QStringLiteral("four"));
        QCOMPARE(box->keys().size(), expectedKeys + 1);
        QCOMPARE(box->get("after"), QVariant(true));
    }

    void flippedByteInMiddleFrame()
    {
        const QByteArray whole = writeFourFrames();
        const QList<qint64> ends = frameEnds(whole);
        // Walks over all bytes of the second frame, length field and checksum included. XOR with
        // the nonzero 0x5a is certain to change the byte.
        for (qint64 at = ends[0]; at < ends[1]; ++at) {
            QByteArray damaged = whole;
            damaged[at] = char(damaged[at] ^ 0x5a);
            writeAll(path(QStringLiteral("four.box")), damaged);
            QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
            BoxPtr box = open(*m_store, QStringLiteral("four"));
            // k2 and k3 are undamaged but go with the broken frame: reading stops at the first bad
            // one and the file is cut there.
            QCOMPARE(box->keys(), QList<BoxKey>{BoxKey("k0")});
            QCOMPARE(readAll(path(QStringLiteral("four.box"))), whole.left(ends[0]));
            // Without the close, the next round would get the box that is already open instead of
            // reading the new file.
            await(box->close());
        }
    }

    void emptyFileAndHugeLength()
    {
        writeAll(path(QStringLiteral("e.box")), QByteArray());
        QCOMPARE(open(*m_store, QStringLiteral("e"))->length(), 0);
        // The first four bytes claim a length of 4294967295 in a file of 7 bytes. That counts as
        // damage at position 0, so the box opens empty and the file is cut to nothing.
        writeAll(path(QStringLiteral("h.box")), QByteArray::fromHex("ffffffff 00 01 02"));
        QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
        QCOMPARE(open(*m_store, QStringLiteral("h"))->length(), 0);
        QCOMPARE(readAll(path(QStringLiteral("h.box"))).size(), 0);
    }

    void soundFrameThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("keyAndValue");
        QTest::addColumn<QString>("message");
        const QString short_ = QStringLiteral("Not enough bytes available.");
        QTest::newRow("bad key type") << QByteArray::fromHex("05 00") << QStringLiteral("Unsupported key type. Frame might be corrupted.");
        QTest::newRow("no key") << QByteArray() << short_;
        QTest::newRow("key longer than frame") << QByteArray::fromHex("01 ff 41") << short_;
        QTest::newRow("huge list count") << (textKey("k") + QByteArray::fromHex("0a ffffffff")) << short_;
        QTest::newRow("huge text") << (textKey("k") + QByteArray::fromHex("04 fffffff0 41")) << short_;
        QTest::newRow("unknown record")
            << (textKey("k") + QByteArray::fromHex("40 00"))
            << QStringLiteral("Cannot read, unknown typeId: 64. Did you forget to register an adapter?");
        QTest::newRow("record that cannot be rebuilt")
            << (textKey("k") + QByteArray::fromHex("23 00"))
            << QStringLiteral("Cannot read Band: field 0 (id) is missing or not of kind QString.");
    }

    void soundFrameThatCannotBeRead()
    {
        QFETCH(QByteArray, keyAndValue);
        QFETCH(QString, message);
        const QByteArray good = frame(textKey("ok") + QByteArray::fromHex("0301"));
        // The unreadable frame stands between two good ones. Its framing is intact, so it is not
        // treated as damage to be cut off: the cause may be a layout that was not registered, and
        // cutting would lose data. The open fails instead.
        const QByteArray file = good + frame(keyAndValue) + good;
        writeAll(path(QStringLiteral("bad.box")), file);
        QCOMPARE(failureOf([&] { open(*m_store, QStringLiteral("bad")); }), message);
        // The open left nothing behind: no lock, no change, and the name can be tried again.
        QVERIFY(!QFile::exists(path(QStringLiteral("bad.lock"))));
        QVERIFY(!m_store->isBoxOpen(QStringLiteral("bad")));
        QCOMPARE(readAll(path(QStringLiteral("bad.box"))), file);
        writeAll(path(QStringLiteral("bad.box")), good);
        QVERIFY(open(*m_store, QStringLiteral("bad"))->containsKey("ok"));
    }

    void compactionAfterThe61stOverwrite()
    {
        BoxPtr box = open(*m_store, QStringLiteral("c"));
        await(box->put("a", 0));
        await(box->put("b", QStringLiteral("bee")));
        await(box->put("c", QVariant::fromValue(sampleZone())));
        for (int i = 1; i <= 60; ++i)
            await(box->put("a", i));
        QCOMPARE(box->staleFrames(), 60);
        QCOMPARE(frameEnds(readAll(box->path())).size(), 63);

        // So far 60 stale frames and 3 live ones make 63. This overwrite crosses the limit, and
        // the file shrinks to the three live frames, with the temporary c.boxc gone again.
        await(box->put("a", 61));
        QCOMPARE(box->staleFrames(), 0);
        QCOMPARE(frameEnds(readAll(box->path())).size(), 3);
        QVERIFY(!QFile::exists(path(QStringLiteral("c.boxc"))));

        // The file is appended to after compaction at the new end.
        await(box->put("b", QStringLiteral("after")));
        await(box->close());
        box = open(*m_store, QStringLiteral("c"));
        QCOMPARE(box->get("a"), QVariant::fromValue(qint64(61)));
        QCOMPARE(box->get("b"), QVariant(QStringLiteral("after")));
        QCOMPARE(box->get("c").value<Zone>(), sampleZone());
        QCOMPARE(box->staleFrames(), 1);
        QCOMPARE(frameEnds(readAll(box->path())).size(), 4);
    }

    void staleCompactionFileIsDeleted()
    {
        const QByteArray box = frame(textKey("k") + QByteArray::fromHex("0301"));
        // With both files present the box itself wins and the compaction file is dropped; the two
        // hold different keys, so a mix-up would show in keys().
        writeAll(path(QStringLiteral("s.box")), box);
        writeAll(path(QStringLiteral("s.boxc")), frame(textKey("other") + QByteArray::fromHex("0300")));
        BoxPtr opened = open(*m_store, QStringLiteral("s"));
        QVERIFY(!QFile::exists(path(QStringLiteral("s.boxc"))));
        QCOMPARE(opened->keys(), QList<BoxKey>{BoxKey("k")});
    }

    void lonelyCompactionFileBecomesTheBox()
    {
        const QByteArray compacted = frame(textKey("k") + QByteArray::fromHex("0301"));
        writeAll(path(QStringLiteral("s.boxc")), compacted);
        QTest::ignoreMessage(QtInfoMsg, "Restoring compacted file.");
        BoxPtr opened = open(*m_store, QStringLiteral("s"));
        QVERIFY(!QFile::exists(path(QStringLiteral("s.boxc"))));
        QCOMPARE(readAll(path(QStringLiteral("s.box"))), compacted);
        QCOMPARE(opened->get("k"), QVariant(true));
    }

    void secondProcessIsRefused()
    {
        BoxPtr box = open(*m_store, QStringLiteral("locked"));
        QProcess child;
        // Starts this same executable in the mode that main offers, because the lock has to be
        // tested from another process: within one store a second open just returns the same box.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--open-box"), m_dir.path(), QStringLiteral("locked")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(child.readAllStandardError().contains("already open"), "the child names the reason");

        await(box->close());
        QVERIFY(!QFile::exists(path(QStringLiteral("locked.lock"))));
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--open-box"), m_dir.path(), QStringLiteral("locked")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!QFile::exists(path(QStringLiteral("locked.lock"))));
    }

    void unencodableValueFailsItsTask()
    {
        BoxPtr box = open(*m_store, QStringLiteral("u"));
        await(box->put("k", 1));
        QCoro::Task<void> write;
        // put itself does not throw; the error waits in the task. The box must not show the QPoint
        // in the meantime, so k still reads 1.
        QCOMPARE(failureOf([&] { write = box->put("k", QVariant::fromValue(QPoint(1, 2))); }), QString());
        QCOMPARE(box->get("k"), QVariant::fromValue(qint64(1)));
        QCOMPARE(failureOf([&] { await(write); }),
                 QStringLiteral("Cannot write, unknown type: QPoint. Did you forget to register an adapter?"));
        QCOMPARE(failureOf([&] { await(box->put("deep", inLists(65))); }), QStringLiteral("Values are nested too deeply."));
        QVERIFY(!box->containsKey("deep"));
        await(box->close());
        QCOMPARE(readAll(path(QStringLiteral("u.box"))).size(), frameEnds(readAll(path(QStringLiteral("u.box")))).last());
    }

    void failedWriteRollsBack()
    {
        BoxPtr box = open(*m_store, QStringLiteral("r"));
        await(box->put("k", QStringLiteral("v1")));
        const qint64 size = readAll(box->path()).size();
        const QString big(300, u'x');
        {
            // The v1 frame is 18 bytes, so the limit is 82. A frame with the 300 characters takes
            // 316 bytes and cannot fit, while another two-letter value still does.
            FileSizeLimit limit(size + 64);
            auto failing = box->put("k", big);
            // The new value shows at once and is taken back only when its write has failed.
            QCOMPARE(box->get("k"), QVariant(big));
            QVERIFY(!failureOf([&] { await(failing); }).isEmpty());
            QCOMPARE(box->get("k"), QVariant(QStringLiteral("v1")));
            QCOMPARE(box->staleFrames(), 0);

            auto newKey = box->put("new", big);
            QVERIFY(!failureOf([&] { await(newKey); }).isEmpty());
            QVERIFY(!box->containsKey("new"));

            // A later put of the same key was queued behind the failing one.
            auto first = box->put("k", big);
            // Undoing the failed write must not put v1 back over this newer value, which was
            // already waiting in the queue when the failure came.
            auto second = box->put("k", QStringLiteral("v3"));
            QVERIFY(!failureOf([&] { await(first); }).isEmpty());
            await(second);
            QCOMPARE(box->get("k"), QVariant(QStringLiteral("v3")));
            QCOMPARE(box->staleFrames(), 1);
        }
        QCOMPARE(readAll(box->path()).size(), 2 * size); // "v1" and "v3" frames are the same size
        await(box->close());
        box = open(*m_store, QStringLiteral("r"));
        QCOMPARE(box->get("k"), QVariant(QStringLiteral("v3")));
        QCOMPARE(box->length(), 1);
        QCOMPARE(box->staleFrames(), 1);
    }

    // A value rewritten on every line a device sends is written a few times a
    // second: readers see each value at once, the file gets the latest.
    void coalescedPutsShareOneFrame()
    {
        BoxPtr box = open(*m_store, QStringLiteral("co"));
        await(box->put("other", 1));
        const quint64 before = box->counters().framesWritten;
        std::vector<QCoro::Task<void>> writes;
        // The 500 puts fall within the 250 ms window and merge into one frame, yet all 500 tasks
        // complete with it, and get shows the newest value after each call.
        for (int i = 0; i < 500; ++i) {
            writes.push_back(box->putCoalesced("state", i, 250ms));
            QCOMPARE(box->get("state"), QVariant(i));
        }
        for (auto &write : writes)
            await(write);
        QCOMPARE(box->counters().framesWritten - before, quint64(1));
        QCOMPARE(box->staleFrames(), 0);

        // An ordinary put of the key writes the waiting value first.
        auto pushed = box->putCoalesced("state", 1000, 10s);
        // That makes three frames since the count began: the merged one, then 1000, then 2000. The
        // delay of 10 s keeps the timer out of play, so it is this put that pushes the waiting
        // value out.
        auto edited = box->put("state", 2000);
        await(edited);
        await(pushed);
        QCOMPARE(box->counters().framesWritten - before, quint64(3));
        QCOMPARE(box->get("state"), QVariant(2000));

        // Closing writes what still waits.
        (void)box->putCoalesced("state", 3000, 10s);
        (void)box->putCoalesced("other", 5, 10s);
        await(box->close());
        box = open(*m_store, QStringLiteral("co"));
        QCOMPARE(box->get("state"), QVariant::fromValue(qint64(3000)));
        QCOMPARE(box->get("other"), QVariant::fromValue(qint64(5)));
        // The six frames are other 1, state 499, 1000, 2000 and 3000, and other 5. Two of them are
        // live, which leaves 4 stale.
        QCOMPARE(frameEnds(readAll(box->path())).size(), 6);
        QCOMPARE(box->staleFrames(), 4);
    }

    // A compaction that cannot finish leaves the box writing to a whole file.
    void compactionNeverLeavesTheBoxWithoutItsFile_data()
    {
        QTest::addColumn<QByteArray>("failingPath");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("framesAfter");
        // Here compaction has already brought the file down to 3 frames when reopening it fails,
        // and the two later puts make 5. In the next row nothing is compacted, so 63 frames and
        // three more puts make 66.
        QTest::newRow("box file cannot be opened again") << QByteArray("/c.box") << ENFILE << 5;
        QTest::newRow("compaction file cannot be created") << QByteArray("/c.boxc") << ENOSPC << 66;
    }

    void compactionNeverLeavesTheBoxWithoutItsFile()
    {
        QFETCH(QByteArray, failingPath);
        QFETCH(int, error);
        QFETCH(int, framesAfter);
        BoxPtr box = open(*m_store, QStringLiteral("c"));
        await(box->put("a", 0));
        await(box->put("b", QStringLiteral("bee")));
        await(box->put("c", QVariant::fromValue(sampleZone())));
        for (int i = 1; i <= 60; ++i)
            await(box->put("a", i));

        // The match is on the end of the path, so /c.box does not catch c.boxc as well. It is set
        // after the 60 overwrites, so the box opened and filled normally.
        test::FailingOpen::failPathsEndingWith(failingPath, error);
        await(box->put("a", 61)); // the compaction is due now
        await(box->put("b", QStringLiteral("after")));
        await(box->put("a", 62));
        // Must come before the checks, which open c.box themselves.
        test::FailingOpen::clear();

        QCOMPARE(frameEnds(readAll(box->path())).size(), framesAfter);
        await(box->close());
        box = open(*m_store, QStringLiteral("c"));
        QCOMPARE(box->get("a"), QVariant::fromValue(qint64(62)));
        QCOMPARE(box->get("b"), QVariant(QStringLiteral("after")));
        QCOMPARE(box->get("c").value<Zone>(), sampleZone());
    }

    // A damaged frame may stand in front of sound ones: the bytes the open cuts
    // off stay beside the box, dated, and the log says where.
    void damagedBytesAreKeptBeside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("flipped bit in the first record") << QStringLiteral("first");
        QTest::newRow("flipped bit in the third record") << QStringLiteral("third");
        QTest::newRow("torn last record") << QStringLiteral("torn");
    }

    void damagedBytesAreKeptBeside()
    {
        QFETCH(QString, damage);
        const QByteArray whole = writeFourFrames();
        const QList<qint64> ends = frameEnds(whole);
        QByteArray damaged = whole;
        // Number of bytes in front of the damage, which must stay in the box: 0 for the first
        // record, 55 for the third and 93 for the torn one.
        qint64 sound = 0;
        if (damage == QLatin1String("first")) {
            // Byte 10 belongs to the text length in the first frame; byte 6 of the third frame,
            // changed below, is the letter k of its key. The checksum no longer fits in either
            // case.
            damaged[10] = char(damaged[10] ^ 0x01);
        } else if (damage == QLatin1String("third")) {
            sound = ends[1];
            damaged[sound + 6] = char(damaged[sound + 6] ^ 0x01);
        } else {
            sound = ends[2];
            damaged.chop(3);
        }
        writeAll(path(QStringLiteral("four.box")), damaged);

        QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("four\\.cut-\\d{8}-\\d{6}\\.box$")));
        BoxPtr box = open(*m_store, QStringLiteral("four"));
        QCOMPARE(readAll(path(QStringLiteral("four.box"))), damaged.left(sound));
        const QStringList kept = QDir(m_dir.path()).entryList({QStringLiteral("four.cut-*.box")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // The kept file holds everything from the damaged frame onward, including the frames
        // behind it that were still sound.
        QCOMPARE(readAll(path(kept.first())), damaged.mid(sound));
    }

    // A file damaged again and again: each open keeps its cut bytes, and only
    // the newest files of cut bytes of that box stay, the one just written
    // among them. The age is the date in the name (files written newest first
    // here, so that no file's own time tells), a second cut within one second
    // being "-2", then "-3" and so on. Nothing named otherwise is touched.
    void onlyTheNewestCutFilesStay()
    {
        // The lists below are sized for this number: 3 removed, 9 staying and the one written by
        // this open make 13, of which 10 stay.
        QCOMPARE(Box::kKeptCutFiles, 10);
        const QByteArray whole = writeFourFrames();
        const qint64 sound = frameEnds(whole)[2];
        const QByteArray torn = whole.left(whole.size() - 3);
        writeAll(path(QStringLiteral("four.box")), torn);
        // Age goes by the date and then by the suffix as a number. For 20250301-101500 the order
        // is no suffix, -2, -10, so the border falls between -2 and -10; compared as text, -10
        // would count as older than -2.
        const QStringList removed{"four.cut-20241231-235959.box", "four.cut-20250301-101500.box",
                                  "four.cut-20250301-101500-2.box"};
        const QStringList staying{"four.cut-20250301-101500-10.box", "four.cut-20250302-080000.box",
                                  "four.cut-20250615-120000.box",    "four.cut-20251111-111111.box",
                                  "four.cut-20260101-000000.box",    "four.cut-20260102-000000.box",
                                  "four.cut-20260103-000000.box",    "four.cut-20260103-000000-2.box",
                                  "four.cut-20260104-000000.box"};
        // These names only resemble cut files of this box: another word, no date, another ending,
        // a suffix that is no number. The dates among them are older than those in removed, so a
        // name wrongly accepted would be the first to go.
        QStringList others{"four.damaged-20200101-000000.box", "four.cut-notes.box", "four.cut-20200101-000000.boxc",
                           "four.cut-20200101-000000-x.box"};
        for (int i = 0; i < 12; ++i) {
            // The boxes fourth and other get twelve files each, more than the limit, so a bare
            // prefix match on four, or one count shared by all boxes, would delete some of them.
            others << QStringLiteral("fourth.cut-201901%1-000000.box").arg(i + 10)
                   << QStringLiteral("other.cut-201901%1-000000.box").arg(i + 10);
        }
        QStringList written = removed + staying;
        std::reverse(written.begin(), written.end());
        for (const QString &file : written + others)
            writeAll(path(file), file.toUtf8());

        QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("four\\.cut-\\d{8}-\\d{6}(-\\d+)?\\.box$")));
        for (const QString &file : removed)
            QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("Removed the old cut file %1: the newest 10 are kept")
                                                           .arg(QDir::toNativeSeparators(path(file)))));
        BoxPtr box = open(*m_store, QStringLiteral("four"));
        QVERIFY(box->cutAtOpen());
        const QString newest = QFileInfo(box->cutAtOpen()->keptAs).fileName();
        QCOMPARE(readAll(path(newest)), torn.mid(sound));

        QStringList expected = staying + others + QStringList{"four.box", "four.lock", newest};
        expected.sort();
        QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, expected);
        for (const QString &file : staying + others)
            QCOMPARE(readAll(path(file)), file.toUtf8());
    }

    // Cut after cut, however many fall within one second: the files that stay
    // are the last ones written, never an earlier one in place of a later.
    void repeatedCutsLeaveTheLastOnes()
    {
        const QByteArray torn = writeFourFrames().chopped(3);
        QStringList written;
        // Thirteen damaged opens, three more than may stay. Writing the torn bytes again gives the
        // next open something to cut, and the close makes that open read the file anew.
        for (int i = 0; i < Box::kKeptCutFiles + 3; ++i) {
            writeAll(path(QStringLiteral("four.box")), torn);
            BoxPtr box = open(*m_store, QStringLiteral("four"));
            QVERIFY(box->cutAtOpen());
            written << QFileInfo(box->cutAtOpen()->keptAs).fileName();
            await(box->close());
        }
        QStringList kept = QDir(m_dir.path()).entryList({QStringLiteral("four.cut-*")}, QDir::Files);
        kept.sort();
        QStringList last = written.mid(3);
        last.sort();
        QCOMPARE(kept, last);
    }

    // Compaction waits until stale frames outweigh the live ones, counted in
    // bytes: a large value rewritten often keeps the file near its live size.
    void largeValueKeepsTheFileNearItsLiveSize()
    {
        BoxPtr box = open(*m_store, QStringLiteral("large"));
        const QString value(150 * 1024, u'x');
        qint64 largest = 0;
        // The 39 overwrites stay below the 60 stale frames that a box of small values tolerates,
        // so only the rule that counts bytes can start a compaction here.
        for (int i = 0; i < 40; ++i) {
            await(box->put("projects", value + QString::number(i)));
            // Without compaction, 40 values of 150 KiB would reach about 6 MB; the bound checked
            // below, 12 values, is about 1.8 MB.
            largest = std::max(largest, QFileInfo(box->path()).size());
        }
        QVERIFY(box->counters().compactions > 0);
        // The live value plus at most about a mebibyte of stale ones.
        QVERIFY2(largest < 12 * value.size(), qPrintable(QString::number(largest)));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Run as a second process by secondProcessIsRefused: try to open a box.
    if (argc == 4 && QByteArray(argv[1]) == "--open-box") {
        // Handled before qExec, which would reject --open-box as an unknown option. Exit code 0
        // means opened and closed, 1 means refused with the reason on stderr, and the parent test
        // checks both. No layouts are registered, as the box it opens holds no records.
        BoxStore store;
        store.setHomeDirectory(QString::fromLocal8Bit(argv[2]));
        try {
            BoxPtr box = open(store, QString::fromLocal8Bit(argv[3]));
            await(box->close());
            return 0;
        } catch (const AppException &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    tst_box_file test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_box_file.moc"
