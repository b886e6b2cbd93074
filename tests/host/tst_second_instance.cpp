#include <QtTest>

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/single_instance.h"
#include "support/log_capture.h"

namespace {

// Answers every start that asks for the window as if it were the running
// program, which would make that start end without a window.
class Impostor : public QObject {
public:
    bool listen(const QString &name)
    {
        QLocalServer::removeServer(name);
        QObject::connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection()) {
                ++asked;
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("shown\n");
                    socket->flush();
                });
            }
        });
        return m_server.listen(name);
    }
    QString path() const { return m_server.fullServerName(); }
    int asked = 0;

private:
    QLocalServer m_server;
};

} // namespace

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
    void socketInTheSharedTempFolderIsNotAsked();
    void socketOfSomeoneElseIsNotAsked_data();
    void socketOfSomeoneElseIsNotAsked();
    void commandRequestsAreChecked_data();
    void commandRequestsAreChecked();

private:
    // Started and running with its application box open.
    bool startRunning(QProcess &process, const QString &documents);
    // The exit code of a start that must end by itself; -1 when it did not.
    // `errors`, when given, receives what it wrote to standard error.
    int runToEnd(const QString &documents, QByteArray *errors = nullptr);
    void stop(QProcess &process);

    QProcessEnvironment environment(const QString &documents) const;

    QString m_program;
    std::unique_ptr<QTemporaryDir> m_documents;
    // The programs' private runtime folder.
    std::unique_ptr<QTemporaryDir> m_runtime;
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
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
}

QProcessEnvironment tst_second_instance::environment(const QString &documents) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELANTO_DOCUMENTS_DIR"), documents);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

void tst_second_instance::cleanup()
{
    stop(m_first);
    // A stopped program leaves its name behind, as a crash does.
    QLocalServer::removeServer(velanto::SingleInstance::serverName(m_documents->path()));
    m_documents.reset();
    m_runtime.reset();
}

bool tst_second_instance::startRunning(QProcess &process, const QString &documents)
{
    process.setProcessEnvironment(environment(documents));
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

int tst_second_instance::runToEnd(const QString &documents, QByteArray *errors)
{
    QProcess second;
    second.setProcessEnvironment(environment(documents));
    second.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    second.start(m_program, {});
    if (!second.waitForFinished(15000)) {
        stop(second);
        return -1;
    }
    if (errors)
        *errors = second.readAllStandardError();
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
    QByteArray errors;
    QCOMPARE(runToEnd(m_documents->path(), &errors), 0);
    QCOMPARE(errors.count("Handed over to the program already running on this documents folder"), 1);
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

// Anyone may make a socket in the shared temporary folder under the name a
// start would look for; a start must not take such a stranger's word that the
// program already runs. Its own socket is in its runtime folder, for the user
// alone.
void tst_second_instance::socketInTheSharedTempFolderIsNotAsked()
{
    Impostor impostor;
    QVERIFY(impostor.listen(velanto::SingleInstance::serverName(m_documents->path())));
    QVERIFY(impostor.path().startsWith(QDir::tempPath()));

    m_first.setProcessEnvironment(environment(m_documents->path()));
    m_first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_first.start(m_program, {});
    QVERIFY(m_first.waitForStarted(5000));
    // The impostor answers from this event loop, so the wait runs it.
    const QString lock = m_documents->filePath(QStringLiteral("orvana_db.lock"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock) || m_first.state() != QProcess::Running, 15000);
    QCOMPARE(m_first.state(), QProcess::Running);
    QCOMPARE(impostor.asked, 0);

    const QString own = m_runtime->filePath(velanto::SingleInstance::serverName(m_documents->path()));
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(own).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_uid, ::geteuid());
    QCOMPARE(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
    // And it still answers a later start of the same user.
    QCOMPARE(runToEnd(m_documents->path()), 0);
}

void tst_second_instance::socketOfSomeoneElseIsNotAsked_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("folder open to others") << QStringLiteral("open folder");
    QTest::newRow("folder of another user") << QStringLiteral("foreign folder");
    QTest::newRow("socket of another user") << QStringLiteral("foreign socket");
}

void tst_second_instance::socketOfSomeoneElseIsNotAsked()
{
    QFETCH(QString, case_);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    uint owner = ::geteuid();
    if (case_ == u"open folder")
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadOther | QFile::ExeOther));
    else if (case_ == u"foreign folder")
        owner += 1; // everything here belongs to the test's user, not to `owner`

    velanto::SingleInstance instance(m_documents->path(), folder.path(), owner);
    Impostor impostor;
    QVERIFY(impostor.listen(instance.name()));
    QCOMPARE(impostor.path(), instance.name());
    if (case_ == u"foreign socket") {
        if (::geteuid() != 0)
            QSKIP("only root can give the socket to another user");
        QCOMPARE(::lchown(QFile::encodeName(instance.name()).constData(), 65534, 65534), 0);
    }

    test::LogCapture log("velanto.app");
    QCOMPARE(instance.claim(std::chrono::milliseconds(500)), velanto::SingleInstance::Claim::First);
    QCoreApplication::processEvents();
    QCOMPARE(impostor.asked, 0);
    QVERIFY(!instance.isListening());
    QVERIFY2(log.containsPrefix(QStringLiteral("Not looking for another start")), qPrintable(log.messages().join(u'\n')));
}

// What a later start hands over is read only when it is well formed and
// within bounds; anything else is refused before it reaches a command.
void tst_second_instance::commandRequestsAreChecked_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("accepted");

    using velanto::SingleInstance;
    QTest::newRow("arguments") << SingleInstance::commandRequest({"zone", "Cozinha", "--volume", "+5"}) << true;
    QTest::newRow("no arguments") << SingleInstance::commandRequest({}) << true;
    QTest::newRow("not an array") << QByteArray("command {\"a\":1}") << false;
    QTest::newRow("a number among them") << QByteArray("command [\"zones\",3]") << false;
    QTest::newRow("broken JSON") << QByteArray("command [\"zones\"") << false;
    QTest::newRow("another word") << QByteArray("show") << false;
    QTest::newRow("too many arguments")
        << SingleInstance::commandRequest(QStringList(SingleInstance::kMaxArguments + 1, "x")) << false;
    QTest::newRow("one argument too long") << SingleInstance::commandRequest({QString(1025, u'x')}) << false;
    QTest::newRow("too long in all")
        << SingleInstance::commandRequest(QStringList(40, QString(1000, u'x'))) << false;
}

void tst_second_instance::commandRequestsAreChecked()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, accepted);
    QCOMPARE(velanto::SingleInstance::argumentsOf(request).has_value(), accepted);
    // Every answer that is written can be read back.
    const velanto::SingleInstance::CommandAnswer answer{1, QStringLiteral("Sala\n"), QStringLiteral("velanto: x\n")};
    const auto read = velanto::SingleInstance::answerOf(velanto::SingleInstance::commandAnswer(answer).chopped(1));
    QVERIFY(read);
    QCOMPARE(read->status, 1);
    QCOMPARE(read->out, answer.out);
}

QTEST_GUILESS_MAIN(tst_second_instance)
#include "tst_second_instance.moc"
