/*
 * Starts the real program with options or mistyped command words and checks its exit code, its
 * output and that it needs no display. Each test takes its rows from a data function, gives the
 * program a fresh log folder and runs it through runWithoutDisplay, which must succeed before the
 * exit code or the output means anything. Answers are expected on standard output with status 0,
 * usage errors on standard error with status 2.
 */
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

// The options the program answers itself: no display, no library, no files.
class tst_command_line : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answered_data();
    void answered();
    void mistypedWordIsAUsageError_data();
    void mistypedWordIsAUsageError();

private:
    // Starts the program without any display (a window start would fail)
    // and waits for its end; false when it does not end normally in time.
    bool runWithoutDisplay(QProcess &process, const QStringList &arguments, const QString &logDir);

    QString m_program;
};

bool tst_command_line::runWithoutDisplay(QProcess &process, const QStringList &arguments, const QString &logDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Any attempt to open a window or the library's start-up would fail here.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Points the log at the caller's folder, so a test can tell from that folder whether the
    // program wrote a log file.
    environment.insert(QStringLiteral("VELANTO_LOG_DIR"), logDir);
    process.setProcessEnvironment(environment);
    process.start(m_program, arguments);
    // A crash or abort gives false through exitStatus, and so does a program still running after
    // 15 seconds; callers read the exit code only after a normal end.
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit;
}

void tst_command_line::initTestCase()
{
    m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/velanto");
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
}

void tst_command_line::answered_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expectedLines");
    // The version is all that is printed; the help has more than is checked.
    QTest::addColumn<bool>("nothingElse");

    // VELANTO_VERSION must be a string literal, since it is joined to the text before it at
    // compile time.
    const QStringList version{QStringLiteral("Velanto " VELANTO_VERSION)};
    const QStringList help{QStringLiteral("Usage: velanto [options]"),
                           QStringLiteral("       velanto [--project NAME] [--json] COMMAND ..."),
                           QStringLiteral("  zones                 List the project's zones: device, id, name, power,"),
                           QStringLiteral("  all-off               Switch every zone of the project off."),
                           QStringLiteral("  -h, --help     Show this help and exit."),
                           QStringLiteral("  --version      Show the name and version and exit."),
                           QStringLiteral("  VELANTO_DOCUMENTS_DIR       folder of the store orvana_db.box"),
                           QStringLiteral("  VELANTO_LOG_DIR             folder of the log file velanto.log"),
                           QStringLiteral("  VELANTO_TECH_ACCESS_DIGEST  MD5 digest (hexadecimal) of the technician"),
                           QStringLiteral("  VELANTO_UPLOAD_URL          address that shared projects are uploaded to"),
                           QStringLiteral("  VELANTO_SHARE_BASE_URL      address that shared projects are fetched from,")};

    QTest::newRow("--version") << QStringList{"--version"} << version << true;
    QTest::newRow("--version among Qt's options") << QStringList{"-platform", "xcb", "--version"} << version << true;
    QTest::newRow("--help") << QStringList{"--help"} << help << false;
    QTest::newRow("-h") << QStringList{"-h"} << help << false;
    QTest::newRow("--help after a command word") << QStringList{"zone", "--help"} << help << false;
}

void tst_command_line::answered()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expectedLines);
    QFETCH(bool, nothingElse);
    QTemporaryDir logs;
    QVERIFY(logs.isValid());

    QProcess process;
    QVERIFY(runWithoutDisplay(process, arguments, logs.path()));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());

    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    for (const QString &expected : expectedLines)
        QVERIFY2(lines.contains(expected), qPrintable(expected));
    // The output ends in a line feed, so split leaves an empty string last: one printed line
    // becomes two entries. A further line, or a missing line feed, fails here.
    if (nothingElse)
        QCOMPARE(lines, expectedLines + QStringList{QString()});
    // The folder must still be empty: these options are answered without a log file being written.
    QVERIFY(QDir(logs.path()).isEmpty());
}

void tst_command_line::mistypedWordIsAUsageError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one letter off") << QStringList{"zonez"} << "zonez";
    // Command words are matched with their letter case, so "Zones" is as unknown as "zonez".
    QTest::newRow("letter case") << QStringList{"Zones", "--json"} << "Zones";
    // The escape character is shown as a question mark, so a terminal prints the rest as plain
    // text and does not carry out the sequence.
    QTest::newRow("a control character") << QStringList{QStringLiteral("zo\x1b[2Jne")} << "zo?[2Jne";
}

// Without a display: a window start would abort instead of answering.
void tst_command_line::mistypedWordIsAUsageError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, shown);
    QTemporaryDir logs;
    QProcess process;
    QVERIFY(runWithoutDisplay(process, arguments, logs.path()));
    // Status 2 marks a wrong command line; the message goes to standard error alone, so a caller
    // reading standard output gets nothing.
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             "velanto: unknown command \"" + shown + "\"; commands: zones, zone, all-off, scene (see velanto --help)\n");
}

QTEST_GUILESS_MAIN(tst_command_line)
#include "tst_command_line.moc"
