#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "core/models/project_model.h"
#include "core/models/zone_model.h"

namespace velanto {

// What a scene sets on one zone: the zone's state when the scene was saved.
// Zones are named by device serial and zone id, as commands address them; the
// zone's name is kept only to tell the user which zone a recall skipped.
struct SceneZone {
    QString deviceSerial;
    QString zoneId;
    QString zoneName;
    bool power = false;
    QString inputId;
    int volume = 0;
    // A mono half has no balance of its own.
    std::optional<int> balance;
    QString preset;
    // The six band levels, B1 … B6.
    QList<int> levels;

    bool operator==(const SceneZone &) const = default;
};

// A named state of the zones of one project, brought back with one action.
struct SceneModel {
    QString name;
    QList<SceneZone> zones;

    bool operator==(const SceneModel &) const = default;
};

namespace SceneExt {

// Shared files come from elsewhere: whatever is read is held to these, in the
// application box too, so that one bad file cannot grow a project without end.
inline constexpr int kMaxNameLength = 40;
inline constexpr int kMaxScenesPerProject = 32;
// Three devices of at most eight output pairs, each pair split in two halves.
inline constexpr int kMaxZonesPerScene = 48;
inline constexpr int kMaxIdLength = 64;

SceneZone capture(const ZoneModel &zone);
// The visible zones of `zones` whose key (zoneKey) is not in `unticked`.
QList<SceneZone> captureZones(const QList<ZoneModel> &zones, const QStringList &unticked = {});

// Why `name` cannot name a scene among `scenes` (`renaming`: the scene being
// renamed, which may keep its name); empty when it can.
QString nameProblem(const QString &name, const QList<SceneModel> &scenes, const QString &renaming = {});
qsizetype indexOf(const QList<SceneModel> &scenes, const QString &name);

// The stored form: a map from project id to that project's list of scenes, each
// scene and zone a map of plain values. No record kinds of their own, so that a
// build that does not know scenes reads the box and the shared file unharmed.
QVariant toStoredScenes(const QList<SceneModel> &scenes);
// The scenes of a stored list that keep the bounds above; anything else
// (unknown kinds, sizes out of bounds, repeated names) is left out.
QList<SceneModel> fromStoredScenes(const QVariant &stored);
// The whole key: project id → stored scenes, in stored order.
QList<std::pair<QString, QVariant>> storedProjects(const QVariant &key);
QVariant withProjectScenes(const QVariant &key, const QString &projectId, const QList<SceneModel> &scenes);

// One line of a recall and what answers it.
struct RecallLine {
    QString line;
    QString zoneId;
    QString zoneName;
    // The equaliser band the line sets; its answer names the band too.
    QString band;
    // "volume", "entrada" …: what the user hears was refused.
    QString what;
    // The equaliser lock lines are not values of the scene: nothing waits for them.
    bool awaited = true;
    // The device needs a pause before an equaliser band after the first.
    bool paced = false;
};

struct RecallBurst {
    QString deviceSerial;
    QString deviceName;
    QString macAddress;
    QList<RecallLine> lines;
};

struct RecallPlan {
    QList<RecallBurst> bursts;
    // Scene zones that the project no longer has (device removed, zone mode
    // changed), by the name they had.
    QStringList skippedZones;
    // Settings that cannot be sent any more ("Sala: entrada"), the rest of the
    // zone goes.
    QStringList skippedSettings;
};

// Per device, only the lines that change something, in zone order: power,
// input, volume, balance, then the equaliser bands that differ.
RecallPlan planRecall(const ProjectModel &project, const SceneModel &scene);

} // namespace SceneExt

} // namespace velanto
