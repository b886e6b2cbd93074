#include <QtTest>

#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

#include "core/platform/single_instance.h"

// The real program, started twice on one documents folder: the second start
// hands over to the first and ends; the first keeps running.
class tst_second_instance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void secondStartHandsOver();
    void nameLeftByACrashIsTakenOver();
    void otherFoldersRunSideBySide();

private:
    // Started and running with its application box open.
    bool startRunning(QProcess &process, const QString &documents);
    // The exit code of a start that must end by itself; -1 when it did not.
    int runToEnd(const QString &documents);
    void stop(QProcess &process);

    QString m_program;
    std::unique_ptr<QTemporaryDir> m_documents;
    QProcess m_first;
};

void tst_second_instance::initTestCase()
{
    m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/velanto");
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
}

void tst_second_instance::init()
{
    m_documents = std::make_unique<QTemporaryDir>();
    QVERIFY(m_documents->isValid());
}

void tst_second_instance::cleanup()
{
    stop(m_first);
    // A stopped program leaves its name behind, as a crash does.
    QLocalServer::removeServer(velanto::SingleInstance::serverName(m_documents->path()));
    m_documents.reset();
}

bool tst_second_instance::startRunning(QProcess &process, const QString &documents)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELANTO_DOCUMENTS_DIR"), documents);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(m_program, {});
    if (!process.waitForStarted(5000))
        return false;
    // The lock file appears when the box is open, after the program took its
    // name for later starts.
    const QString lock = documents + QStringLiteral("/orvana_db.lock");
    QDeadlineTimer deadline(15000);
    while (!QFile::exists(lock) && process.state() == QProcess::Running && !deadline.hasExpired())
        process.waitForFinished(50);
    return QFile::exists(lock) && process.state() == QProcess::Running;
}

int tst_second_instance::runToEnd(const QString &documents)
{
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELANTO_DOCUMENTS_DIR"), documents);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(m_program, {});
    if (!second.waitForFinished(15000)) {
        stop(second);
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

void tst_second_instance::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void tst_second_instance::secondStartHandsOver()
{
    QVERIFY(startRunning(m_first, m_documents->path()));
    QCOMPARE(runToEnd(m_documents->path()), 0);
    QCOMPARE(m_first.state(), QProcess::Running);
    // Asked twice, answered twice: the first keeps serving later starts.
    QCOMPARE(runToEnd(m_documents->path()), 0);
    QCOMPARE(m_first.state(), QProcess::Running);
}

void tst_second_instance::nameLeftByACrashIsTakenOver()
{
    // A program killed outright leaves its socket name behind.
    QProcess crashed;
    QVERIFY(startRunning(crashed, m_documents->path()));
    crashed.kill();
    QVERIFY(crashed.waitForFinished(10000));
    // Its box lock went with it; the file is removed only so that the next
    // start's own lock shows when its box is open.
    QVERIFY(QFile::remove(m_documents->filePath(QStringLiteral("orvana_db.lock"))));

    // Nobody answers on that name: the next start runs (its box opens), and
    // takes the name over, so the start after it is handed over.
    QVERIFY(startRunning(m_first, m_documents->path()));
    QCOMPARE(runToEnd(m_documents->path()), 0);
    QCOMPARE(m_first.state(), QProcess::Running);
}

void tst_second_instance::otherFoldersRunSideBySide()
{
    QVERIFY(startRunning(m_first, m_documents->path()));
    QTemporaryDir elsewhere;
    QProcess other;
    QVERIFY(startRunning(other, elsewhere.path()));
    QCOMPARE(m_first.state(), QProcess::Running);
    stop(other);
    QLocalServer::removeServer(velanto::SingleInstance::serverName(elsewhere.path()));
}

QTEST_GUILESS_MAIN(tst_second_instance)
#include "tst_second_instance.moc"
