/*
 * Turns one command, given as text or as a parsed request, into device exchanges, a stored project
 * and an answer to print. perform() reads the projects, chooses one and hands a copy to the
 * coroutine for that kind of request. A command that talks to devices opens a DeviceChannel per
 * device, sends its lines one by one and adds the parsed replies to `confirmed`. store() then
 * merges these into the project, and the printed text of listings and zone changes is built from
 * what it returns. A suspended command can outlive the runner, so the command coroutines watch it
 * through a QPointer before using its members again.
 */
#include "modules/cli/zone_command_runner.h"

#include <QJsonArray>

#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QScopeGuard>

#include "core/interactor/repositories/settings_contract.h"
#include "core/models/reply_merge.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"
#include "core/utils/task_failure.h"
#include "core/utils/zone_settings.h"

namespace velanto {

using namespace ZoneCommand;

namespace {

// The device needs this pause between two equaliser bands, as on the screens.
constexpr std::chrono::milliseconds kBandPause{100};

// One device's request/response channel for the length of a command.
class DeviceChannel : public QObject, public SocketMixin {
public:
    // QObject is the first base, so it is fully constructed by the time `this` is handed to
    // SocketMixin.
    DeviceChannel(quint16 port, SocketMixinTimeouts timeouts, std::shared_ptr<ExchangeQueues> queues)
        : SocketMixin(this, port, timeouts, std::move(queues))
    {
    }
    // Disposed here, in the derived destructor, while both bases still exist.
    ~DeviceChannel() override { mixinDispose(); }
};

// A step the device did not carry out; the message names device and zone.
struct StepFailed {
    QString message;
};

QString deviceText(const DeviceModel &device)
{
    return QStringLiteral("device \"%1\" (%2)").arg(device.name(), device.ip());
}

// A reply containing "Unknown command!" is a refusal in that exact case, while "error" counts in
// any case. A reply that mentions "zone_mode_error" is exempt from the second test only: "ERROR 5"
// is refused and "zone_mode_error: 0" passes.
bool isRefusal(const QString &reply)
{
    return reply.contains(QLatin1String("Unknown command!"))
           || (reply.contains(QLatin1String("error"), Qt::CaseInsensitive)
               && !reply.contains(QLatin1String("zone_mode_error")));
}

struct Step {
    QString line;
    QString what; // "volume 35", for the messages
    // True for equaliser band lines; changeZone then sleeps for kBandPause once the line has been
    // answered.
    bool pauseAfter = false;
};

// Turns the wanted change into device lines, in the order ZoneSettings::lines gives them. The
// switch dereferences the optional that belongs to the line's field, so it relies on lines being
// returned only for settings that were set in `wanted`.
QList<Step> stepsFor(const Change &change, const Target &target, const ProjectModel &project)
{
    ZoneSettings::Change wanted{change.power, change.channel, change.volume, change.balance, {}};
    if (change.preset)
        wanted.bands = change.preset->frequencies();
    QList<Step> steps;
    for (const ZoneSettings::Line &line : ZoneSettings::lines(project, target.device, target.zone, wanted)) {
        switch (line.field) {
        case ZoneDataType::power:
            steps.append({line.line, *change.power ? QStringLiteral("power on") : QStringLiteral("power off")});
            break;
        case ZoneDataType::channel:
            steps.append({line.line, QStringLiteral("input %1").arg(change.channel->name())});
            break;
        case ZoneDataType::volume:
            steps.append({line.line, QStringLiteral("volume %1").arg(*change.volume)});
            break;
        case ZoneDataType::balance:
            steps.append({line.line, QStringLiteral("balance %1").arg(*change.balance)});
            break;
        case ZoneDataType::equalizer:
            // Each band is followed by the device's pause, the lock lines are not.
            steps.append({line.line, QStringLiteral("preset %1").arg(change.preset->name()), !line.lock});
            break;
        }
    }
    return steps;
}

// The device's answer to `line`, or StepFailed when it refused or stayed silent.
QCoro::Task<QString> exchange(DeviceChannel *channel, QString line, QString who)
{
    QString reply;
    try {
        reply = co_await channel->socketSender(line);
    } catch (...) {
        // The real cause goes to the log only. The caller gets one short message, whether the
        // exchange timed out, lost its connection or failed in some other way.
        qCWarning(lcApp).noquote() << "Command line:" << loggedText(line) << "--"
                                   << loggedFailure(std::current_exception());
        throw StepFailed{QStringLiteral("%1 did not answer").arg(who)};
    }
    if (isRefusal(reply))
        throw StepFailed{QStringLiteral("%1 refused it: %2").arg(who, loggedText(reply.trimmed(), 120))};
    co_return reply;
}

// Finds the same zone again in a newer copy of the project. Device serial number and zone id must
// both match; the result is empty when the zone is no longer there, and changeZone then falls back
// to the target it started with.
std::optional<Target> targetIn(const ProjectModel &project, const Target &target)
{
    for (const Target &candidate : zonesOf(project))
        if (candidate.device.serialNumber() == target.device.serialNumber() && candidate.zone.id() == target.zone.id())
            return candidate;
    return std::nullopt;
}

// `online`: whether the zone's device answered just now, when it was asked.
QJsonObject zoneJson(const Target &target, std::optional<bool> online = std::nullopt)
{
    const ZoneModel &zone = target.zone;
    QJsonObject object{
        {QStringLiteral("device"), target.device.name()},
        {QStringLiteral("deviceMac"), target.device.macAddress()},
        {QStringLiteral("id"), zone.id()},
        {QStringLiteral("name"), zone.name()},
        {QStringLiteral("power"), zone.active()},
        {QStringLiteral("volume"), zone.volume()},
        {QStringLiteral("input"), zone.channel().name()},
        {QStringLiteral("inputId"), zone.channel().id()},
        // A mono half has no balance.
        {QStringLiteral("balance"), zone.side() == MonoSide::undefined ? QJsonValue(zone.balance()) : QJsonValue()},
        {QStringLiteral("preset"), zone.equalizer().name()},
    };
    // The key is left out altogether when the device was not asked, so a listing from the store
    // makes no statement about reachability.
    if (online)
        object.insert(QStringLiteral("online"), *online);
    return object;
}

QString jsonText(const QJsonValue &value)
{
    // A value that is not an array is written as an object, and toObject() yields an empty one for
    // other types, so callers should pass arrays or objects.
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact)) + u'\n';
}

// `offline`: serial numbers of the devices that were asked and did not
// answer; null when none was asked (the table then has no STATE column).
QString zonesTable(const QList<Target> &targets, const QSet<QString> *offline = nullptr)
{
    QList<QStringList> rows{{QStringLiteral("DEVICE"), QStringLiteral("ID"), QStringLiteral("NAME"),
                             QStringLiteral("POWER"), QStringLiteral("VOLUME"), QStringLiteral("INPUT")}};
    if (offline)
        rows.first().append(QStringLiteral("STATE"));
    for (const Target &target : targets) {
        rows.append({target.device.name(), target.zone.id(), target.zone.name(),
                     target.zone.active() ? QStringLiteral("on") : QStringLiteral("off"),
                     QString::number(target.zone.volume()), target.zone.channel().name()});
        if (offline)
            rows.last().append(offline->contains(target.device.serialNumber()) ? QStringLiteral("offline")
                                                                                : QStringLiteral("online"));
    }
    // The header row takes part in the widths, so a column is never narrower than its title. Rows
    // and header must have the same number of cells, which is why STATE is appended to both under
    // the same condition.
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row.at(i).size());
    QString text;
    for (const QStringList &row : rows) {
        QString line;
        // Cells are padded to the column width plus two blanks: in a column whose longest cell has
        // 7 characters, the next one starts after 9. The last cell stays unpadded, so lines carry
        // no trailing blanks.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row.at(i).leftJustified(widths[i] + 2) : row.at(i);
        text += line + u'\n';
    }
    return text;
}

QString zoneLine(const Target &target)
{
    const ZoneModel &zone = target.zone;
    const QString power = zone.active() ? QStringLiteral("on") : QStringLiteral("off");
    QString line = QStringLiteral("%1 (%2): power %3, volume %4, input %5")
                       .arg(zone.name(), qualifiedName(target), power)
                       .arg(zone.volume())
                       .arg(zone.channel().name());
    // The same rule as in zoneJson: a mono half has no balance, so the part is omitted here, where
    // the JSON has null.
    if (zone.side() == MonoSide::undefined)
        line += QStringLiteral(", balance %1").arg(zone.balance());
    return line + QStringLiteral(", preset %1\n").arg(zone.equalizer().name());
}

} // namespace

// Without queues from the caller the runner makes its own, so m_queues is set in either case.
// Every channel it opens receives this same object.
ZoneCommandRunner::ZoneCommandRunner(SettingsContract *settings, std::shared_ptr<ExchangeQueues> queues, quint16 port,
                                     SocketMixinTimeouts timeouts, QObject *parent)
    : QObject(parent), m_settings(settings), m_queues(queues ? std::move(queues) : std::make_shared<ExchangeQueues>()),
      m_port(port), m_timeouts(timeouts)
{
}

ZoneCommandRunner::Answer ZoneCommandRunner::failed(const Failure &failure)
{
    return {failure.status, {}, QStringLiteral("velanto: %1\n").arg(failure.message)};
}

QCoro::Task<ZoneCommandRunner::Answer> ZoneCommandRunner::perform(QStringList arguments)
{
    auto parsed = parse(arguments);
    if (const auto *failure = std::get_if<Failure>(&parsed))
        co_return failed(*failure);
    co_return co_await perform(std::get<Request>(std::move(parsed)));
}

QCoro::Task<ZoneCommandRunner::Answer> ZoneCommandRunner::perform(Request request)
{
    QList<ProjectModel> projects;
    QString lastProjectId;
    try {
        projects = m_settings->projects();
        lastProjectId = m_settings->lastProjectId();
    } catch (...) {
        // Nothing has been sent yet at this point, so the command ends without any device having
        // changed.
        co_return failed({StoreProblem, QStringLiteral("the store cannot be read: %1")
                                            .arg(failureText(std::current_exception()))});
    }
    auto chosen = chooseProject(projects, lastProjectId, request.project);
    if (const auto *failure = std::get_if<Failure>(&chosen))
        co_return failed(*failure);
    const ProjectModel project = std::get<ProjectModel>(chosen);
    switch (request.kind) {
    case Request::Kind::Zones:
        if (request.stored)
            co_return list(request, project);
        co_return co_await askedList(request, project);
    case Request::Kind::Zone:
        co_return co_await changeZone(request, project);
    case Request::Kind::AllOff:
        co_return co_await allOff(request, project);
    case Request::Kind::Scene:
        co_return co_await recallScene(request, project);
    }
    // Each case above returns, so this is reached only by a kind that the switch does not list.
    co_return failed({UsageError, QStringLiteral("unknown command")});
}

ZoneCommandRunner::Answer ZoneCommandRunner::list(const Request &request, const ProjectModel &project) const
{
    const QList<Target> targets = zonesOf(project);
    if (!request.json)
        return {Done, zonesTable(targets), {}};
    QJsonArray zones;
    for (const Target &target : targets)
        zones.append(zoneJson(target));
    return {Done, jsonText(zones), {}};
}

// Asks one device for power, inputs and volumes over a single channel. Failures of the connection,
// an exchange or the parsing are caught here and end up as `answered` being false, so askedList
// can await several reads without one device's failure cutting off the others.
QCoro::Task<ZoneCommandRunner::DeviceRead> ZoneCommandRunner::readDevice(DeviceModel device)
{
    // A state check wants an answer soon: a device that does not answer
    // within about three seconds is shown offline.
    const SocketMixinTimeouts quick{.connect = kListConnectTimeout, .read = kListReadTimeout,
                                    .longReplyPause = m_timeouts.longReplyPause};
    DeviceRead read;
    auto channel = std::make_unique<DeviceChannel>(m_port, quick, m_queues);
    const QString who = deviceText(device);
    try {
        co_await channel->initSocket(device.ip());
        for (const QString &line : {QzCmdBuilder::getPowerAll(device.macAddress()),
                                    QzCmdBuilder::getChannelAll(device.macAddress()),
                                    QzCmdBuilder::getVolumeAll(device.macAddress())}) {
            const QString reply = co_await exchange(channel.get(), line, who);
            read.confirmed += QzCmdBuilder::parseResponse(reply);
        }
        // Set only after all three queries were answered and parsed: a device that falls silent
        // after the first counts as offline.
        read.answered = true;
    } catch (...) {
        qCWarning(lcApp).noquote() << "Command line:" << loggedText(who) << "--"
                                   << loggedFailure(std::current_exception());
    }
    co_return read;
}

QCoro::Task<ZoneCommandRunner::Answer> ZoneCommandRunner::askedList(Request request, ProjectModel project)
{
    QPointer<ZoneCommandRunner> self(this);
    // Every device asked at once: the wait is the slowest device's, not the sum.
    std::vector<QCoro::Task<DeviceRead>> reads;
    // A QCoro task starts running when it is called, so this loop already sets the reads going;
    // the awaits below only collect results.
    for (const DeviceModel &device : project.devices())
        reads.push_back(readDevice(device));
    AllZonesParsedResponse confirmed;
    QSet<QString> offline;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const DeviceRead read = co_await std::move(reads[i]);
        confirmed += read.confirmed;
        // Reads were pushed in the order of project.devices(), so the index identifies the device:
        // reads[2] belongs to devices().at(2). Changing the order of either loop would mark the
        // wrong device offline.
        if (!read.answered)
            offline.insert(project.devices().at(qsizetype(i)).serialNumber());
    }
    // store() uses the settings pointer held by the runner, so it must not be called once the
    // runner is gone.
    if (!self)
        co_return Answer{StoreProblem, {}, QStringLiteral("velanto: the program ended during the command\n")};
    Answer answer;
    const ProjectModel current = co_await store(project, confirmed, &answer);
    for (const DeviceModel &device : current.devices())
        if (offline.contains(device.serialNumber())) {
            // store() may already have set StoreProblem, which is kept; DeviceFailed only replaces
            // Done. The listing is still printed in both cases, unlike the output of a change.
            answer.status = answer.status == Done ? DeviceFailed : answer.status;
            answer.err += QStringLiteral("velanto: %1 did not answer; its zones are shown as last stored\n")
                              .arg(deviceText(device));
        }
    const QList<Target> targets = zonesOf(current);
    if (!request.json) {
        answer.out = zonesTable(targets, &offline);
        co_return answer;
    }
    QJsonArray zones;
    for (const Target &target : targets)
        zones.append(zoneJson(target, !offline.contains(target.device.serialNumber())));
    answer.out = jsonText(zones);
    co_return answer;
}

QCoro::Task<ZoneCommandRunner::Answer> ZoneCommandRunner::changeZone(Request request, ProjectModel project)
{
    // Zone and values are checked before the turn is taken, so a mistyped command neither waits
    // for the device nor contacts it.
    auto found = findZone(project, request.zone);
    if (const auto *failure = std::get_if<Failure>(&found))
        co_return failed(*failure);
    const Target target = std::get<Target>(found);
    auto checked = changeFor(request, target);
    if (const auto *failure = std::get_if<Failure>(&checked))
        co_return failed(*failure);
    Change change = std::get<Change>(checked);

    QPointer<ZoneCommandRunner> self(this);
    // Lower case makes one key of the same address written in different letter cases; otherwise
    // two changes of one device could run side by side.
    const QString mac = target.device.macAddress().toLower();
    co_await waitTurn(mac);
    if (!self)
        co_return Answer{StoreProblem, {}, QStringLiteral("velanto: the program ended during the command\n")};
    // Gives the turn back on each way out below, early returns and exceptions included; without it
    // later changes of this device would wait for good. The turn lasts until after store(), so the
    // next change starts once this one's result has been saved. The QPointer is captured because
    // the guard may run after the runner is gone.
    const auto turn = qScopeGuard([self, mac] {
        if (self)
            self->endTurn(mac);
    });
    const QString who = QStringLiteral("%1, zone \"%2\" (%3)")
                            .arg(deviceText(target.device), target.zone.name(), qualifiedName(target));
    Answer answer;
    AllZonesParsedResponse confirmed;
    auto channel = std::make_unique<DeviceChannel>(m_port, m_timeouts, m_queues);
    try {
        // The inner try turns a failed connection into StepFailed, so that the outer handlers can
        // tell an unreachable device from one whose reply could not be parsed.
        try {
            co_await channel->initSocket(target.device.ip());
        } catch (...) {
            qCWarning(lcApp).noquote() << "Command line:" << loggedFailure(std::current_exception());
            throw StepFailed{QStringLiteral("%1 is offline: it cannot be reached").arg(who)};
        }
        if (request.volumeRelative && request.volume) {
            // From the device's own value now, not the one stored when the
            // command was typed: another change may have gone first.
            const QString reply = co_await exchange(channel.get(), QzCmdBuilder::getVolumeAll(target.device.macAddress()),
                                                    who + QStringLiteral(" volume,"));
            // Only the base is taken from this read, never stored: by the time
            // the command ends, the running program may have stored newer
            // news of these zones (the setting's own answer among them, when
            // it reached the program and not this channel).
            const AllZonesParsedResponse volumes = QzCmdBuilder::parseResponse(reply);
            // The stored volume is the fallback when the reply has no line for this zone, or one
            // that is not a number from 0 to 100.
            int base = target.zone.volume();
            for (const ParsedResponse &line : volumes) {
                bool ok = false;
                const int value = line.data.toInt(&ok);
                if (line.zoneId == target.zone.id() && ok && value >= 0 && value <= 100)
                    base = value;
            }
            // The request holds a signed difference here, and the device is sent the absolute
            // result. With 30 stored but 40 on the device, "+5" sends 45; at 97 it gives 102,
            // which is cut to 100. This must happen before stepsFor, which reads change.volume.
            change.volume = std::clamp(base + *request.volume, 0, 100);
        }
        // Each step waits for the answer to the one before. The first failure leaves the loop, so
        // later steps are not sent, while the replies gathered so far stay in `confirmed`.
        for (const Step &step : stepsFor(change, target, project)) {
            const QString reply = co_await exchange(channel.get(), step.line, who + u' ' + step.what + u',');
            confirmed += QzCmdBuilder::parseResponse(reply);
            if (step.pauseAfter)
                co_await QCoro::sleepFor(kBandPause);
        }
    } catch (const StepFailed &failure) {
        answer = {DeviceFailed, {}, QStringLiteral("velanto: %1\n").arg(failure.message)};
    } catch (...) {
        // The device's own text: written out, so that it cannot drive the terminal.
        answer = {DeviceFailed, {}, QStringLiteral("velanto: %1 sent what cannot be read: %2\n")
                                        .arg(who, loggedFailure(std::current_exception()))};
    }
    // The channel is closed before the store is written, so the connection is not held open during
    // the save.
    channel.reset();
    if (!self)
        co_return Answer{StoreProblem, {}, QStringLiteral("velanto: the program ended during the command\n")};
    // Runs after a failure too: if the first of two steps was confirmed and the second refused,
    // the first has taken effect on the device and belongs in the store. `answer` keeps the
    // failure.
    const ProjectModel current = co_await store(project, confirmed, &answer);
    if (answer.status == Done) {
        const Target after = targetIn(current, target).value_or(target);
        answer.out = request.json ? jsonText(zoneJson(after)) : zoneLine(after);
    }
    co_return answer;
}

QCoro::Task<void> ZoneCommandRunner::waitTurn(QString mac)
{
    QPointer<ZoneCommandRunner> self(this);
    // A loop and not a single wait, because turnEnded does not say which device is free and
    // reaches all waiters. Each looks again; the first to find the address free takes it and the
    // others go on waiting. There is no suspension between the last check and the insert, so two
    // waiters cannot both get the turn.
    while (self && self->m_turns.contains(mac))
        co_await qCoro(self.data(), &ZoneCommandRunner::turnEnded);
    // When the runner is gone no turn is taken, so the caller has to check its own QPointer after
    // the wait.
    if (self)
        self->m_turns.insert(mac);
}

void ZoneCommandRunner::endTurn(const QString &mac)
{
    // Removed before the signal: a waiter resumed during the emit checks m_turns at once and would
    // otherwise go back to waiting.
    m_turns.remove(mac);
    emit turnEnded();
}

QCoro::Task<ZoneCommandRunner::Answer> ZoneCommandRunner::allOff(Request request, ProjectModel project)
{
    QPointer<ZoneCommandRunner> self(this);
    Answer answer;
    AllZonesParsedResponse confirmed;
    // A timer at midnight wants every device it can reach switched off, even
    // when one of them is out.
    for (const DeviceModel &device : project.devices()) {
        auto channel = std::make_unique<DeviceChannel>(m_port, m_timeouts, m_queues);
        const QString who = QStringLiteral("%1, every zone").arg(deviceText(device));
        try {
            try {
                co_await channel->initSocket(device.ip());
            } catch (...) {
                qCWarning(lcApp).noquote() << "Command line:" << loggedFailure(std::current_exception());
                throw StepFailed{QStringLiteral("%1 is offline: it cannot be reached").arg(who)};
            }
            // One line switches off the whole device, so there is a single exchange per device
            // however many zones it has.
            const QString reply = co_await exchange(channel.get(), QzCmdBuilder::setPowerAll(device.macAddress()),
                                                    who + QStringLiteral(" off,"));
            confirmed += QzCmdBuilder::parseResponse(reply);
        } catch (const StepFailed &failure) {
            answer.status = DeviceFailed;
            answer.err += QStringLiteral("velanto: %1\n").arg(failure.message);
        } catch (...) {
            answer.status = DeviceFailed;
            answer.err += QStringLiteral("velanto: %1 sent what cannot be read: %2\n")
                              .arg(who, loggedFailure(std::current_exception()));
        }
        channel.reset();
        if (!self)
            co_return Answer{StoreProblem, {}, QStringLiteral("velanto: the program ended during the command\n")};
    }
    // Saved once, after the last device. If one of three devices is out, the other two are still
    // stored with what they confirmed, while the status stays DeviceFailed and nothing goes to
    // standard output.
    const ProjectModel current = co_await store(project, confirmed, &answer);
    if (answer.status == Done) {
        if (request.json) {
            QJsonArray zones;
            for (const Target &target : zonesOf(current))
                zones.append(zoneJson(target));
            answer.out = jsonText(zones);
        } else {
            answer.out = QStringLiteral("every zone of \"%1\" is off\n").arg(current.name());
        }
    }
    co_return answer;
}

QCoro::Task<ZoneCommandRunner::Answer> ZoneCommandRunner::recallScene(Request request, ProjectModel project)
{
    QList<SceneModel> scenes;
    try {
        scenes = m_settings->scenes(project.id());
    } catch (...) {
        co_return failed({StoreProblem, QStringLiteral("the store cannot be read: %1")
                                            .arg(failureText(std::current_exception()))});
    }
    const qsizetype at = SceneExt::indexOf(scenes, request.scene);
    // An unknown scene ends the command before any device is contacted, and the message lists the
    // saved names to choose from.
    if (at < 0) {
        QStringList names;
        for (const SceneModel &scene : scenes)
            names << u'"' + scene.name + u'"';
        co_return failed({UsageError, QStringLiteral("no scene \"%1\" in \"%2\"; saved: %3")
                                          .arg(request.scene, project.name(),
                                               names.isEmpty() ? QStringLiteral("none") : names.join(u", "))});
    }
    const SceneModel scene = scenes.at(at);
    const SceneExt::RecallPlan plan = SceneExt::planRecall(project, scene);

    QPointer<ZoneCommandRunner> self(this);
    Answer answer;
    AllZonesParsedResponse confirmed;
    for (const SceneExt::RecallBurst &burst : plan.bursts) {
        DeviceModel device;
        // A burst carries only the device's serial number; the address to connect to and the name
        // for the messages come from the project.
        for (const DeviceModel &candidate : project.devices())
            if (candidate.serialNumber() == burst.deviceSerial)
                device = candidate;
        auto channel = std::make_unique<DeviceChannel>(m_port, m_timeouts, m_queues);
        try {
            co_await channel->initSocket(device.ip());
        } catch (...) {
            qCWarning(lcApp).noquote() << "Command line:" << loggedFailure(std::current_exception());
            answer.status = DeviceFailed;
            answer.err += QStringLiteral("velanto: %1 is offline: it cannot be reached\n").arg(deviceText(device));
            // The rest of this device's burst is dropped, but the bursts of the other devices are
            // still sent.
            continue;
        }
        for (const SceneExt::RecallLine &line : burst.lines) {
            // Here the pause comes before the line that is marked, whereas Step::pauseAfter puts
            // it after.
            if (line.paced)
                co_await QCoro::sleepFor(kBandPause);
            // Only leaves the line loop; the channel is closed below before the command returns.
            if (!self)
                break;
            const QString who = QStringLiteral("%1, zone \"%2\" %3,").arg(deviceText(device), line.zoneName, line.what);
            try {
                confirmed += QzCmdBuilder::parseResponse(co_await exchange(channel.get(), line.line, who));
            } catch (const StepFailed &failure) {
                // The lock lines are not the scene's values: only what they
                // were sent for counts.
                if (!line.awaited)
                    continue;
                answer.status = DeviceFailed;
                answer.err += QStringLiteral("velanto: %1\n").arg(failure.message);
            }
        }
        channel.reset();
        if (!self)
            co_return Answer{StoreProblem, {}, QStringLiteral("velanto: the program ended during the command\n")};
    }
    // Skipped zones and settings are reported but leave the status alone, so a recall that skips
    // some of the scene can still end as Done.
    for (const QString &zone : plan.skippedZones)
        answer.err += QStringLiteral("velanto: zone \"%1\" of the scene no longer exists; skipped\n").arg(zone);
    for (const QString &setting : plan.skippedSettings)
        answer.err += QStringLiteral("velanto: %1 no longer exists on its device; skipped\n").arg(setting);
    co_await store(project, confirmed, &answer);
    // Counts the planned lines, lock lines included: bursts of 4 and 3 lines give 7. The number is
    // printed only when the status is Done, and then no burst was dropped for an unreachable
    // device.
    int lines = 0;
    for (const SceneExt::RecallBurst &burst : plan.bursts)
        lines += int(burst.lines.size());
    if (answer.status == Done)
        answer.out = QStringLiteral("scene \"%1\" recalled: %2 line(s) sent\n").arg(scene.name).arg(lines);
    co_return answer;
}

// Merges the confirmed replies into the project and saves it if that changed anything. `answer`
// points into the awaiting caller's frame and must stay valid until this task ends; the other
// arguments are copies, because the save suspends.
QCoro::Task<ProjectModel> ZoneCommandRunner::store(ProjectModel project, AllZonesParsedResponse confirmed,
                                                  Answer *answer)
{
    // Applied to the project as it is stored now: in the running program the
    // home page may have stored other news from the devices meanwhile.
    ProjectModel now = project;
    try {
        // If no stored project has this id any more, the copy passed in is used.
        for (const ProjectModel &stored : m_settings->projects())
            if (stored.id() == project.id())
                now = stored;
        const ReplyMerge merged = mergeReplies(now, confirmed, equalizerPresets());
        // Nothing confirmed, nothing to keep: the store stays as it was.
        if (merged.project == now)
            co_return now;
        // Assigned before the save, so the caller gets the confirmed values even when writing
        // fails.
        now = merged.project;
        co_await m_settings->saveProject(now);
    } catch (...) {
        // Replaces a DeviceFailed set earlier, so the store problem decides the status; the text
        // is appended, and earlier device messages remain.
        answer->status = StoreProblem;
        answer->err += QStringLiteral("velanto: the devices confirmed, but the store cannot be written: %1\n")
                           .arg(failureText(std::current_exception()));
    }
    co_return now;
}

} // namespace velanto
