/*
 * Installs the built program into a directory inside the build tree and examines the result there:
 * the list of files, the verdict of external validators, the version in the release notes, and a
 * real start of the installed program. initTestCase does the installation and sets the root path
 * that the other slots read, so nothing else can run without it. Tools are started through one
 * helper that returns their exit code and combined output. Paths, tool names and the version
 * arrive as string macros from the build.
 */
#include <QtTest>

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The program as `cmake --install` lays it out under a scratch DESTDIR: the
// files a Debian package gets, checked by the desktop's own validators, and
// the installed program started until it draws.
class tst_install : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installsExactlyTheLayout();
    void validatorsAccept_data();
    void validatorsAccept();
    void releaseNotesNameThisVersion_data();
    void releaseNotesNameThisVersion();
    void installedProgramDrawsAndQuits();

private:
    // Set in initTestCase, which Qt Test calls before the other slots and their _data functions.
    // The tree stays on disk afterwards and is cleared at the start of the next run.
    QString m_root;
};

namespace {

// Ends with the exit code of a program that must finish by itself.
int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Standard error is merged into standard output, so callers find a tool's complaints whichever
    // stream it uses.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False also when the program could not be started. In that case, and after two minutes
    // without an end, the caller gets -1 and its output buffer is left as it was.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAll();
    // The exit code means nothing after a crash, so a crash is reported as -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. The polling of the log relies on this, because
    // the log may not exist yet.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void tst_install::initTestCase()
{
    m_root = QStringLiteral(VELANTO_BINARY_DIR "/install-check");
    // Files left from an earlier run would show up in the exact list of files. Removing a
    // directory that does not exist counts as success, so the first run passes too.
    QVERIFY(QDir(m_root).removeRecursively());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DESTDIR is put in front of the install prefix: with the prefix /usr the program lands in
    // usr/bin below m_root, and the system's own /usr is not touched.
    environment.insert(QStringLiteral("DESTDIR"), m_root);
    QByteArray output;
    const int rc = run(QStringLiteral(VELANTO_CMAKE_COMMAND),
                       {QStringLiteral("--install"), QStringLiteral(VELANTO_BINARY_DIR), QStringLiteral("--prefix"),
                        QStringLiteral("/usr")},
                       &output, environment);
    QVERIFY2(rc == 0, output.constData());
}

void tst_install::installsExactlyTheLayout()
{
    QStringList installed;
    // Hidden files are included so that a stray dot file fails the comparison as well.
    QDirIterator it(m_root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        installed << QDir(m_root).relativeFilePath(it.next());
    installed.sort();

    QStringList expected{
        QStringLiteral("usr/bin/velanto"),
        QStringLiteral("usr/" VELANTO_INSTALL_LIBRARY_DIR "/libapp.so"),
        QStringLiteral("usr/share/applications/velanto.desktop"),
        QStringLiteral("usr/share/doc/velanto/changelog.gz"),
        QStringLiteral("usr/share/doc/velanto/copyright"),
        QStringLiteral("usr/share/icons/hicolor/256x256/apps/velanto.png"),
        QStringLiteral("usr/share/icons/hicolor/scalable/apps/velanto.svg"),
        QStringLiteral("usr/share/man/man1/velanto.1.gz"),
        QStringLiteral("usr/share/metainfo/velanto.metainfo.xml"),
    };
    // The library directory comes from the build, so its place in the order is not known
    // beforehand. Both lists are sorted because the directory iterator promises no order.
    expected.sort();
    QCOMPARE(installed, expected);
    QVERIFY(QFileInfo(m_root + QStringLiteral("/usr/bin/velanto")).isExecutable());
}

void tst_install::validatorsAccept_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // The one complaint a row lets through (its tag), else none.
    QTest::addColumn<QString>("tolerated");

    // --no-net: the metadata's addresses are not fetched.
    QTest::newRow("desktop entry") << QStringLiteral(VELANTO_DESKTOP_FILE_VALIDATE)
                                   << QStringList{m_root + QStringLiteral("/usr/share/applications/velanto.desktop")}
                                   << QString();
    QTest::newRow("AppStream metadata")
        << QStringLiteral(VELANTO_APPSTREAMCLI)
        << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                       m_root + QStringLiteral("/usr/share/metainfo/velanto.metainfo.xml")}
        << QString();
    // The metadata with the desktop entry and the icon it names. The files
    // keep the program's own name while the component has the reverse-domain
    // identifier desktops ask for, which this check would have in the file name.
    QTest::newRow("AppStream tree") << QStringLiteral(VELANTO_APPSTREAMCLI)
                                    << QStringList{QStringLiteral("validate-tree"), QStringLiteral("--no-net"), m_root}
                                    << QStringLiteral("metainfo-filename-cid-mismatch");
}

void tst_install::validatorsAccept()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, tolerated);
    // CMake's find_program leaves a value ending in NOTFOUND when it finds nothing; the row is
    // then skipped, not failed.
    if (program.endsWith(QStringLiteral("NOTFOUND")))
        QSKIP("validator not installed (appstream, desktop-file-utils: scripts/setup)");
    QByteArray output;
    const int rc = run(program, arguments, &output);

    // Warnings count as much as errors; notes and hints ("I:", "P:") do not.
    const QRegularExpression complaint(QStringLiteral("^\\s*[WE]: |: (warning|error): "));
    // Two forms count as a complaint: a line that begins with "W: " or "E: " after optional
    // blanks, and a line with ": warning: " or ": error: " anywhere in it. A line that contains
    // the tolerated tag is left out.
    QStringList complaints;
    for (const QString &line : QString::fromUtf8(output).split(u'\n'))
        if (complaint.match(line).hasMatch() && (tolerated.isEmpty() || !line.contains(tolerated)))
            complaints << line;
    QVERIFY2(complaints.isEmpty(), output.constData());
    // appstreamcli ends with 3 when it has warned.
    QVERIFY2(rc == 0 || (rc == 3 && !tolerated.isEmpty()), output.constData());
}

// The first group of each pattern captures the version. Only the first match is used, so the
// newest release has to stand at the top of its file.
void tst_install::releaseNotesNameThisVersion_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("newest");

    QTest::newRow("AppStream releases") << QStringLiteral("usr/share/metainfo/velanto.metainfo.xml")
                                        << QStringLiteral("<release version=\"([^\"]+)\"");
    QTest::newRow("Debian changelog") << QStringLiteral("usr/share/doc/velanto/changelog.gz")
                                      << QStringLiteral("^velanto \\(([^)]+)\\)");
}

void tst_install::releaseNotesNameThisVersion()
{
    QFETCH(QString, file);
    QFETCH(QString, newest);
    const QString path = m_root + u'/' + file;
    QByteArray text;
    if (path.endsWith(QStringLiteral(".gz")))
        QCOMPARE(run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path}, &text), 0);
    else
        text = readFile(path);
    // The multiline option lets "^" match at the start of each line, not just at the start of the
    // text; the changelog pattern uses it.
    const auto match = QRegularExpression(newest, QRegularExpression::MultilineOption).match(QString::fromUtf8(text));
    QVERIFY2(match.hasMatch(), text.constData());
    QCOMPARE(match.captured(1), QStringLiteral(VELANTO_VERSION));
}

void tst_install::installedProgramDrawsAndQuits()
{
    QTemporaryDir documents;
    QTemporaryDir logs;
    QVERIFY(documents.isValid() && logs.isValid());
    // A recognisable value handed to the program through its environment; the last check requires
    // that it never appears in the log.
    const QByteArray digest = "0123456789abcdef-not-for-the-log";

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform draws without a display. The two directories below keep the run away
    // from the user's own documents and logs.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELANTO_DOCUMENTS_DIR"), documents.path());
    environment.insert(QStringLiteral("VELANTO_LOG_DIR"), logs.path());
    environment.insert(QStringLiteral("VELANTO_TECH_ACCESS_DIGEST"), QString::fromLatin1(digest));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(m_root + QStringLiteral("/usr/bin/velanto"), {});
    QVERIFY(program.waitForStarted(10000));

    const QString logFile = logs.filePath(QStringLiteral("velanto.log"));
    QDeadlineTimer deadline(60000);
    // Waiting for the process doubles as the pause between two looks at the log, and it returns
    // early if the program ends. The loop stops at the message, at the program's end or after a
    // minute, so the check that follows must read the log again.
    while (!readFile(logFile).contains("velanto.host: First frame shown") && program.state() == QProcess::Running
           && !deadline.hasExpired())
        program.waitForFinished(100);
    QVERIFY2(readFile(logFile).contains("velanto.host: First frame shown"), readFile(logFile).constData());

    // As a session's end does: the event loop ends and the program with it.
    program.terminate();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Read after the process has ended, so lines written during shutdown are covered too.
    QVERIFY(!readFile(logFile).contains(digest));
}

// The test itself needs no GUI application; the program it starts is a separate process with its
// own platform setting.
QTEST_GUILESS_MAIN(tst_install)
#include "tst_install.moc"
