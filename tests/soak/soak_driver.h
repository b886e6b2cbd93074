#pragma once

// A seeded, model-based fault soak: random user operations through the home
// and configuration controllers, changes made by a second controller and
// faults injected into simulated devices, in bursts. After each burst the
// faults are lifted, everything is let to settle, and every zone and input is
// compared: what the controller holds, what the settings store holds and what
// the device holds must agree (after an operation that reported its error,
// the store and the device must still agree).
//
// The operations of a run depend only on the seed; their targets (which zone,
// which group) are picked when they run, from what the controllers show then.
// A divergence is reported with the seed and the shortest list of operations
// found, by replaying parts of the list on a fresh set of devices and store.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace velanto::soak {

enum class OpKind {
    // Which page is in front: the home page (its connections open and
    // refreshed), or the configuration page of one device.
    OpenHome,
    OpenConfig,
    // Home page.
    Power,
    Input,
    Volume,
    Balance,
    Band,
    Preset,
    AllOff,
    // While the home page shows: a command line handed to the program
    // (velanto zone …), and a scene saved or recalled.
    Command,
    Scene,
    // Configuration page.
    BaseVolume,
    GroupAdd,
    GroupRemove,
    MaxVolume,
    ZoneMode,
    ZoneName,
    ZoneVisible,
    GroupName,
    // Another controller changes a zone on the device.
    Push,
    // Faults of the device.
    Latency,
    NoReply,
    Refuse,
    Drop,
    Announcing,
    // End of a burst: faults lifted, settle, compare.
    Check,
};

// One operation. `target`, `value` and `extra` are chosen by the seed; what
// they pick is resolved when the operation runs (an index into the list the
// controller shows then, modulo its length).
struct Op {
    OpKind kind = OpKind::Check;
    int device = 0;
    int target = 0;
    int value = 0;
    int extra = 0;
    int pauseMs = 0; // the user's pause after the operation

    bool isFault() const;
    // One line; parse reads it back (a printed list can be replayed).
    QString describe() const;
    static std::optional<Op> parse(const QString &text);
};

struct Divergence {
    QString key;    // device, zone or input, attribute: the same key is the same fault
    QString detail; // the values that disagree
};

struct Finding {
    int episode = 0;
    QList<Op> operations;    // the episode up to the check that failed
    QList<Divergence> divergences;
    QList<Op> shortest;      // the shortest list found that still shows divergences.first()
    int replays = 0;
    QString describe(quint64 seed) const;
};

struct SoakOptions {
    quint64 seed = 1;
    int operations = 60;          // stop after this many operations …
    double minutes = 0;           // … or after this many minutes, when set
    int opsPerEpisode = 48;       // a fresh set of devices and store after this many
    int replyTimeoutMs = 400;     // the configuration channel's reply time-out
    int maxLatencyMs = 400;       // injected latency, up to the reply time-out
    int quietMs = 300;            // settled: this long without traffic or exchange
    QString addressPrefix = QStringLiteral("127.0.9."); // devices at prefix+1 and prefix+2
    int shrinkReplays = 8;        // replays spent shrinking each new kind of divergence
    bool stopAtFirstFinding = false;
    // A user who lets one slider settle before the next: at least this pause
    // after a volume, balance or band change (0: any pause). A model of the
    // user, not of the check: it lets a long run look past the divergences
    // of quick slider changes on different zones.
    int sliderPauseMs = 0;
    std::function<void(const QString &)> print; // progress and findings; none when empty
};

struct SoakReport {
    int operations = 0;
    int faults = 0;
    int checks = 0;
    int episodes = 0;
    int divergences = 0;
    QList<Finding> findings; // one per kind of divergence (key without device and zone)
};

// Runs the soak on the calling thread's event loop (a QCoreApplication must exist).
SoakReport runSoak(const SoakOptions &options);

// Runs `operations` on a fresh set of devices and store; the divergences of
// the first check that found any.
QList<Divergence> replay(const QList<Op> &operations, const SoakOptions &options);

} // namespace velanto::soak
