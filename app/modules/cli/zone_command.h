#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

#include "core/models/channel_model.h"
#include "core/models/device_model.h"
#include "core/models/equalizer_model.h"
#include "core/models/project_model.h"
#include "core/models/zone_model.h"

// The program's command words: a zone switched or listed from a shortcut, a
// timer or a home-automation system, without the window.
namespace velanto::ZoneCommand {

// What a command ends with; scripts tell the cases apart by it.
enum Status : int {
    Done = 0,         // carried out and confirmed by every device
    DeviceFailed = 1, // a device refused, did not answer or could not be reached
    UsageError = 2,   // the words or a value are wrong; nothing was sent
    StoreProblem = 3, // no project, or the store cannot be read or written
};

struct Request {
    enum class Kind { Zones, Zone, AllOff, Scene };
    Kind kind = Kind::Zones;
    // Empty: the project the window shows.
    QString project;
    bool json = false;
    // zones: what the store holds, without asking the devices.
    bool stored = false;
    // The zone as the user named it.
    QString zone;
    // The scene to recall, as the user named it.
    QString scene;
    std::optional<bool> power;
    std::optional<int> volume;
    // "+5" / "-5": added to the zone's volume and kept within its range.
    bool volumeRelative = false;
    std::optional<int> balance;
    std::optional<QString> input;
    std::optional<QString> preset;
};

// A command that cannot go on, and why, in one line for the user.
struct Failure {
    Status status;
    QString message;
};

// The first argument that starts a command (the host asks before it makes
// any window).
bool startsCommand(const QString &firstArgument);
// The arguments after the program's name.
std::variant<Request, Failure> parse(const QStringList &arguments);

// A zone of the project with the device that plays it.
struct Target {
    DeviceModel device;
    ZoneModel zone;
};

// What a zone command changes, with every value checked against the zone.
struct Change {
    std::optional<bool> power;
    std::optional<ChannelModel> channel;
    std::optional<int> volume;
    std::optional<int> balance;
    std::optional<EqualizerModel> preset;
};

// The project named `wanted` (by name, case-insensitive, or id), or when
// empty the one last shown (else the first).
std::variant<ProjectModel, Failure> chooseProject(const QList<ProjectModel> &projects, const QString &lastProjectId,
                                                  const QString &wanted);
// Every zone the home screens show, device by device, in the devices' order.
QList<Target> zonesOf(const ProjectModel &project);
// "Z3@Master 1": how a zone is named unambiguously.
QString qualifiedName(const Target &target);
// By name (case-insensitive, unique in the project) or by "ID@DEVICE".
std::variant<Target, Failure> findZone(const ProjectModel &project, const QString &name);
std::variant<Change, Failure> changeFor(const Request &request, const Target &target);

} // namespace velanto::ZoneCommand
