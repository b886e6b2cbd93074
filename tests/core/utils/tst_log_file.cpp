/*
 * Writes through LogFile into a temporary folder and reads the files back, checking the bytes on
 * disk. The first tests cover the folder, the size bound and the move to one older file named with
 * ".1". Others check the permissions and the message handler that the program installs. The last
 * ones drive the summing up of repeated entries with a clock that the test sets, and close the
 * open runs with endRuns() before reading.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "core/utils/log.h"
#include "core/utils/log_file.h"

// The program's log file: where it goes, its bound with one older file, and
// what the installed message handler writes.
class tst_log_file : public QObject {
    Q_OBJECT

private slots:
    void init();
    void directory_data();
    void directory();
    void rotatesAtTheBound_data();
    void rotatesAtTheBound();
    void continuesAnExistingFile_data();
    void continuesAnExistingFile();
    void longLineKeepsItsStart();
    void unwritableFolderIsGivenUp();
    void fileIsTheUsersAlone_data();
    void fileIsTheUsersAlone();
    void installedHandlerWritesEveryLineButNoSettings();
    void repeatsAreSummedUp_data();
    void repeatsAreSummedUp();
    void floodKeepsTheHistory();

private:
    static QByteArray read(const QString &path);
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Small enough to be passed by a few short lines.
constexpr qint64 kBound = 100;

// 29 characters and the line end: three lines fit the bound, a fourth does not.
QString numbered(int n)
{
    // Padding to a fixed width makes the sizes countable: 3 * 30 = 90 bytes fit into 100, while 4
    // * 30 = 120 do not.
    return QStringLiteral("line %1").arg(n).leftJustified(29, u'.');
}

// The exact file content expected after these lines were appended; an empty list gives no bytes.
QByteArray linesOf(const QList<int> &numbers)
{
    QByteArray bytes;
    for (int n : numbers)
        bytes += numbered(n).toUtf8() + '\n';
    return bytes;
}

} // namespace

void tst_log_file::init()
{
    // Qt Test calls init() before each test function and each data row, so no row sees the files
    // of another. Replacing the pointer removes the folder before.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QByteArray tst_log_file::read(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, so an expected empty list also matches an older file that
    // does not exist.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_log_file::directory_data()
{
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("expected");

    // The override is used as the folder itself, without its trailing slash; a state home gets a
    // subfolder "velanto" added.
    QTest::newRow("override wins") << "/tmp/logs/" << "/state" << "/tmp/logs";
    QTest::newRow("state home") << "" << "/state" << "/state/velanto";
    // The XDG rules accept absolute paths only, so "state" counts as not set and the default below
    // the home folder is used.
    QTest::newRow("relative state home is ignored") << "" << "state" << "HOME/.local/state/velanto";
    QTest::newRow("nothing set") << "" << "" << "HOME/.local/state/velanto";
}

void tst_log_file::directory()
{
    QFETCH(QString, override);
    QFETCH(QString, stateHome);
    QFETCH(QString, expected);
    const QByteArray savedOverride = qgetenv("VELANTO_LOG_DIR");
    const QByteArray savedStateHome = qgetenv("XDG_STATE_HOME");
    // An empty value has to count as no override, as the rows with "" expect.
    qputenv("VELANTO_LOG_DIR", override.toUtf8());
    qputenv("XDG_STATE_HOME", stateHome.toUtf8());

    // The rows hold the word HOME because the real home folder is known only at run time.
    expected.replace(QStringLiteral("HOME"), QDir::homePath());
    QCOMPARE(velanto::logDirectory(), expected);
    QCOMPARE(velanto::logFilePath(), expected + QStringLiteral("/velanto.log"));

    qputenv("VELANTO_LOG_DIR", savedOverride);
    qputenv("XDG_STATE_HOME", savedStateHome);
}

void tst_log_file::rotatesAtTheBound_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<QList<int>>("current");
    QTest::addColumn<QList<int>>("older");

    QTest::newRow("up to the bound") << 3 << QList<int>{1, 2, 3} << QList<int>{};
    QTest::newRow("past the bound") << 4 << QList<int>{4} << QList<int>{1, 2, 3};
    // The seventh line moves 4 to 6 out, and they replace 1 to 3: one older file is kept, never a
    // second.
    QTest::newRow("past it again: one older file") << 7 << QList<int>{7} << QList<int>{4, 5, 6};
}

void tst_log_file::rotatesAtTheBound()
{
    QFETCH(int, written);
    QFETCH(QList<int>, current);
    QFETCH(QList<int>, older);
    // The folder "logs" does not exist yet; LogFile has to create it.
    const QString path = m_dir->filePath(QStringLiteral("logs/velanto.log"));

    velanto::LogFile log(path, kBound);
    for (int n = 1; n <= written; ++n) {
        log.append(numbered(n));
        // Checked after each line, because the bound must hold at any moment and not just at the
        // end.
        QVERIFY2(QFileInfo(path).size() <= kBound, qPrintable(QString::number(n)));
    }
    QCOMPARE(read(path), linesOf(current));
    QCOMPARE(read(path + QStringLiteral(".1")), linesOf(older));
    // Counting the files shows that no further ones, such as a second older file, were left
    // behind.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("logs"))).entryList(QDir::Files).size(), older.isEmpty() ? 1 : 2);
}

void tst_log_file::continuesAnExistingFile_data()
{
    QTest::addColumn<int>("existingLines");
    QTest::addColumn<QList<int>>("current");
    QTest::addColumn<QList<int>>("older");

    // The file left by the last run counts towards the bound.
    QTest::newRow("room left") << 2 << QList<int>{1, 2, 9} << QList<int>{};
    // The three lines found take 90 bytes. Another 30 would pass the bound, so they become the
    // older file.
    QTest::newRow("no room left") << 3 << QList<int>{9} << QList<int>{1, 2, 3};
}

void tst_log_file::continuesAnExistingFile()
{
    QFETCH(int, existingLines);
    QFETCH(QList<int>, current);
    QFETCH(QList<int>, older);
    const QString path = m_dir->filePath(QStringLiteral("velanto.log"));
    QList<int> existing;
    for (int n = 1; n <= existingLines; ++n)
        existing << n;
    {
        // The inner scope closes the file, which writes its buffer out before LogFile looks at the
        // size.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(linesOf(existing));
    }

    velanto::LogFile log(path, kBound);
    // A number that none of the existing lines has, so the new line can be told apart.
    log.append(numbered(9));
    QCOMPARE(read(path), linesOf(current));
    QCOMPARE(read(path + QStringLiteral(".1")), linesOf(older));
}

void tst_log_file::longLineKeepsItsStart()
{
    const QString path = m_dir->filePath(QStringLiteral("velanto.log"));
    velanto::LogFile log(path, kBound);
    log.append(numbered(1));
    // Longer than the whole bound, so moving the old lines out is not enough; the line itself has
    // to be cut.
    log.append(QString(500, u'x'));

    QCOMPARE(read(path), QByteArray(kBound - 1, 'x') + '\n');
    QCOMPARE(read(path + QStringLiteral(".1")), linesOf({1}));
}

void tst_log_file::unwritableFolderIsGivenUp()
{
    // A plain file where the folder should be: nothing can be created under it.
    const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    velanto::LogFile log(blocker + QStringLiteral("/velanto.log"), kBound);
    log.append(numbered(1));
    // A second line after the failed first one must be harmless too.
    log.append(numbered(2));
    // The file in the way must not be written to or replaced by a folder.
    QCOMPARE(QFileInfo(blocker).size(), 0);
    QVERIFY(!QFileInfo::exists(blocker + QStringLiteral("/velanto.log")));
}

void tst_log_file::installedHandlerWritesEveryLineButNoSettings()
{
    const QByteArray digest = "0123456789abcdef-not-for-the-log";
    // Set before installLogFile(), since this variable decides where the file is opened.
    qputenv("VELANTO_LOG_DIR", m_dir->path().toUtf8());
    // In the environment before the handler starts, so a start line that listed the settings would
    // show it.
    qputenv("VELANTO_TECH_ACCESS_DIGEST", digest);
    QCoreApplication::setApplicationName(QStringLiteral("Velanto"));
    // Name and version must be set before the install, as the start line written there quotes
    // them.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));

    // Lets the debug message below through, so that it counts as the third line.
    QLoggingCategory::setFilterRules(QStringLiteral("velanto.*.debug=true"));
    velanto::installLogPattern();
    velanto::installLogFile();
    qCWarning(lcSocket) << "a warning";
    qCDebug(lcApp) << "a trace";

    const QList<QByteArray> lines = read(m_dir->filePath(QStringLiteral("velanto.log"))).split('\n');
    QCOMPARE(lines.size(), 4); // and the empty rest after the last line end
    // The time at the start of a line changes from run to run, so only the part after it is
    // compared.
    QVERIFY2(lines[0].contains(" I velanto.app: Velanto 9.8.7 started on "), lines[0]);
    QVERIFY2(lines[0].contains("(Qt " + QByteArray(qVersion()) + ", "), lines[0]);
    QVERIFY2(lines[1].endsWith(" W velanto.socket: a warning"), lines[1]);
    QVERIFY2(lines[2].endsWith(" D velanto.app: a trace"), lines[2]);
    QVERIFY(!read(m_dir->filePath(QStringLiteral("velanto.log"))).contains(digest));

    // Gives messages back to Qt's default handler; otherwise those of later tests would still go
    // to this log file.
    qInstallMessageHandler(nullptr);
}

void tst_log_file::fileIsTheUsersAlone_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("written");
    QTest::newRow("new file") << false << 1;
    // Group and others may read the file before LogFile opens it, so it has to narrow an existing
    // file as well as create new ones privately.
    QTest::newRow("left readable by an older run") << true << 1;
    // Four lines pass the bound, so both the older and the newly begun file are checked.
    QTest::newRow("begun again past the bound") << false << 4;
}

void tst_log_file::fileIsTheUsersAlone()
{
    QFETCH(bool, existing);
    QFETCH(int, written);
    const QString path = m_dir->filePath(QStringLiteral("velanto.log"));
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setPermissions(file.permissions() | QFile::ReadGroup | QFile::ReadOther));
    }
    velanto::LogFile log(path, kBound);
    for (int n = 1; n <= written; ++n)
        log.append(numbered(n));

    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // Goes through whatever files are in the folder, which takes in the older one.
    for (const QString &file : QDir(m_dir->path()).entryList(QDir::Files)) {
        const QFile::Permissions mode = QFileInfo(m_dir->filePath(file)).permissions();
        QVERIFY2(!(mode & others), qPrintable(file));
        // Narrowing must not go too far: the owner still has to read and write.
        QVERIFY2(mode & QFile::ReadOwner && mode & QFile::WriteOwner, qPrintable(file));
    }
}

namespace {

// Writes `entries` ("milliseconds category text") through a log file whose
// clock they set, and ends its runs.
void writtenThrough(velanto::LogFile &log, qint64 &now, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(u' ');
        // Set before the call to log(), because the log file reads its time from this variable.
        now = parts.at(0).toLongLong();
        const QByteArray category = parts.at(1).toUtf8();
        // The context keeps only the pointer, so the category bytes must live until log() has
        // returned.
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        // The text may hold spaces itself, so the parts after the category are joined again.
        log.log(QtInfoMsg, context, parts.mid(2).join(u' '));
    }
    // Writes the summaries of runs still open; without it the last repeats would be missing from
    // the file.
    log.endRuns();
}

} // namespace

void tst_log_file::repeatsAreSummedUp_data()
{
    QTest::addColumn<QStringList>("entries"); // "milliseconds category text"
    QTest::addColumn<QStringList>("expected");

    // Three entries are written in full, and those at 3 and 4 ms are only counted. At 1004 ms the
    // run has been quiet for a second, so its summary comes before "y". The "x" at 1005 ms begins
    // a new run and is written in full again.
    QTest::newRow("a run ends once it falls quiet")
        << QStringList{"0 a x", "1 a x", "2 a x", "3 a x", "4 a x", "1004 a y", "1005 a x"}
        << QStringList{"a: x", "a: x", "a: x", "a: … 2 more like this in 0 s: x", "a: y", "a: x"};
    // Category and text together make a run. Each of the two has four entries here: three in full
    // and one counted.
    QTest::newRow("a text of another category is another run")
        << QStringList{"0 a x", "1 b x", "2 a x", "3 b x", "4 a x", "5 b x", "6 a x", "7 b x"}
        << QStringList{"a: x", "b: x", "a: x", "b: x", "a: x", "b: x", "a: … 1 more like this in 0 s: x",
                       "b: … 1 more like this in 0 s: x"};
    // "x 1" comes four times, and the "x 2" in between does not end its run. "x 2" comes only
    // twice and needs no summary.
    QTest::newRow("another text is another run")
        << QStringList{"0 a x 1", "1 a x 2", "2 a x 1", "3 a x 2", "4 a x 1", "5 a x 1"}
        << QStringList{"a: x 1", "a: x 2", "a: x 1", "a: x 2", "a: x 1", "a: … 1 more like this in 0 s: x 1"};
    // The first "x" and t1 to t7 make eight open runs. The ninth kind, t8, pushes the oldest one
    // out, so the summary of "x" is written just before it.
    QTest::newRow("runs of newer kinds push the oldest out")
        << QStringList{"0 a x", "0 a x", "0 a x", "0 a x", "0 a x", "1 a t1", "1 a t2", "1 a t3", "1 a t4",
                       "1 a t5", "1 a t6", "1 a t7", "1 a t8"}
        << QStringList{"a: x", "a: x", "a: x", "a: t1", "a: t2", "a: t3", "a: t4", "a: t5", "a: t6", "a: t7",
                       "a: … 2 more like this in 0 s: x", "a: t8"};

    // One entry every half second for 25 s: three, then a summary every ten seconds.
    QStringList steady;
    for (int ms = 0; ms <= 25000; ms += 500)
        steady << QStringLiteral("%1 a x").arg(ms);
    // 51 entries: 3 in full, then 20 + 20 + 8 counted. The counted ones span 9.5, 9.5 and 3.5
    // seconds, which are shown rounded down.
    QTest::newRow("a long run is summed up every ten seconds")
        << steady
        << QStringList{"a: x", "a: x", "a: x", "a: … 20 more like this in 9 s: x",
                       "a: … 20 more like this in 9 s: x", "a: … 8 more like this in 3 s: x"};

    // A tab, written out in the summary, and more than the summary keeps.
    const QString longText = u'\t' + QString(velanto::RepeatedEntries::kKeptText + 10, u'y');
    // The limit counts characters before they are written out: the tab is one, and kKeptText - 1
    // letters follow it. The closing sign marks the cut. Lines written in full keep the tab as it
    // is.
    QTest::newRow("a summary shows the start of a long text, written out")
        << QStringList{"0 a " + longText, "0 a " + longText, "0 a " + longText, "0 a " + longText}
        << QStringList{"a: " + longText, "a: " + longText, "a: " + longText,
                       "a: … 1 more like this in 0 s: \\t"
                           + QString(velanto::RepeatedEntries::kKeptText - 1, u'y') + u'…'};
}

void tst_log_file::repeatsAreSummedUp()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    // Leaves the time out of the lines, so they can be compared as a whole.
    qSetMessagePattern(QStringLiteral("%{category}: %{message}"));
    const QString path = m_dir->filePath(QStringLiteral("velanto.log"));
    qint64 now = 0;
    // The clock holds a reference to now, which writtenThrough() moves on for each entry.
    velanto::LogFile log(path, velanto::LogFile::kDefaultBound, [&now] { return now; });
    writtenThrough(log, now, entries);

    const QString written = QString::fromUtf8(read(path));
    // Skipping empty parts drops the rest after the last line end.
    QCOMPARE(written.split(u'\n', Qt::SkipEmptyParts), expected);
}

// One source repeating itself 30,000 times takes four lines, not the history.
void tst_log_file::floodKeepsTheHistory()
{
    qSetMessagePattern(QStringLiteral("%{category}: %{message}"));
    const QString path = m_dir->filePath(QStringLiteral("velanto.log"));
    qint64 now = 0;
    velanto::LogFile log(path, velanto::LogFile::kDefaultBound, [&now] { return now; });
    QStringList entries;
    for (int n = 1; n <= 5; ++n)
        entries << QStringLiteral("0 velanto.app history %1").arg(n);
    // 30,000 in 7.5 s, the way a forged announcement arrives again and again.
    for (int n = 0; n < 30000; ++n)
        entries << QStringLiteral("%1 velanto.monitor UDP DATA --> [79, 82, 86, 65, 78, 65] | FROM 127.0.0.9:4055")
                       .arg(n / 4);
    // 1501 ms after the last repeat: the run has fallen quiet, so its summary is written ahead of
    // this line.
    entries << QStringLiteral("9000 velanto.app after the flood");
    writtenThrough(log, now, entries);

    // No older file means that the bound was not reached, so the history is still in the current
    // file.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".1")));
    const QStringList lines = QString::fromUtf8(read(path)).split(u'\n', Qt::SkipEmptyParts);
    const QString flood = QStringLiteral("velanto.monitor: UDP DATA --> [79, 82, 86, 65, 78, 65] | FROM 127.0.0.9:4055");
    // The run lasts less than ten seconds and so gets a single summary: 30000 - 3 = 29997 in 7
    // whole seconds. mid(17) drops "velanto.monitor: ", as the summary puts its count between the
    // category and the text.
    QCOMPARE(lines, (QStringList{"velanto.app: history 1", "velanto.app: history 2", "velanto.app: history 3",
                                 "velanto.app: history 4", "velanto.app: history 5", flood, flood, flood,
                                 "velanto.monitor: … 29997 more like this in 7 s: " + flood.mid(17),
                                 "velanto.app: after the flood"}));
}

QTEST_GUILESS_MAIN(tst_log_file)
#include "tst_log_file.moc"
