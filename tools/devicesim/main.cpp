// devicesim: simulated Orvana amplifier-matrix devices on loopback addresses.
#include "control_input.h"
#include "device_simulator.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace velanto::devicesim;

namespace {

QString usage()
{
    return QStringLiteral(
               "Usage: devicesim --device ADDRESS,MODEL[,master|slave][,mac=HEX6][,serial=TEXT][,fw=NUMBER] …\n"
               "                 [--announce-to HOST:PORT] [--announce-every SECONDS] [--port PORT]\n"
               "                 [--fault \"CONTROL COMMAND\"] … [--timestamps]\n"
               "\n"
               "Simulates Orvana devices. Each device serves the command protocol on its own\n"
               "loopback address (TCP port 4998 unless --port is given) and sends UDP\n"
               "announcements from that address. Only 127.0.0.0/8 is accepted: nothing is ever\n"
               "sent outside this machine.\n"
               "\n"
               "  --device DEVICE         one device (repeatable). MODEL is RA4z4 (4 inputs, 4 output\n"
               "                          pairs) or RE8r8 (8 and 8); master (default) or slave is the\n"
               "                          expansion mode; mac=, serial= (up to 16 characters) and fw=\n"
               "                          (firmware number, 123 is shown as 1.23) default to values\n"
               "                          derived from the address, the same on every run.\n"
               "  --announce-to HOST:PORT where announcements go (default 127.0.0.1:4055)\n"
               "  --announce-every S      announcement period in seconds, fractions allowed (default 2)\n"
               "  --port PORT             command port of every device (default 4998)\n"
               "  --fault COMMAND         run a control command (below) once the devices are up\n"
               "                          (repeatable)\n"
               "  --timestamps            print \"received SECONDS ADDRESS LINE\" for every request line a\n"
               "                          device reads, and \"ran BEGAN ENDED COMMAND\" after each control\n"
               "                          command (its writes to connections leave between the two);\n"
               "                          times are CLOCK_MONOTONIC seconds, for latency measurements\n"
               "                          against another process's clock\n"
               "  --help                  this text\n"
               "\n"
               "At start one line per device is printed: device ADDRESS MODEL MAC SERIAL.\n"
               "The simulator then serves until SIGINT/SIGTERM or \"quit\" on standard input;\n"
               "the end of standard input does not stop it.\n"
               "\n"
               "Two devices, a master and a slave:\n"
               "  devicesim --device 127.0.0.2,RE8r8,master --device 127.0.0.3,RA4z4,slave\n"
               "Talk to one by hand:  nc 127.0.0.2 4998   then type  qz_vol_get,<MAC>,ZALL\n"
               "\n"
               "Injecting each fault (on standard input, or with --fault \"…\" at start):\n"
               "  latency 127.0.0.2 1500              replies come 1.5 s late\n"
               "  noreply 127.0.0.2 qz_bal_get        qz_bal_get is acted on but never answered\n"
               "  split 127.0.0.2 3 60                replies arrive in 3 pieces, 60 ms apart\n"
               "  close-after 127.0.0.2 2             a connection is closed after 2 requests\n"
               "  error 127.0.0.2 qz_vol_set          qz_vol_set is answered with an ERROR text\n"
               "  model-unknown 127.0.0.2 on          the model query gets \"Unknown command!\"\n"
               "  dezor 127.0.0.2 on                  the model query reports DEZOR\n"
               "  announce 127.0.0.2 qz_vol_set Z1 40 another controller set Z1 to 40\n"
               "  announcing 127.0.0.2 off            stop the UDP announcements\n"
               "  announce-from 127.0.0.2 127.0.0.9   announcements come from a new address\n"
               "  short-datagram 127.0.0.2            send one 46-byte datagram\n"
               "  move 127.0.0.2 127.0.0.9            serve and announce on 127.0.0.9 instead\n"
               "  clear 127.0.0.2                     every fault off\n"
               "\n")
        + DeviceSimulator::controlHelp() + QLatin1Char('\n');
}

// CLOCK_MONOTONIC, the clock other processes on the machine can read too
// (Python's time.monotonic() on Linux), in seconds with microseconds.
QString monotonicStamp()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Fixed notation with six decimals keeps large uptimes out of exponent form: 12 s and
    // 345678900 ns print as 12.345679.
    return QString::number(double(now.tv_sec) + double(now.tv_nsec) * 1e-9, 'f', 6);
}

// Returns the exit status 2 besides printing, so main() can report and leave in a single return
// statement. The message goes to standard error, which keeps standard output to device, control
// and timestamp lines.
int fail(const QString &message)
{
    QTextStream(stderr) << "devicesim: " << message << "\n";
    return 2;
}

} // namespace

// Reads all options before creating a device, so their order on the command line doesn't matter:
// --port after --device still applies. Devices come up next, then the --fault commands run, and
// only then are standard input and the stop signals connected and the event loop entered. Exit
// status is 2 for a bad argument, a device that can't start or a failed fault.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QList<DeviceProfile> profiles;
    QStringList faults;
    QHostAddress announceHost(QHostAddress::LocalHost);
    quint16 announcePort = kDefaultAnnouncePort;
    int announceMs = kDefaultAnnounceIntervalMs;
    quint16 commandPort = kDefaultCommandPort;
    bool timestamps = false;

    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so "--port
        // --timestamps" tries "--timestamps" as the port and fails there. At the end of the list
        // it returns false and leaves *out and i as they were.
        auto value = [&](QString *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        // Fresh for each argument: an error still empty after a failure is taken to mean that the
        // value was missing, and the option's general message is shown instead.
        QString text;
        QString error;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            QTextStream(stdout) << usage();
            return 0;
        } else if (arg == QLatin1String("--device")) {
            DeviceProfile profile;
            if (!value(&text) || !parseDeviceOption(text, profile, &error))
                return fail(error.isEmpty() ? QStringLiteral("--device needs a value") : error);
            profiles << profile;
        } else if (arg == QLatin1String("--announce-to")) {
            if (!value(&text) || !parseHostPort(text, &announceHost, &announcePort, &error))
                return fail(error.isEmpty() ? QStringLiteral("--announce-to needs HOST:PORT") : error);
        } else if (arg == QLatin1String("--announce-every")) {
            bool ok = false;
            const double seconds = value(&text) ? text.toDouble(&ok) : 0;
            // Written as !(seconds > 0) so that NaN is refused too; a missing value leaves ok
            // false. Infinity fails the upper limit of 3600.
            if (!ok || !(seconds > 0) || seconds > 3600)
                return fail(QStringLiteral("--announce-every needs a number of seconds"));
            // Whole milliseconds, at least 1: 2.5 gives 2500, while 0.0004 rounds to 0 and is
            // raised to 1.
            announceMs = std::max(1, int(std::lround(seconds * 1000)));
        } else if (arg == QLatin1String("--port")) {
            bool ok = false;
            const uint port = value(&text) ? text.toUInt(&ok) : 0;
            // Checked while still a uint, because the cast to quint16 would wrap: 70000 would
            // become 4464.
            if (!ok || port == 0 || port > 65535)
                return fail(QStringLiteral("--port needs a port number"));
            commandPort = quint16(port);
        } else if (arg == QLatin1String("--fault")) {
            if (!value(&text))
                return fail(QStringLiteral("--fault needs a control command"));
            // Only collected here, as the devices a command names don't exist until the options
            // are read.
            faults << text;
        } else if (arg == QLatin1String("--timestamps")) {
            timestamps = true;
        } else {
            return fail(QStringLiteral("unknown argument \"%1\" (see --help)").arg(arg));
        }
    }
    if (profiles.isEmpty())
        return fail(QStringLiteral("no --device given (see --help)"));

    DeviceSimulator simulator;
    simulator.setAnnounceTarget(announceHost, announcePort);
    simulator.setAnnounceInterval(announceMs);
    QTextStream out(stdout);
    for (DeviceProfile profile : profiles) {
        profile.port = commandPort;
        QString error;
        SimulatedDevice *device = simulator.addDevice(profile, &error);
        // One device that can't start ends the whole run, even if earlier ones are already up and
        // printed.
        if (!device)
            return fail(error);
        // Qt::endl flushes, so a program reading the output through a pipe sees each device line
        // at once.
        out << describeDevice(*device) << Qt::endl;
        if (timestamps) {
            // Copied into the handler, so received lines carry the address the device started
            // with, also after a move.
            const QString address = profile.address.toString();
            QObject::connect(device, &SimulatedDevice::requestReceived, &app, [&out, address](const QString &line) {
                // Stamped before the line is handled, so the reply's work is not in it.
                out << "received " << monotonicStamp() << ' ' << address << ' ' << line << Qt::endl;
            });
        }
    }

    // Shared by the --fault loop, which stops on a false result, and by the standard input
    // connection, which ignores it. It captures locals of main() by reference and is therefore
    // valid only until main() returns.
    auto run = [&](const QString &command) {
        // Around the command: whatever it writes to a connection leaves between the two.
        const QString began = timestamps ? monotonicStamp() : QString();
        const auto result = simulator.runControl(command);
        const QString ended = timestamps ? monotonicStamp() : QString();
        if (!result.output.isEmpty())
            out << result.output << Qt::endl;
        if (timestamps)
            out << "ran " << began << ' ' << ended << ' ' << command << Qt::endl;
        if (result.quit)
            app.quit();
        return result.ok;
    };
    // Runs in command-line order and before app.exec(), so the faults are in place when the event
    // loop starts to serve clients. The first one that fails ends the program.
    for (const QString &fault : faults)
        if (!run(fault))
            return fail(QStringLiteral("--fault \"%1\" failed").arg(fault));

    ControlInput control(STDIN_FILENO);
    QObject::connect(&control, &ControlInput::lineRead, &app, run);
    StopSignals stop;
    // quit() makes exec() return, so main() leaves normally and the simulator and its sockets are
    // destroyed; the default action of SIGINT or SIGTERM would skip that.
    QObject::connect(&stop, &StopSignals::stopRequested, &app, &QCoreApplication::quit);
    return app.exec();
}
