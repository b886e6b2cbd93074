// The fault soak for as long as asked: random operations on the home and
// configuration pages against simulated devices with faults, every zone and
// input compared after each burst. Prints what it did, the divergences found
// (each with the seed and the shortest operation list found) and the resident
// memory at the start and the end.
//
//     build/bench/soak [--minutes N] [--operations N] [--seed S] [--log]
//     build/bench/soak --replay FILE [--log]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

#include "soak/soak_driver.h"

namespace {

// Resident memory of this process in KiB, or -1 where /proc/self/status cannot be opened or has no
// VmRSS row.
qint64 residentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A row such as "VmRSS:   12345 kB" loses its six-character label, then the padding, and the
    // first word left, 12345, is the number.
    for (const QByteArray &row : status.readAll().split('\n'))
        if (row.startsWith("VmRSS:"))
            return row.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Flushed after each text, so that progress shows at once even when the output goes to a pipe or a
// file. It also serves the soak itself as its print function.
void say(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fault soak of the home and configuration controllers"));
    parser.addHelpOption();
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("How long to run."),
                                     QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption operations(QStringLiteral("operations"),
                                        QStringLiteral("Stop after N operations instead of a time."),
                                        QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the operations."),
                                  QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption replyTimeout(QStringLiteral("reply-timeout"),
                                          QStringLiteral("Reply time-out of the configuration channel, ms "
                                                         "(injected latency goes up to it)."),
                                          QStringLiteral("MS"), QStringLiteral("2000"));
    const QCommandLineOption shrinkReplays(QStringLiteral("shrink-replays"),
                                           QStringLiteral("Replays spent shortening each kind of divergence."),
                                           QStringLiteral("N"), QStringLiteral("30"));
    const QCommandLineOption addresses(QStringLiteral("addresses"),
                                       QStringLiteral("Loopback prefix of the two devices (prefix+1, prefix+2)."),
                                       QStringLiteral("PREFIX"), QStringLiteral("127.0.10."));
    const QCommandLineOption sliderPause(QStringLiteral("slider-pause"),
                                         QStringLiteral("The user pauses at least MS after a volume, balance or "
                                                        "band change (default 0: any pause)."),
                                         QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Keep the controllers' log."));
    const QCommandLineOption replayFile(QStringLiteral("replay"),
                                       QStringLiteral("Run the operation list of FILE (as a finding prints it, "
                                                      "one operation a line) once and print what it found."),
                                       QStringLiteral("FILE"));
    parser.addOptions(
        {minutes, operations, seed, replyTimeout, shrinkReplays, addresses, sliderPause, log, replayFile});
    // Ends the program by itself for --help and for unknown options, so what follows sees only
    // arguments the parser accepted.
    parser.process(app);

    // Set before any controller runs, so that the log does not drown the report.
    if (!parser.isSet(log))
        QLoggingCategory::setFilterRules(QStringLiteral("velanto.*=false"));

    velanto::soak::SoakOptions options;
    // Text that is not a number arrives here as 0, which is what Qt's conversions return on
    // failure.
    options.seed = parser.value(seed).toULongLong();
    // A number of operations replaces the time limit: --minutes is then not read, even if it was
    // given too.
    if (parser.isSet(operations)) {
        options.operations = parser.value(operations).toInt();
    } else {
        options.minutes = parser.value(minutes).toDouble();
    }
    options.replyTimeoutMs = parser.value(replyTimeout).toInt();
    // Injected latency may reach the reply time-out itself: with the default, both are 2000 ms.
    options.maxLatencyMs = options.replyTimeoutMs;
    options.shrinkReplays = parser.value(shrinkReplays).toInt();
    options.addressPrefix = parser.value(addresses);
    options.sliderPauseMs = parser.value(sliderPause).toInt();
    options.print = say;

    // A replay takes the place of the soak and returns from this block. Its exit status is 0 if
    // everything agreed, 1 if something diverged, and 2 if the file or one of its lines could not
    // be read.
    if (parser.isSet(replayFile)) {
        QFile file(parser.value(replayFile));
        if (!file.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("cannot read ") + file.fileName());
            return 2;
        }
        QList<velanto::soak::Op> list;
        // The whole file is parsed before anything runs, so a bad line ends the program without a
        // partial replay. Blank rows are skipped, among them the empty one that split() yields
        // after a final line break.
        for (const QByteArray &row : file.readAll().split('\n')) {
            if (row.trimmed().isEmpty())
                continue;
            const auto op = velanto::soak::Op::parse(QString::fromUtf8(row));
            if (!op) {
                say(QStringLiteral("not an operation: ") + QString::fromUtf8(row));
                return 2;
            }
            list.append(*op);
        }
        // The options go along, so the time-out, addresses and slider pause given on the command
        // line reach the replay too. For a finding to show again, they should match those of the
        // run that printed it.
        const QList<velanto::soak::Divergence> found = velanto::soak::replay(list, options);
        for (const velanto::soak::Divergence &d : found)
            say(QStringLiteral("%1: %2").arg(d.key, d.detail));
        say(found.isEmpty() ? QStringLiteral("replay: everything agrees") : QStringLiteral("replay: diverged"));
        return found.isEmpty() ? 0 : 1;
    }

    // Taken before the soak builds anything, so that growth during the run shows as the difference
    // from the second reading.
    const qint64 rssStart = residentKib();
    // The limit in use is told by whether minutes is above 0.
    say(QStringLiteral("soak: seed %1, %2, resident memory at start %3 KiB")
            .arg(options.seed)
            .arg(options.minutes > 0 ? QStringLiteral("%1 minutes").arg(options.minutes)
                                     : QStringLiteral("%1 operations").arg(options.operations))
            .arg(rssStart));
    const velanto::soak::SoakReport report = velanto::soak::runSoak(options);
    // Read before the report is printed, but with the report already in memory, so its findings
    // count towards the end value.
    const qint64 rssEnd = residentKib();

    say(QStringLiteral("\nsoak: seed %1").arg(options.seed));
    say(QStringLiteral("  operations          %1").arg(report.operations));
    say(QStringLiteral("  faults injected     %1").arg(report.faults));
    say(QStringLiteral("  checks              %1").arg(report.checks));
    say(QStringLiteral("  episodes            %1").arg(report.episodes));
    // The first number counts divergences; the second is the number of findings, one for each
    // kind.
    say(QStringLiteral("  divergences found   %1 (%2 kinds)").arg(report.divergences).arg(report.findings.size()));
    say(QStringLiteral("  resident memory     %1 KiB at start, %2 KiB at end").arg(rssStart).arg(rssEnd));
    // Each finding is given the seed, so that its text can be used without the lines above it.
    for (const velanto::soak::Finding &finding : report.findings)
        say(QLatin1Char('\n') + finding.describe(options.seed));
    // Status 1 tells a calling script that there are findings to look at, as the replay does for a
    // divergence.
    return report.findings.isEmpty() ? 0 : 1;
}
