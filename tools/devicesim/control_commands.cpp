// The control language of the simulator: one command per line.
#include "device_simulator.h"

#include "wire_commands.h"

#include <QRegularExpression>

#include <cmath>

namespace velanto::devicesim {

namespace {

using Result = DeviceSimulator::ControlResult;

// Adds the "error: " prefix, so callers pass the bare text. The cleared flag is also what ends the
// loop over the targets in runControl().
Result failure(const QString &text)
{
    Result result;
    result.ok = false;
    result.output = QStringLiteral("error: ") + text;
    return result;
}

// Leaves the ok and quit flags at their defaults. An empty text is allowed and means that there is
// nothing to print.
Result success(const QString &text = QStringLiteral("ok"))
{
    Result result;
    result.output = text;
    return result;
}

// The match is exact and case-sensitive. On any other text it returns false and leaves the
// caller's value as it was.
bool parseSwitch(const QString &text, bool *on)
{
    if (text == QLatin1String("on")) {
        *on = true;
        return true;
    }
    if (text == QLatin1String("off")) {
        *on = false;
        return true;
    }
    return false;
}

// Builds the report as a list of lines and joins them at the end, so the text has no trailing line
// break and follows the line of describeDevice() directly.
QString stateReport(const SimulatedDevice &device)
{
    const DeviceState &state = device.state();
    QStringList lines{describeDevice(device)};
    lines << QStringLiteral("  expansion %1, reported model %2, %3 open connection(s)")
                 .arg(state.isSlave() ? QStringLiteral("slave") : QStringLiteral("master"),
                      state.reportedModel())
                 .arg(device.connectionCount());
    for (const QString &id : state.currentZoneIds()) {
        // The pointer is dereferenced unchecked: every id in currentZoneIds() must have a zone in
        // the same state.
        const ZoneState &zone = *state.zone(id);
        QStringList eq;
        for (int level : zone.eq)
            eq << QString::number(level);
        // Each arg() call fills the lowest markers left: the first takes %1 to %3 together, the
        // next two take %4 and %5, the last %6 and %7. The calls must stay in the order of the
        // numbers.
        lines << QStringLiteral("  %1 power %2 input %3 volume %4 balance %5 eq %6 lock %7")
                     .arg(id, zone.power ? QStringLiteral("on") : QStringLiteral("off"),
                          state.channelId(zone.input))
                     .arg(zone.volume)
                     .arg(zone.balance)
                     .arg(eq.join(QLatin1Char(',')), zone.eqLock ? QStringLiteral("on") : QStringLiteral("off"));
    }
    QStringList pairs;
    // Pairs, groups and inputs are all counted from 1 up to and including their count.
    for (int n = 1; n <= state.pairCount(); ++n)
        pairs << QStringLiteral("Z%1 %2 max %3/%4")
                     .arg(n)
                     .arg(state.pair(n).mono ? QStringLiteral("mono") : QStringLiteral("stereo"))
                     .arg(state.pair(n).maxLeft)
                     .arg(state.pair(n).maxRight);
    lines << QStringLiteral("  pairs: ") + pairs.join(QStringLiteral("; "));
    QStringList groups;
    // An empty group still shows, as in "2=[]", so the numbering has no gaps.
    for (int g = 1; g <= state.groupCount(); ++g)
        groups << QStringLiteral("%1=[%2]").arg(g).arg(state.group(g).join(QLatin1Char(',')));
    lines << QStringLiteral("  groups: ") + groups.join(QLatin1Char(' '));
    QStringList bases;
    for (int input = 1; input <= state.inputCount(); ++input)
        bases << QStringLiteral("%1=%2").arg(state.channelId(input)).arg(state.baseVolume(input));
    lines << QStringLiteral("  base volumes: ") + bases.join(QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Plain text that the parser does not read: a new command or a changed default, such as the gap of
// 40 or the length of 46, has to be changed here as well as in the code below.
QString DeviceSimulator::controlHelp()
{
    return QStringLiteral(
        "Control commands (one per line; ADDRESS is a device's address or \"all\"):\n"
        "  help                                 this text\n"
        "  list                                 one line per device\n"
        "  state ADDRESS                        zones, modes, groups, base volumes\n"
        "  quit                                 stop the simulator\n"
        "  latency ADDRESS MS                   delay every reply by MS milliseconds (0: off)\n"
        "  noreply ADDRESS WORD…|all|none       act on WORD but send no reply to the requester\n"
        "  error ADDRESS WORD…|all|none         answer WORD with \"WORD,MAC,ERROR simulated\"\n"
        "  split ADDRESS CHUNKS [GAP_MS]        write every reply in CHUNKS pieces, GAP_MS apart (default 40)\n"
        "  close-after ADDRESS N                close a connection after answering N requests (0: off)\n"
        "  model-unknown ADDRESS on|off         answer the model query with \"Unknown command!\"\n"
        "  dezor ADDRESS on|off                 report the model DEZOR\n"
        "  reply ADDRESS WORD[,TARGET] [LINE]   answer WORD (for TARGET) with LINE ({mac} = the MAC)\n"
        "  clear ADDRESS                        every fault above off\n"
        "  drop ADDRESS                         close every open connection now (the device keeps serving)\n"
        "  announce ADDRESS WORD [ARG…]         a change made by another controller, e.g.\n"
        "                                       announce 127.0.0.2 qz_vol_set Z1 40\n"
        "  announcing ADDRESS on|off            start or stop the UDP announcements\n"
        "  announce-now ADDRESS                 send one announcement now\n"
        "  announce-from ADDRESS NEW_ADDRESS    announce from a new address (command port stays)\n"
        "  short-datagram ADDRESS [LENGTH]      send one datagram of LENGTH bytes (default 46)\n"
        "  move ADDRESS NEW_ADDRESS             serve and announce on another loopback address\n"
        "  announce-to HOST:PORT                where announcements go (loopback only)\n"
        "  announce-every SECONDS               announcement period (fractions allowed)");
}

// Works in two stages. Commands that concern the whole simulator are answered here; for the others
// the second word is turned into one or more devices, and runDeviceCommand() is called for each in
// turn.
DeviceSimulator::ControlResult DeviceSimulator::runControl(const QString &command)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Splits at any run of blanks and knows no quoting, so several blanks inside an argument
    // cannot be kept. A blank line yields no words and counts as a success without output.
    const QStringList words = command.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return success(QString());
    const QString verb = words[0];
    if (verb == QLatin1String("help"))
        return success(controlHelp());
    if (verb == QLatin1String("quit")) {
        Result result = success(QStringLiteral("bye"));
        // Only raises the flag; stopping is left to the caller, which can still print "bye".
        result.quit = true;
        return result;
    }
    if (verb == QLatin1String("list")) {
        QStringList lines;
        for (SimulatedDevice *each : m_devices)
            lines << describeDevice(*each);
        return success(lines.join(QLatin1Char('\n')));
    }
    if (verb == QLatin1String("announce-to")) {
        QHostAddress host;
        quint16 port = 0;
        QString error;
        // The order matters: the word count is checked before words[1] is read, and the target is
        // set only after the text was parsed. An error left empty, as with a wrong word count,
        // gives the usage line.
        if (words.size() != 2 || !parseHostPort(words[1], &host, &port, &error)
            || !setAnnounceTarget(host, port, &error))
            return failure(error.isEmpty() ? QStringLiteral("usage: announce-to HOST:PORT") : error);
        return success();
    }
    if (verb == QLatin1String("announce-every")) {
        bool ok = false;
        // value() yields an empty string when the word is absent, so the conversion fails instead
        // of reading past the end.
        const double seconds = words.value(1).toDouble(&ok);
        // Written as !(seconds > 0) because this also turns away NaN, for which every comparison
        // is false. The upper limit keeps the milliseconds at 3,600,000 or less, well within an
        // int.
        if (words.size() != 2 || !ok || !(seconds > 0) || seconds > 3600)
            return failure(QStringLiteral("usage: announce-every SECONDS"));
        // 0.25 seconds become 250 ms. A period such as 0.0001 would round to 0 and is raised to 1
        // ms.
        setAnnounceInterval(std::max(1, int(std::lround(seconds * 1000))));
        return success();
    }

    // Every command from here on needs an address, so a single word that was not handled above
    // ends here, whether it is misspelt or lacks its address.
    if (words.size() < 2)
        return failure(QStringLiteral("unknown or incomplete command \"%1\"; try help").arg(command.trimmed()));
    QList<SimulatedDevice *> targets;
    if (words[1] == QLatin1String("all")) {
        targets = m_devices;
    } else {
        SimulatedDevice *one = device(QHostAddress(words[1]));
        if (!one)
            return failure(QStringLiteral("no device at %1").arg(words[1]));
        targets << one;
    }
    Result combined;
    QStringList outputs;
    for (SimulatedDevice *target : targets) {
        const Result one = runDeviceCommand(verb, target, words.mid(2));
        // The first failure ends the command. Devices earlier in the list keep the change already
        // made, and their output is not reported.
        if (!one.ok)
            return one;
        // With three devices, "latency all 100" answers "ok" on three lines, while empty outputs
        // add no blank line.
        if (!one.output.isEmpty())
            outputs << one.output;
    }
    combined.output = outputs.join(QLatin1Char('\n'));
    return combined;
}

// Runs one command on one device; args holds the words after the address. Where the arguments are
// checked here, the check comes before the device is changed, so a usage error leaves it as it
// was.
DeviceSimulator::ControlResult DeviceSimulator::runDeviceCommand(const QString &verb, SimulatedDevice *device,
                                                                const QStringList &args)
{
    // Accepts whole numbers from 0 up. An absent argument reads as an empty string and fails too.
    // The value is written even on failure, so callers must go by the result.
    auto number = [&](int index, int *value) {
        bool ok = false;
        *value = args.value(index).toInt(&ok);
        return ok && *value >= 0;
    };
    // Also checks that there is exactly one argument, and accepts loopback addresses only.
    auto address = [&](QHostAddress *value) {
        return args.size() == 1 && value->setAddress(args[0]) && isLoopback(*value);
    };
    int n = 0;
    bool on = false;
    QHostAddress newAddress;
    QString error;

    if (verb == QLatin1String("state"))
        return success(stateReport(*device));
    if (verb == QLatin1String("latency")) {
        if (args.size() != 1 || !number(0, &n))
            return failure(QStringLiteral("usage: latency ADDRESS MS"));
        device->setLatency(n);
        return success();
    }
    if (verb == QLatin1String("noreply") || verb == QLatin1String("error")) {
        if (args.isEmpty())
            return failure(QStringLiteral("usage: %1 ADDRESS WORD…|all|none").arg(verb));
        // The whole list is checked before anything is set, so one unknown word leaves the earlier
        // setting in place. "all" and "none" are passed on for the device to interpret.
        for (const QString &word : args)
            if (word != QLatin1String("all") && word != QLatin1String("none") && !wire::isKnownWord(word))
                return failure(QStringLiteral("unknown command word %1").arg(word));
        if (verb == QLatin1String("noreply"))
            device->setNoReply(args);
        else
            device->setErrorReply(args);
        return success();
    }
    if (verb == QLatin1String("reply")) {
        // Only the part before the first comma has to be a known word: for "qz_vol_set,Z1" that is
        // "qz_vol_set". The target is not checked here.
        if (args.isEmpty() || !wire::isKnownWord(args[0].section(QLatin1Char(','), 0, 0)))
            return failure(QStringLiteral("usage: reply ADDRESS WORD[,TARGET] [LINE]"));
        // The remaining words are joined again with single blanks; without a LINE the device is
        // given an empty one.
        device->setCannedReply(args[0], args.mid(1).join(QLatin1Char(' ')));
        return success();
    }
    if (verb == QLatin1String("split")) {
        int gap = 40;
        // The second number is parsed only when it is there, so the gap otherwise keeps its preset
        // 40.
        if (args.isEmpty() || args.size() > 2 || !number(0, &n) || (args.size() == 2 && !number(1, &gap)))
            return failure(QStringLiteral("usage: split ADDRESS CHUNKS [GAP_MS]"));
        device->setSplit(n, gap);
        return success();
    }
    if (verb == QLatin1String("close-after")) {
        if (args.size() != 1 || !number(0, &n))
            return failure(QStringLiteral("usage: close-after ADDRESS N"));
        device->setCloseAfter(n);
        return success();
    }
    if (verb == QLatin1String("model-unknown") || verb == QLatin1String("dezor")
        || verb == QLatin1String("announcing")) {
        if (args.size() != 1 || !parseSwitch(args[0], &on))
            return failure(QStringLiteral("usage: %1 ADDRESS on|off").arg(verb));
        if (verb == QLatin1String("model-unknown"))
            device->setModelUnknown(on);
        else if (verb == QLatin1String("dezor"))
            device->setDezor(on);
        else
            device->setAnnouncing(on);
        return success();
    }
    if (verb == QLatin1String("clear")) {
        device->clearFaults();
        return success();
    }
    if (verb == QLatin1String("drop")) {
        if (!args.isEmpty())
            return failure(QStringLiteral("usage: drop ADDRESS"));
        return success(QStringLiteral("dropped %1").arg(device->dropConnections()));
    }
    if (verb == QLatin1String("announce")) {
        QStringList fields;
        // Commas separate as well as blanks: "qz_vol_set,Z1,40" and "qz_vol_set Z1 40" both give
        // three fields. Empty fields are dropped, so arguments made of commas alone end in the
        // usage line.
        for (const QString &arg : args)
            fields << arg.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            return failure(QStringLiteral("usage: announce ADDRESS WORD [ARG…]"));
        const Outcome outcome = device->announceChange(fields[0], fields.mid(1));
        // On an error the lines carry its text and are put on one line behind the prefix; on
        // success they stay separate.
        if (outcome.error)
            return failure(outcome.lines.join(QLatin1Char(' ')));
        return success(outcome.lines.join(QLatin1Char('\n')));
    }
    if (verb == QLatin1String("announce-now")) {
        return device->announceNow() ? success() : failure(QStringLiteral("not sent (announcing off?)"));
    }
    if (verb == QLatin1String("short-datagram")) {
        // One byte less than kShortestAnnouncement, so the default datagram is just too short to
        // count as an announcement.
        n = 46;
        if (args.size() > 1 || (args.size() == 1 && !number(0, &n)))
            return failure(QStringLiteral("usage: short-datagram ADDRESS [LENGTH]"));
        return device->sendShortDatagram(n) ? success() : failure(QStringLiteral("not sent"));
    }
    if (verb == QLatin1String("announce-from")) {
        if (!address(&newAddress))
            return failure(QStringLiteral("usage: announce-from ADDRESS NEW_ADDRESS (loopback)"));
        return device->announceFrom(newAddress, &error) ? success() : failure(error);
    }
    if (verb == QLatin1String("move")) {
        if (!address(&newAddress))
            return failure(QStringLiteral("usage: move ADDRESS NEW_ADDRESS (loopback)"));
        // The parameter named device hides the member function, hence this->. A device's own
        // current address is looked up like any other.
        if (this->device(newAddress))
            return failure(QStringLiteral("a device already serves %1").arg(newAddress.toString()));
        // The description is built after the move, so the answer shows the device as it is now.
        return device->moveTo(newAddress, &error) ? success(describeDevice(*device)) : failure(error);
    }
    // Reached by an unknown verb that came with a valid address; one without an address was
    // already refused in runControl().
    return failure(QStringLiteral("unknown command \"%1\"; try help").arg(verb));
}

} // namespace velanto::devicesim
