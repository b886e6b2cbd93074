#pragma once

#include "core/models/zone_model.h"

namespace velanto {

// The two halves of an output pair.
class MonoZones {
    Q_GADGET
    QML_VALUE_TYPE(monoZones)
    Q_PROPERTY(velanto::ZoneModel left READ left CONSTANT)
    Q_PROPERTY(velanto::ZoneModel right READ right CONSTANT)
public:
    MonoZones() = default;
    MonoZones(ZoneModel left, ZoneModel right) : m_left(std::move(left)), m_right(std::move(right)) {}

    static MonoZones builder(const ChannelModel &input, const QString &deviceSerial, const QString &suffix,
                             const QString &deviceMacAddress, const QString &name, const QString &wrapperId);
    static MonoZones empty() { return MonoZones(); }
    MonoZones copyWith(std::optional<ZoneModel> left = std::nullopt, std::optional<ZoneModel> right = std::nullopt) const;

    const ZoneModel &left() const { return m_left; }
    const ZoneModel &right() const { return m_right; }

    QString toString() const;
    bool operator==(const MonoZones &) const = default;

private:
    ZoneModel m_left;
    ZoneModel m_right;
};

// One output pair of a device, playing as one stereo zone or as two mono halves.
// Both forms are kept whatever the mode, so switching back restores the other.
class ZoneWrapperModel {
    Q_GADGET
    QML_VALUE_TYPE(zoneWrapperModel)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(velanto::ZoneMode mode READ mode CONSTANT)
    Q_PROPERTY(bool stereo READ isStereo CONSTANT)
    Q_PROPERTY(velanto::ZoneModel zone READ zone CONSTANT)
    Q_PROPERTY(velanto::MonoZones monoZones READ monoZones CONSTANT)
    Q_PROPERTY(QList<velanto::ZoneModel> zones READ zones CONSTANT)
    Q_PROPERTY(int maxVolumeLeft READ maxVolumeLeft CONSTANT)
    Q_PROPERTY(int maxVolumeRight READ maxVolumeRight CONSTANT)
public:
    ZoneWrapperModel() : m_id(QStringLiteral("ZW0")) {}
    ZoneWrapperModel(QString id, ZoneMode mode, ZoneModel zone, MonoZones monoZones)
        : m_id(std::move(id)), m_mode(mode), m_zone(std::move(zone)), m_monoZones(std::move(monoZones)) {}

    static ZoneWrapperModel builder(const ChannelModel &input, const QString &deviceSerial, int n,
                                    const QString &deviceMacAddress, const QString &name);
    static ZoneWrapperModel empty() { return ZoneWrapperModel(); }

    struct With {
        std::optional<ZoneMode> mode;
        std::optional<MonoZones> monoZones;
        std::optional<ZoneModel> zone;
    };
    // The branch follows the current mode, not a mode passed in the same call:
    // on a mono wrapper a given zone lands in the half named by its side.
    ZoneWrapperModel copyWith(const With &with) const;

    const QString &id() const { return m_id; }
    ZoneMode mode() const { return m_mode; }
    bool isStereo() const { return m_mode == ZoneMode::stereo; }
    const ZoneModel &zone() const { return m_zone; }
    const MonoZones &monoZones() const { return m_monoZones; }
    QList<ZoneModel> zones() const;
    int maxVolumeLeft() const;
    int maxVolumeRight() const;

    QString toString() const;
    bool operator==(const ZoneWrapperModel &) const = default;

private:
    QString m_id;
    ZoneMode m_mode = ZoneMode::stereo;
    ZoneModel m_zone;
    MonoZones m_monoZones;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::MonoZones)
Q_DECLARE_METATYPE(velanto::ZoneWrapperModel)
