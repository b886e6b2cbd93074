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

private:
    static QByteArray read(const QString &path);
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

constexpr qint64 kBound = 100;

// 29 characters and the line end: three lines fit the bound, a fourth does not.
QString numbered(int n)
{
    return QStringLiteral("line %1").arg(n).leftJustified(29, u'.');
}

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
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QByteArray tst_log_file::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_log_file::directory_data()
{
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("expected");

    QTest::newRow("override wins") << "/tmp/logs/" << "/state" << "/tmp/logs";
    QTest::newRow("state home") << "" << "/state" << "/state/velanto";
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
    qputenv("VELANTO_LOG_DIR", override.toUtf8());
    qputenv("XDG_STATE_HOME", stateHome.toUtf8());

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
    QTest::newRow("past it again: one older file") << 7 << QList<int>{7} << QList<int>{4, 5, 6};
}

void tst_log_file::rotatesAtTheBound()
{
    QFETCH(int, written);
    QFETCH(QList<int>, current);
    QFETCH(QList<int>, older);
    const QString path = m_dir->filePath(QStringLiteral("logs/velanto.log"));

    velanto::LogFile log(path, kBound);
    for (int n = 1; n <= written; ++n) {
        log.append(numbered(n));
        QVERIFY2(QFileInfo(path).size() <= kBound, qPrintable(QString::number(n)));
    }
    QCOMPARE(read(path), linesOf(current));
    QCOMPARE(read(path + QStringLiteral(".1")), linesOf(older));
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("logs"))).entryList(QDir::Files).size(), older.isEmpty() ? 1 : 2);
}

void tst_log_file::continuesAnExistingFile_data()
{
    QTest::addColumn<int>("existingLines");
    QTest::addColumn<QList<int>>("current");
    QTest::addColumn<QList<int>>("older");

    // The file left by the last run counts towards the bound.
    QTest::newRow("room left") << 2 << QList<int>{1, 2, 9} << QList<int>{};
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
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(linesOf(existing));
    }

    velanto::LogFile log(path, kBound);
    log.append(numbered(9));
    QCOMPARE(read(path), linesOf(current));
    QCOMPARE(read(path + QStringLiteral(".1")), linesOf(older));
}

void tst_log_file::longLineKeepsItsStart()
{
    const QString path = m_dir->filePath(QStringLiteral("velanto.log"));
    velanto::LogFile log(path, kBound);
    log.append(numbered(1));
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
    log.append(numbered(2));
    QCOMPARE(QFileInfo(blocker).size(), 0);
    QVERIFY(!QFileInfo::exists(blocker + QStringLiteral("/velanto.log")));
}

void tst_log_file::installedHandlerWritesEveryLineButNoSettings()
{
    const QByteArray digest = "0123456789abcdef-not-for-the-log";
    qputenv("VELANTO_LOG_DIR", m_dir->path().toUtf8());
    qputenv("VELANTO_TECH_ACCESS_DIGEST", digest);
    QCoreApplication::setApplicationName(QStringLiteral("Velanto"));
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));

    QLoggingCategory::setFilterRules(QStringLiteral("velanto.*.debug=true"));
    velanto::installLogPattern();
    velanto::installLogFile();
    qCWarning(lcSocket) << "a warning";
    qCDebug(lcApp) << "a trace";

    const QList<QByteArray> lines = read(m_dir->filePath(QStringLiteral("velanto.log"))).split('\n');
    QCOMPARE(lines.size(), 4); // and the empty rest after the last line end
    QVERIFY2(lines[0].contains(" I velanto.app: Velanto 9.8.7 started on "), lines[0]);
    QVERIFY2(lines[0].contains("(Qt " + QByteArray(qVersion()) + ", "), lines[0]);
    QVERIFY2(lines[1].endsWith(" W velanto.socket: a warning"), lines[1]);
    QVERIFY2(lines[2].endsWith(" D velanto.app: a trace"), lines[2]);
    QVERIFY(!read(m_dir->filePath(QStringLiteral("velanto.log"))).contains(digest));

    qInstallMessageHandler(nullptr);
}

void tst_log_file::fileIsTheUsersAlone_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("written");
    QTest::newRow("new file") << false << 1;
    QTest::newRow("left readable by an older run") << true << 1;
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
    for (const QString &file : QDir(m_dir->path()).entryList(QDir::Files)) {
        const QFile::Permissions mode = QFileInfo(m_dir->filePath(file)).permissions();
        QVERIFY2(!(mode & others), qPrintable(file));
        QVERIFY2(mode & QFile::ReadOwner && mode & QFile::WriteOwner, qPrintable(file));
    }
}

QTEST_GUILESS_MAIN(tst_log_file)
#include "tst_log_file.moc"
