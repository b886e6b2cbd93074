/*
 * Saves, edits and recalls the scenes of the home page's current project. Each edit loads the
 * whole list with scenes(), changes the copy and passes it to store(), which saves it and reloads
 * the names the screens show. A recall plans the lines, starts one sendBurst per burst and then
 * polls a shared Recall, whose awaited lines are settled by deviceText, commandUnconfirmed or a
 * failed write. Whatever still waits when time runs out counts as unanswered, and the outcome
 * becomes a report by zone. m_recall is set only while a recall runs and keeps a second one from
 * starting.
 */
#include "modules/home/controllers/scene_controller.h"

#include <QElapsedTimer>

#include <QCoro/QCoroTimer>

#include "core/extensions/string_ext.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/device/pending_replies.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/qz_reply_parser.h"
#include "core/utils/task_failure.h"
#include "modules/home/controllers/home_page_controller.h"

namespace velanto {

namespace {

// The device needs this pause between two equaliser bands, as on the screens.
constexpr std::chrono::milliseconds kBandPause{100};
// The connection's own time-out tells which lines went unanswered; this one
// only ends a recall whose report never came (the connection closed).
const std::chrono::milliseconds kAnswerWait = CommandTimeouts{}.command + std::chrono::milliseconds(1000);
// Interval at which recallScene checks its two wait conditions, so it notices the end of either
// wait up to about 20 ms late.
constexpr std::chrono::milliseconds kLook{20};

bool isDeviceError(const QString &line)
{
    return line.contains(QLatin1String("error"), Qt::CaseInsensitive)
           && !line.contains(QLatin1String("zone_mode_error"));
}

} // namespace

// Held jointly by recallScene, its bursts and their undo callbacks, so it can outlive m_recall and
// even the controller while a burst is suspended. A line leaves Waiting once and never returns to
// it, so the first verdict stands.
struct SceneController::Recall {
    enum class State { Waiting, Confirmed, Refused, Unanswered };
    struct Awaited {
        SceneExt::RecallLine line;
        OrvanaCommands word = OrvanaCommands::qzParShow;
        QString mac;
        QString deviceName;
        State state = State::Waiting;
    };
    QList<Awaited> awaited;
    int writing = 0;
    QElapsedTimer clock;
    qint64 lastAnswerMs = -1;

    bool waiting() const
    {
        return std::any_of(awaited.cbegin(), awaited.cend(),
                           [](const Awaited &a) { return a.state == State::Waiting; });
    }
    // An empty mac matches every device. Otherwise the comparison is exact, so callers pass it in
    // lower case, as awaited stores it.
    void giveUp(const QString &mac)
    {
        for (Awaited &a : awaited)
            if (a.state == State::Waiting && (mac.isEmpty() || a.mac == mac))
                a.state = State::Unanswered;
    }
};

SceneController::SceneController(HomePageController *home, SettingsContract *settings)
    : QObject(home), m_home(home), m_settings(settings)
{
    connect(home, &HomePageController::currentProjectChanged, this, [this] {
        if (m_home && m_home->currentProject().id() != m_projectId)
            reload();
    });
    reload();
}

SceneController::~SceneController() = default;

QList<SceneModel> SceneController::scenes() const
{
    if (m_projectId.isEmpty())
        return {};
    try {
        return m_settings->scenes(m_projectId);
    } catch (...) {
        // Asked while the store is closed for an exchange: none to show now.
        qCWarning(lcController).noquote() << "Cenas não lidas --> " + loggedFailure(std::current_exception());
        return {};
    }
}

void SceneController::reload()
{
    m_projectId = m_home ? m_home->currentProject().id() : QString();
    QStringList names;
    for (const SceneModel &scene : scenes())
        names.append(scene.name);
    // The signal goes out only when a name or the order changed; an update() that alters only zone
    // states leaves it silent.
    if (names == m_names)
        return;
    m_names = names;
    emit sceneNamesChanged();
}

QString SceneController::nameProblem(const QString &name, const QString &renaming) const
{
    return SceneExt::nameProblem(name, scenes(), renaming);
}

QString SceneController::zoneKey(const ZoneModel &zone) const
{
    return zone.deviceSerial() + u'/' + zone.id();
}

// Replaces the project's whole scene list, so callers pass every scene and not only the changed
// one. The write's result goes to reportWrite; true means only that there was a project to save
// to.
bool SceneController::store(const QList<SceneModel> &scenes)
{
    if (!m_home || m_projectId.isEmpty())
        return false;
    m_home->reportWrite(m_settings->saveScenes(m_projectId, scenes));
    reload();
    return true;
}

bool SceneController::save(const QString &name, const QStringList &unticked)
{
    if (!m_home || !nameProblem(name).isEmpty())
        return false;
    const QList<SceneZone> zones = SceneExt::captureZones(m_home->projectZones(), unticked);
    if (zones.isEmpty())
        return false;
    QList<SceneModel> all = scenes();
    all.append({name.trimmed(), zones});
    return store(all);
}

bool SceneController::rename(const QString &name, const QString &newName)
{
    QList<SceneModel> all = scenes();
    const qsizetype at = SceneExt::indexOf(all, name);
    if (at < 0 || !SceneExt::nameProblem(newName, all, all.at(at).name).isEmpty())
        return false;
    all[at].name = newName.trimmed();
    return store(all);
}

bool SceneController::update(const QString &name)
{
    QList<SceneModel> all = scenes();
    const qsizetype at = SceneExt::indexOf(all, name);
    if (!m_home || at < 0)
        return false;
    const QList<ZoneModel> now = m_home->projectZones();
    for (SceneZone &zone : all[at].zones)
        for (const ZoneModel &current : now)
            if (current.deviceSerial() == zone.deviceSerial && current.id() == zone.zoneId)
                zone = SceneExt::capture(current);
    return store(all);
}

bool SceneController::remove(const QString &name)
{
    QList<SceneModel> all = scenes();
    const qsizetype at = SceneExt::indexOf(all, name);
    if (at < 0)
        return false;
    all.removeAt(at);
    return store(all);
}

void SceneController::recall(const QString &name)
{
    // One recall at a time: a second would wait for the first one's answers.
    if (m_recall)
        return;
    startDetached(this, recallAndShow(name), lcController(), QStringLiteral("recallScene"));
}

QCoro::Task<void> SceneController::recallAndShow(QString name)
{
    QPointer<SceneController> self(this);
    const Report report = co_await recallScene(name);
    if (self)
        showReport(report);
}

// Settles awaited lines from the device's text. A line needs at least three comma-separated
// fields, with a known word first and the MAC second; others are skipped. Words are compared after
// asSet, so two words with the same set form match.
void SceneController::deviceText(const QString &text)
{
    if (!m_recall)
        return;
    for (const QString &raw : StringExt::splitLines(text, Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        const QStringList fields = line.split(u',');
        const auto word = OrvanaCommandsExt::fromString(fields.value(0).trimmed());
        if (fields.size() < 3 || !word)
            continue;
        const QString mac = fields.at(1).trimmed().toLower();
        const bool refused = isDeviceError(line);
        // Answers come in the order of the lines, but a device error names no
        // zone: it answers the first line of its word still waiting.
        for (Recall::Awaited &a : m_recall->awaited) {
            if (a.state != Recall::State::Waiting || a.mac != mac
                || OrvanaCommandsExt::asSet(a.word) != OrvanaCommandsExt::asSet(*word))
                continue;
            // A refusal of three fields goes to the first waiting line of its word; with four or
            // more, the third must be that line's zone id. A confirmation must satisfy
            // answersRequest and, for a line with a band, carry that band in its fourth field: a
            // reply for band 4 does not confirm a line for band 3.
            const bool answers = refused ? fields.size() < 4 || fields.at(2).trimmed() == a.line.zoneId
                                         : QzCmdBuilder::answersRequest(a.line.line, line)
                                               && (a.line.band.isEmpty() || fields.value(3).trimmed() == a.line.band);
            if (!answers)
                continue;
            a.state = refused ? Recall::State::Refused : Recall::State::Confirmed;
            m_recall->lastAnswerMs = m_recall->clock.elapsed();
            // One device line settles at most one awaited line, so two equal requests need two
            // answers.
            break;
        }
    }
}

void SceneController::commandUnconfirmed(const UnconfirmedCommand &command)
{
    // The connection gave up waiting for a word: a later read of the device
    // must not pass for the answer. (A refusal arrives as the device's line.)
    if (!m_recall || command.reason != UnconfirmedCommand::Reason::TimedOut)
        return;
    // Unlike an answer, a time-out settles every waiting line of that word on the device,
    // whichever zone it sets.
    for (Recall::Awaited &a : m_recall->awaited)
        if (a.state == Recall::State::Waiting && a.mac == command.macAddress.toLower()
            && OrvanaCommandsExt::asSet(a.word) == OrvanaCommandsExt::asSet(command.word))
            a.state = Recall::State::Unanswered;
}

// Writes the unpaced lines in one call, then each paced line after its own 100 ms pause: three
// unpaced and two paced lines make one call of three, then two calls spread over about 200 ms. The
// arguments are taken by value because they must survive the suspensions.
QCoro::Task<void> SceneController::sendBurst(SceneExt::RecallBurst burst, std::shared_ptr<Recall> recall)
{
    QPointer<SceneController> self(this);
    // Sent as the plan gives it; only the copy in undo is lowered, to match the MACs in awaited.
    const QString mac = burst.macAddress;
    // A line that cannot be written took the home page's failure path (the
    // error shown, the connection reopened); its zone waits for nothing more.
    const auto undo = [recall, mac = mac.toLower()] { recall->giveUp(mac); };
    QStringList first;
    for (const SceneExt::RecallLine &line : burst.lines)
        if (!line.paced)
            first.append(line.line);
    // An empty list also gives true, so a burst with only paced lines goes on. Lines queued behind
    // an opening connection count as written here; if they fail later, undo alone tells the
    // recall.
    bool written = m_home && m_home->m_commands.sendNow(first, mac, undo);
    for (const SceneExt::RecallLine &line : burst.lines) {
        if (!written || !line.paced)
            continue;
        co_await QCoro::sleepFor(kBandPause);
        // Leaves the loop rather than the coroutine, so the count below is still lowered for
        // recallScene.
        if (!self || !m_home)
            break;
        written = m_home->m_commands.sendNow({line.line}, mac, undo);
    }
    --recall->writing;
}

QCoro::Task<SceneController::Report> SceneController::recallScene(QString name)
{
    QPointer<SceneController> self(this);
    Report report;
    report.scene = name;
    const QList<SceneModel> all = scenes();
    const qsizetype at = SceneExt::indexOf(all, name);
    // A recall already running gives the same report as an unknown scene: found stays false.
    if (!m_home || at < 0 || m_recall)
        co_return report;
    report.found = true;
    report.scene = all.at(at).name;
    const SceneExt::RecallPlan plan = SceneExt::planRecall(m_home->currentProject(), all.at(at));
    report.skippedZones = plan.skippedZones;
    report.skippedSettings = plan.skippedSettings;

    auto recall = std::make_shared<Recall>();
    recall->clock.start();
    for (const SceneExt::RecallBurst &burst : plan.bursts) {
        report.linesSent += int(burst.lines.size());
        for (const SceneExt::RecallLine &line : burst.lines)
            if (line.awaited)
                recall->awaited.append({line,
                                        OrvanaCommandsExt::fromString(line.line).value_or(OrvanaCommands::qzParShow),
                                        burst.macAddress.toLower(), burst.deviceName});
    }
    // Set before the bursts start, because deviceText drops all text while m_recall is null.
    m_recall = recall;
    emit recallingChanged();
    // The full count is set before the first burst starts: a burst without paced lines can finish
    // inside startDetached and lower it at once.
    recall->writing = int(plan.bursts.size());
    for (const SceneExt::RecallBurst &burst : plan.bursts)
        startDetached(this, sendBurst(burst, recall), lcController(), QStringLiteral("recallBurst"));

    while (self && recall->writing > 0)
        co_await QCoro::sleepFor(kLook);
    // A second clock, started once writing is over, so the pauses between bands do not use up the
    // answer time; recall->clock keeps running from the start for lastAnswerMs.
    QElapsedTimer waited;
    waited.start();
    while (self && recall->waiting() && waited.elapsed() < kAnswerWait.count())
        co_await QCoro::sleepFor(kLook);
    recall->giveUp({});
    if (!self)
        co_return report;
    m_recall.reset();
    emit recallingChanged();

    // Zone by zone, in the order the scene sets them.
    for (const Recall::Awaited &a : recall->awaited) {
        if (a.state == Recall::State::Confirmed)
            continue;
        // Groups by zone and device name, so one zone with two refused lines and one unanswered
        // gets a single entry with both lists filled.
        auto problem = std::find_if(report.problems.begin(), report.problems.end(), [&](const ZoneProblem &p) {
            return p.zoneName == a.line.zoneName && p.deviceName == a.deviceName;
        });
        if (problem == report.problems.end())
            problem = report.problems.insert(report.problems.end(), {a.line.zoneName, a.deviceName, {}, {}});
        QStringList &list = a.state == Recall::State::Refused ? problem->refused : problem->unanswered;
        if (!list.contains(a.line.what))
            list.append(a.line.what);
    }
    report.lastAnswerMs = recall->lastAnswerMs;
    qCInfo(lcController).noquote() << QStringLiteral("[DBG] Cena [%1]: %2 linhas, última confirmação após %3 ms")
                                          .arg(escapedControls(report.scene))
                                          .arg(report.linesSent)
                                          .arg(recall->lastAnswerMs);
    co_return report;
}

// Full success is judged by the absence of lines: a found scene with one skipped zone is titled as
// applied in part.
void SceneController::showReport(const Report &report)
{
    QStringList lines;
    for (const ZoneProblem &problem : report.problems) {
        const QString zone = QStringLiteral("%1 (%2)").arg(problem.zoneName, problem.deviceName);
        if (!problem.refused.isEmpty())
            lines.append(QStringLiteral("%1: recusou %2").arg(zone, problem.refused.join(QStringLiteral(", "))));
        if (!problem.unanswered.isEmpty())
            lines.append(
                QStringLiteral("%1: sem resposta para %2").arg(zone, problem.unanswered.join(QStringLiteral(", "))));
    }
    for (const QString &zone : report.skippedZones)
        lines.append(QStringLiteral("%1: não existe mais no projeto").arg(zone));
    for (const QString &setting : report.skippedSettings)
        lines.append(QStringLiteral("%1: não existe mais no dispositivo").arg(setting));
    if (!report.found)
        m_reportTitle = QStringLiteral("Cena não encontrada");
    else if (lines.isEmpty())
        m_reportTitle = QStringLiteral("Cena \"%1\" aplicada").arg(report.scene);
    else
        m_reportTitle = QStringLiteral("Cena \"%1\" aplicada em parte").arg(report.scene);
    m_reportLines = lines;
    emit reportChanged();
}

} // namespace velanto
