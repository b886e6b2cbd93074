// The fault soak, bounded: a fixed seed, a few dozen operations on the home
// and configuration pages with faults injected, every zone and input compared
// after each burst. A failure prints the seed and the shortest operation list
// found; `bench/soak` runs the same driver for longer and with other seeds.
#include <QtTest>

#include <QLoggingCategory>

#include "soak/soak_driver.h"

using namespace velanto::soak;

class tst_fault_soak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The controllers' own log is thousands of lines per run; the
        // finding says what went wrong. VELANTO_SOAK_LOG=1 keeps it.
        if (qEnvironmentVariableIntValue("VELANTO_SOAK_LOG") == 0)
            QLoggingCategory::setFilterRules(QStringLiteral("velanto.*=false"));
    }

    void screenStoreAndDeviceAgree()
    {
        SoakOptions options;
        options.seed = 22;
        options.operations = 40;
        options.opsPerEpisode = 24;
        options.shrinkReplays = 6;
        options.stopAtFirstFinding = true;
        QStringList findings;
        options.print = [](const QString &line) { qInfo().noquote() << line; };
        const SoakReport report = runSoak(options);
        for (const Finding &finding : report.findings)
            findings << finding.describe(options.seed);
        QVERIFY(report.checks > 0);
        QVERIFY2(report.findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(tst_fault_soak)
#include "tst_fault_soak.moc"
