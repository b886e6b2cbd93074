// Memory and responsiveness of the device monitor while one known device is
// heard from two addresses in turn, 1,000 announcements a second for 10 s
// (a flapping address, or forged datagrams). Prints resident memory before,
// at its peak and after, the store writes of the device, and the longest the
// event loop was late. Run inside a network namespace of its own:
//     tests/netns_run.sh build/bench/announcement_flood [--seconds N] [--rate PER_SECOND]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "integration/monitor_fixture.h"

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// "VmRSS" or "VmHWM" of this process, in KiB.
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Announcement flood against the device monitor"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("How long the flood lasts."), QStringLiteral("N"),
                      QStringLiteral("10")});
    parser.addOption({QStringLiteral("rate"), QStringLiteral("Announcements a second."), QStringLiteral("N"),
                      QStringLiteral("1000")});
    parser.process(app);
    const int seconds = std::max(1, parser.value(QStringLiteral("seconds")).toInt());
    const int rate = std::clamp(parser.value(QStringLiteral("rate")).toInt(), 2, 20000);

    const QByteArray serial = test::serialBytes("OV-FLOOD");
    test::MonitorFixture f;
    if (!f.setUp({test::storedDevice(serial, QStringLiteral("127.0.0.60"), QStringLiteral("1.23"), false)})) {
        std::fprintf(stderr, "announcement_flood: cannot set up the simulated devices\n");
        return 1;
    }
    auto *here = f.addDevice("127.0.0.60", serial);
    auto *there = f.addDevice("127.0.0.62", serial);
    if (!here || !there)
        return 1;
    test::awaitTask(f.monitor->scanDevices(false, 600s, true));
    // The captured log would grow with the flood and blur the figure.
    f.log.reset();

    const long before = statusKiB("VmRSS:");
    // Two datagrams (one per address) per tick.
    QTimer sender;
    sender.setTimerType(Qt::PreciseTimer);
    sender.setInterval(std::max(1, 2000 / rate));
    long sent = 0;
    QObject::connect(&sender, &QTimer::timeout, [&] {
        sent += here->announceNow();
        sent += there->announceNow();
    });
    // How late a 10 ms timer fires: what a window would feel.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QElapsedTimer sinceProbe;
    qint64 worstLateMs = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstLateMs = std::max(worstLateMs, sinceProbe.restart() - 10);
    });
    QElapsedTimer clock;
    clock.start();
    sinceProbe.start();
    sender.start();
    probe.start();
    while (clock.elapsed() < seconds * 1000LL)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    sender.stop();
    const long peakDuring = statusKiB("VmRSS:");
    const qint64 settleFrom = clock.elapsed();
    while (clock.elapsed() - settleFrom < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    probe.stop();
    const long after = statusKiB("VmRSS:");

    std::printf("announcement flood: %d s at %d a second, %ld datagrams sent\n", seconds, rate, sent);
    std::printf("  resident memory  before %ld KiB, at the flood's end %ld KiB, 2 s after %ld KiB, peak %ld KiB\n",
                before, peakDuring, after, statusKiB("VmHWM:"));
    std::printf("  store writes of the device  %d\n", f.settings->deviceWrites);
    std::printf("  event loop late by at most  %lld ms\n", static_cast<long long>(worstLateMs));
    std::printf("  stored address  %s\n", qPrintable(f.stored(serial).ip()));
    f.tearDown();
    return 0;
}
