/*
 * Turns command-line words into a checked request and resolves it against the stored projects.
 * Parsing looks at the words alone; then a project is chosen, a zone is found in it, and the
 * request becomes a change with values that fit that zone. Each of these steps returns either its
 * result or a Failure with a message for the user, which for an unknown or ambiguous name lists
 * the candidates. The functions only compute from their arguments and send or store nothing, so a
 * failure at any step leaves devices and store as they were.
 */
#include "modules/cli/zone_command.h"

#include <algorithm>

#include "core/models/zone_group_model.h"
#include "core/utils/qz_reply_parser.h"

namespace velanto::ZoneCommand {

namespace {

const QString kZones = QStringLiteral("zones");
const QString kZone = QStringLiteral("zone");
const QString kAllOff = QStringLiteral("all-off");
const QString kScene = QStringLiteral("scene");

Failure usage(const QString &message)
{
    return {UsageError, message};
}

// "Master 1", "master1" and "MASTER 1" are one device to a person typing.
QString folded(const QString &text)
{
    // Only the blank is dropped: the separators of a MAC address must be typed as they are stored.
    return text.toCaseFolded().remove(u' ');
}

// At most four digits: a stray key gives a usage error, not a huge number.
std::optional<int> integerOf(const QString &text)
{
    // The sign is not counted, so "-1234" goes on to be read while "12345" is refused here. An
    // empty text has no digits and is left to readInteger to judge.
    const qsizetype digits = text.size() - (text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0);
    return digits <= 4 ? QzCmdBuilder::readInteger(text) : std::nullopt;
}

// Gives each zone as "Kitchen" (Z3@Master 1), so that the user can copy the unambiguous form from
// the message.
QString candidatesOf(const QList<Target> &targets)
{
    QStringList names;
    for (const Target &target : targets)
        names << QStringLiteral("\"%1\" (%2)").arg(target.zone.name(), qualifiedName(target));
    return names.join(QStringLiteral(", "));
}

// Decides whether parse consumes a value for the option. A new option with a value needs an entry
// here and a branch in applyOption: without the entry parse refuses it, and without the branch its
// value is dropped with no message.
bool takesValue(const QString &option)
{
    static const QStringList withValue{QStringLiteral("--project"), QStringLiteral("--power"),
                                       QStringLiteral("--volume"),  QStringLiteral("--balance"),
                                       QStringLiteral("--input"),   QStringLiteral("--preset")};
    return withValue.contains(option);
}

// Checks one value and stores it in the request; nullopt means it was accepted. Only what can be
// judged without a zone is checked here, the rest waits for changeFor.
std::optional<Failure> applyOption(Request &request, const QString &option, const QString &value)
{
    if (option == u"--project") {
        request.project = value;
    } else if (option == u"--power") {
        if (value.compare(u"on", Qt::CaseInsensitive) == 0)
            request.power = true;
        else if (value.compare(u"off", Qt::CaseInsensitive) == 0)
            request.power = false;
        else
            return usage(QStringLiteral("--power takes on or off, not \"%1\"").arg(value));
    } else if (option == u"--volume") {
        const auto volume = integerOf(value);
        if (!volume)
            return usage(QStringLiteral("--volume takes a number 0-100, or +N / -N, not \"%1\"").arg(value));
        // The typed sign decides, not the number: "5" is a level, "+5" and "-5" are steps. A step
        // skips the range check below, because only its sum with the zone's volume matters and
        // changeFor clamps that.
        request.volumeRelative = value.startsWith(u'+') || value.startsWith(u'-');
        if (!request.volumeRelative && (*volume < 0 || *volume > 100))
            return usage(QStringLiteral("volume %1 is out of range 0-100").arg(*volume));
        request.volume = volume;
    } else if (option == u"--balance") {
        const auto balance = integerOf(value);
        // A sign is refused even when the number would fit, so "+50" is not mistaken for a step.
        // Without a sign the number cannot be negative, which is why only the upper bound is
        // checked next.
        if (!balance || value.startsWith(u'+') || value.startsWith(u'-'))
            return usage(QStringLiteral("--balance takes a number 0-100, not \"%1\"").arg(value));
        if (*balance > 100)
            return usage(QStringLiteral("balance %1 is out of range 0-100").arg(*balance));
        request.balance = balance;
    } else if (option == u"--input") {
        request.input = value;
    } else if (option == u"--preset") {
        request.preset = value;
    }
    return std::nullopt;
}

} // namespace

// Narrower than parse, which takes options in any position: a first argument such as --power or
// --stored does not count as the start of a command here.
bool startsCommand(const QString &firstArgument)
{
    return firstArgument == kZones || firstArgument == kZone || firstArgument == kAllOff || firstArgument == kScene
           || firstArgument == u"--project" || firstArgument.startsWith(u"--project=") || firstArgument == u"--json";
}

// Sorts the arguments into options and plain words in one pass, then lets the first word pick the
// command. Since options may stand before or after that word, checks that depend on the command
// wait until everything is read.
std::variant<Request, Failure> parse(const QStringList &arguments)
{
    Request request;
    QStringList words;
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments.at(i);
        QString value;
        // Only a double dash marks an option; a lone "-5" counts as a word.
        if (!option.startsWith(u"--")) {
            words << option;
            continue;
        }
        // The first equals sign splits, so "--preset=a=b" gives the value "a=b". The option is cut
        // to its bare name, which the lookups below rely on.
        if (const qsizetype equals = option.indexOf(u'='); equals > 0) {
            value = option.mid(equals + 1);
            option.truncate(equals);
            if (!takesValue(option))
                return usage(QStringLiteral("%1 takes no value").arg(option));
        } else if (takesValue(option)) {
            if (i + 1 >= arguments.size())
                return usage(QStringLiteral("%1 needs a value").arg(option));
            // The next argument is taken whatever it looks like. That lets "--volume -5" work, and
            // it also makes "--project --json" ask for a project called "--json".
            value = arguments.at(++i);
        } else if (option == u"--json") {
            request.json = true;
            continue;
        } else if (option == u"--stored") {
            request.stored = true;
            continue;
        } else {
            return usage(QStringLiteral("unknown option %1 (see velanto --help)").arg(option));
        }
        // Only options with a value get this far, so a repeated --json or --stored passes.
        // "--volume 5 --volume=6" is refused, as both forms end up under the same name.
        if (seen.contains(option))
            return usage(QStringLiteral("%1 is given twice").arg(option));
        seen << option;
        if (auto failure = applyOption(request, option, value))
            return *failure;
    }

    if (words.isEmpty())
        return usage(QStringLiteral("a command is missing: zones, zone, all-off or scene (see velanto --help)"));
    const QString command = words.takeFirst();
    if (request.stored && command != kZones)
        return usage(QStringLiteral("--stored is for zones only"));
    // These are optionals, so presence counts and not the value: "--power off" and "--volume 0"
    // are changes too.
    const bool changesZone = request.power || request.volume || request.balance || request.input || request.preset;
    if (command == kZones || command == kAllOff) {
        request.kind = command == kZones ? Request::Kind::Zones : Request::Kind::AllOff;
        if (!words.isEmpty())
            return usage(QStringLiteral("%1 takes no zone, but \"%2\" was given").arg(command, words.first()));
        if (changesZone)
            return usage(QStringLiteral("%1 changes no zone setting; use velanto zone NAME ...").arg(command));
        return request;
    }
    if (command == kScene) {
        request.kind = Request::Kind::Scene;
        if (words.size() != 1)
            return usage(QStringLiteral("scene takes one scene name (quote a name with blanks)"));
        if (changesZone || request.json)
            return usage(QStringLiteral("scene takes no setting; it sets what the scene saved"));
        request.scene = words.first();
        return request;
    }
    if (command != kZone)
        return usage(QStringLiteral("unknown command \"%1\": zones, zone, all-off or scene (see velanto --help)")
                         .arg(command));
    request.kind = Request::Kind::Zone;
    if (words.isEmpty())
        return usage(QStringLiteral("zone needs the zone's name or ID@DEVICE"));
    if (words.size() > 1)
        return usage(QStringLiteral("zone takes one zone, but \"%1\" was given as well (quote a name with blanks)")
                         .arg(words.at(1)));
    request.zone = words.first();
    if (!changesZone)
        return usage(QStringLiteral("zone needs at least one of --power, --volume, --balance, --input, --preset"));
    return request;
}

// An empty `wanted` falls back to the last shown project, and to the first one if that id is no
// longer stored. Otherwise an id must match exactly, while a name may differ in case but must be
// unique.
std::variant<ProjectModel, Failure> chooseProject(const QList<ProjectModel> &projects, const QString &lastProjectId,
                                                  const QString &wanted)
{
    if (projects.isEmpty())
        return Failure{StoreProblem, QStringLiteral("no project is stored; add one in the velanto window first")};
    if (wanted.isEmpty()) {
        for (const ProjectModel &project : projects)
            if (project.id() == lastProjectId)
                return project;
        return projects.first();
    }
    QList<ProjectModel> named;
    QStringList names;
    for (const ProjectModel &project : projects) {
        // An id settles it at once, even if an earlier project already matched by name. This is
        // how one of several projects with the same name can be reached.
        if (project.id() == wanted)
            return project;
        if (project.name().compare(wanted, Qt::CaseInsensitive) == 0)
            named << project;
        names << QStringLiteral("\"%1\" (%2)").arg(project.name(), project.id());
    }
    if (named.size() == 1)
        return named.first();
    if (named.isEmpty())
        return Failure{StoreProblem,
                       QStringLiteral("no project \"%1\"; stored: %2").arg(wanted, names.join(QStringLiteral(", ")))};
    // The last two texts are filled in by a single arg call, so a percent sign followed by a digit
    // in a project's name is not taken for a placeholder.
    return Failure{StoreProblem, QStringLiteral("%1 projects are named \"%2\"; name one by its id: %3")
                                     .arg(named.size())
                                     .arg(wanted, names.join(QStringLiteral(", ")))};
}

// Visibility is tested after grouping, on the folded entry, so it is that entry's flag which
// decides whether a group is listed.
QList<Target> zonesOf(const ProjectModel &project)
{
    QList<Target> targets;
    // Groups folded, as the home page lists them: a group is driven through
    // its first member, under the group's name.
    for (const DeviceModel &device : project.devices())
        for (const ZoneModel &zone : ZoneListExt::grouped(device.zones(), device.groups()))
            if (zone.visible())
                targets.append({device, zone});
    return targets;
}

QString qualifiedName(const Target &target)
{
    return target.zone.id() + u'@' + target.device.name();
}

// Tries the qualified form first and plain names only if that finds nothing. Exactly one match is
// a success; none or several end in a usage error that lists the choices.
std::variant<Target, Failure> findZone(const ProjectModel &project, const QString &name)
{
    const QList<Target> all = zonesOf(project);
    if (all.isEmpty())
        return Failure{StoreProblem, QStringLiteral("project \"%1\" has no zones").arg(project.name())};
    QList<Target> found;
    // "z3@master1" splits into "z3" and "master1" and finds Z3 on the device "Master 1"; the
    // device's MAC address works in place of its name. A text that begins with "@" has no id and
    // is only tried as a name.
    if (const qsizetype at = name.indexOf(u'@'); at > 0) {
        const QString id = name.left(at);
        const QString device = folded(name.mid(at + 1));
        for (const Target &target : all)
            if (target.zone.id().compare(id, Qt::CaseInsensitive) == 0
                && (folded(target.device.name()) == device || folded(target.device.macAddress()) == device))
                found << target;
    }
    // The whole text is compared here, so a zone whose own name contains "@" can still be found.
    if (found.isEmpty())
        for (const Target &target : all)
            if (target.zone.name().compare(name, Qt::CaseInsensitive) == 0)
                found << target;
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty())
        return usage(QStringLiteral("no zone \"%1\" in project \"%2\"; zones: %3")
                         .arg(name, project.name(), candidatesOf(all)));
    return usage(QStringLiteral("\"%1\" names %2 zones; name one as ID@DEVICE: %3")
                     .arg(name)
                     .arg(found.size())
                     .arg(candidatesOf(found)));
}

// Fits the request to one zone: steps become levels, and input and preset names become the models
// they stand for. The first setting that does not fit ends it, so a partial change is never
// returned.
std::variant<Change, Failure> changeFor(const Request &request, const Target &target)
{
    Change change;
    const ZoneModel &zone = target.zone;
    const QString where = QStringLiteral("zone \"%1\" (%2)").arg(zone.name(), qualifiedName(target));
    change.power = request.power;
    // A step counts from the volume held in `target`: 98 with "+5" gives 100, and 3 with "-5"
    // gives 0. A plain level was already checked in applyOption.
    if (request.volume)
        change.volume = request.volumeRelative ? std::clamp(zone.volume() + *request.volume, 0, 100) : *request.volume;
    if (request.balance) {
        // A mono half plays one side: it has nothing to balance.
        if (zone.side() != MonoSide::undefined)
            return usage(QStringLiteral("%1 is a mono half and has no balance").arg(where));
        change.balance = request.balance;
    }
    if (request.input) {
        QList<ChannelModel> matching;
        QStringList names;
        for (const ChannelModel &channel : target.device.channels()) {
            // An id outranks names: it replaces the name matches collected so far and ends the
            // search, so an input named like another's id causes no ambiguity.
            if (channel.id().compare(*request.input, Qt::CaseInsensitive) == 0) {
                matching = {channel};
                break;
            }
            if (channel.name().compare(*request.input, Qt::CaseInsensitive) == 0)
                matching << channel;
        }
        // Listed in a loop of its own because the search above may stop early, and the message
        // should show every input.
        for (const ChannelModel &channel : target.device.channels())
            names << QStringLiteral("\"%1\" (%2)").arg(channel.name(), channel.id());
        if (matching.size() != 1)
            return usage(QStringLiteral("%1 input \"%2\" for %3; inputs: %4")
                             .arg(matching.isEmpty() ? QStringLiteral("no") : QStringLiteral("more than one"),
                                  *request.input, where, names.join(QStringLiteral(", "))));
        change.channel = matching.first();
    }
    if (request.preset) {
        QStringList names;
        for (const EqualizerModel &preset : equalizerPresets()) {
            // "Custom" is whatever the bands were set to by hand: nothing to choose.
            if (preset.name() == u"Custom")
                continue;
            // The loop goes on after a match, so `names` is complete when it is needed; if two
            // presets shared a name, the later one would be used.
            if (preset.name().compare(*request.preset, Qt::CaseInsensitive) == 0)
                change.preset = preset;
            names << preset.name();
        }
        if (!change.preset)
            return usage(QStringLiteral("no preset \"%1\"; presets: %2")
                             .arg(*request.preset, names.join(QStringLiteral(", "))));
    }
    return change;
}

} // namespace velanto::ZoneCommand
