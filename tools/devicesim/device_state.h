#pragma once

#include "device_profile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace velanto::devicesim {

inline constexpr int kBandCount = 6;

// What one zone plays. Equaliser levels are kept as the device's own values
// (ten times the band level).
struct ZoneState {
    bool power = true;
    int input = 1; // 1-based input number of the device
    int volume = 50;
    int balance = 50;
    std::array<int, kBandCount> eq{};
    bool eqLock = false;
};

// One output pair: one stereo zone or two mono halves. The stereo zone and the
// halves keep separate state; only the ones of the current mode are addressable.
struct PairState {
    bool mono = false;
    ZoneState stereo;
    ZoneState left;
    ZoneState right;
    int maxLeft = 100;
    int maxRight = 100;
};

// The answer to one request line. Lines carry no terminator.
struct Outcome {
    QStringList lines;
    bool announce = false; // the device tells every other open connection too
    bool error = false;
};

// The device's state machine: turns request lines into reply lines.
// Knows nothing about sockets, faults or time.
class DeviceState {
public:
    explicit DeviceState(const DeviceProfile &profile);

    Outcome handle(const QString &line);

    const QString &macAddress() const { return m_mac; }
    QString model() const { return m_model; }
    int inputCount() const { return m_inputCount; }
    int pairCount() const { return int(m_pairs.size()); }
    bool isSlave() const { return m_slave; }
    const PairState &pair(int number) const { return m_pairs.at(number - 1); }
    // Any zone identifier (Zn, ZnL, ZnR) whatever the current mode; nullptr if none.
    const ZoneState *zone(const QString &id) const;
    // Zone identifiers of the current modes, in pair order (Z1, Z2L, Z2R, Z3 ...).
    QStringList currentZoneIds() const;
    QStringList group(int number) const { return m_groups.at(number - 1); }
    int groupCount() const { return int(m_groups.size()); }
    int baseVolume(int input) const { return m_baseVolumes.at(input - 1); }
    // The input's name on the wire (a four-input slave calls inputs 3 and 4 CH7 and CH8).
    QString channelId(int input) const;

    // The model text the device reports; "DEZOR" simulates the faulty hardware.
    void setReportedModel(const QString &model) { m_reportedModel = model; }
    QString reportedModel() const { return m_reportedModel; }

    void resetParameters();
    void resetConfiguration();

private:
    struct Request {
        QString word;
        QStringList fields; // all fields, word and MAC included
        QString target() const { return fields.value(2); }
    };
    using Handler = std::function<Outcome(DeviceState *, const Request &)>;
    static const QHash<QString, Handler> &handlers();

    ZoneState *findZone(const QString &id, bool currentOnly);
    bool resolveZones(const QString &target, QStringList *ids) const;
    int parseChannel(const QString &id) const;
    int volumeLimit(const QString &zoneId) const;
    int pairNumber(const QString &zoneId, QChar *side = nullptr) const;

    Outcome fail(const Request &request, const QString &reason) const;
    QString line(const QString &word, const QStringList &rest) const;

    // Queries answer with the set form; settings confirm with it.
    Outcome zoneQuery(const Request &r, const QString &setWord,
                      const std::function<QString(const ZoneState &)> &value);
    Outcome zoneSetting(const Request &r, int minimumValues,
                        const std::function<QString(ZoneState &, const QString &zoneId)> &apply);

    Outcome parShow(const Request &r);
    Outcome parDefault(const Request &r);
    Outcome cfgDefault(const Request &r);
    Outcome channelSet(const Request &r);
    Outcome volumeSet(const Request &r);
    Outcome balanceSet(const Request &r);
    Outcome powerSet(const Request &r);
    Outcome eqGet(const Request &r);
    Outcome eqSet(const Request &r);
    Outcome eqAllSet(const Request &r);
    Outcome eqChange(const Request &r, const QStringList &ids,
                     const std::function<QString(ZoneState &)> &apply);
    Outcome eqLockSet(const Request &r);
    Outcome expModeGet(const Request &r);
    Outcome expModeSet(const Request &r);
    Outcome zoneModeGet(const Request &r);
    Outcome zoneModeSet(const Request &r);
    Outcome groupGet(const Request &r);
    Outcome groupSet(const Request &r);
    Outcome limitGet(const Request &r);
    Outcome limitSet(const Request &r);
    Outcome firmwareGet(const Request &r);
    Outcome modelGet(const Request &r);
    Outcome baseVolumeGet(const Request &r);
    Outcome baseVolumeSet(const Request &r);

    QString m_mac;
    QString m_model;
    QString m_reportedModel;
    quint16 m_firmware;
    int m_inputCount;
    bool m_slave;
    std::vector<PairState> m_pairs;
    std::vector<QStringList> m_groups;
    std::vector<int> m_baseVolumes;
};

} // namespace velanto::devicesim
