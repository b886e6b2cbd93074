/*
 * Holds the state of one output zone as a value that C++ and QML can read but that has no setters.
 * The data sits in a single Fields struct, which one constructor takes whole and fields() hands
 * back whole; the getters, and through them the Qt properties, read from it. Changes come from
 * copyWith, driven by a With struct of optionals, and give a new zone. The ZoneListExt functions
 * find zones in a list by id.
 */
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core/enums/enums.h"
#include "core/models/channel_model.h"
#include "core/models/equalizer_model.h"

namespace velanto {

// A zone: a stereo output pair (Zn) or one half of it (ZnL / ZnR).
class ZoneModel {
    // The properties are CONSTANT because a zone has no setters: QML sees a change only when the
    // holder supplies a new zone value.
    Q_GADGET
    QML_VALUE_TYPE(zoneModel)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString wrapperId READ wrapperId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)
    Q_PROPERTY(int volume READ volume CONSTANT)
    Q_PROPERTY(int balance READ balance CONSTANT)
    Q_PROPERTY(velanto::EqualizerModel equalizer READ equalizer CONSTANT)
    Q_PROPERTY(velanto::MonoSide side READ side CONSTANT)
    Q_PROPERTY(velanto::ChannelModel channel READ channel CONSTANT)
    Q_PROPERTY(QString groupId READ groupId CONSTANT)
    Q_PROPERTY(int maxVolumeLeft READ maxVolumeLeft CONSTANT)
    Q_PROPERTY(int maxVolumeRight READ maxVolumeRight CONSTANT)
    Q_PROPERTY(QString deviceSerial READ deviceSerial CONSTANT)
    Q_PROPERTY(QString deviceMacAddress READ deviceMacAddress CONSTANT)
    Q_PROPERTY(bool visible READ visible CONSTANT)
public:
    // Every field, in property order; used by the store when a zone is read back.
    struct Fields {
        QString id = QStringLiteral("Z0");
        QString wrapperId;
        QString name;
        bool active = false;
        int volume = 0;
        int balance = 0;
        EqualizerModel equalizer;
        MonoSide side = MonoSide::undefined;
        // The empty zone carries this channel too, so an unset channel cannot be recognised by its
        // absence.
        ChannelModel channel = ChannelModel(QStringLiteral("CH1"), QString(), false, 30, QString(), QString());
        QString groupId;
        int maxVolumeLeft = 100;
        int maxVolumeRight = 100;
        QString deviceSerial;
        QString deviceMacAddress;
        bool visible = false;
        bool operator==(const Fields &) const = default;
    };

    // Takes the defaults of Fields: id "Z0", inactive, volume 0, not visible.
    ZoneModel() = default; // the empty zone
    explicit ZoneModel(Fields fields) : f(std::move(fields)) {}

    static ZoneModel builder(const ChannelModel &input, const QString &deviceSerial, const QString &suffix,
                             const QString &deviceMacAddress, const QString &name, const QString &wrapperId,
                             MonoSide side = MonoSide::undefined);
    static ZoneModel empty() { return ZoneModel(); }

    // Fields to replace in copyWith; those left as nullopt keep their value. Members are in
    // alphabetical order and designated initialisers must follow it: .groupId before .name.
    struct With {
        std::optional<bool> active;
        std::optional<int> balance;
        std::optional<ChannelModel> channel;
        std::optional<EqualizerModel> equalizer;
        std::optional<QString> groupId;
        std::optional<int> maxVolumeLeft;
        std::optional<int> maxVolumeRight;
        std::optional<QString> name;
        std::optional<bool> visible;
        std::optional<int> volume;
    };
    ZoneModel copyWith(const With &with) const;

    const QString &id() const { return f.id; }
    const QString &wrapperId() const { return f.wrapperId; }
    const QString &name() const { return f.name; }
    const QString &label() const { return f.name; }
    bool active() const { return f.active; }
    int volume() const { return f.volume; }
    int balance() const { return f.balance; }
    const EqualizerModel &equalizer() const { return f.equalizer; }
    MonoSide side() const { return f.side; }
    const ChannelModel &channel() const { return f.channel; }
    const QString &groupId() const { return f.groupId; }
    int maxVolumeLeft() const { return f.maxVolumeLeft; }
    int maxVolumeRight() const { return f.maxVolumeRight; }
    const QString &deviceSerial() const { return f.deviceSerial; }
    const QString &deviceMacAddress() const { return f.deviceMacAddress; }
    bool visible() const { return f.visible; }
    // Exposes the whole record at once, the counterpart of the constructor taking Fields; the
    // reference is valid only as long as this zone.
    const Fields &fields() const { return f; }

    QString toString() const;
    // Compares every field, so a volume change alone makes two zones unequal; containsZone is the
    // test for the same id.
    bool operator==(const ZoneModel &) const = default;

private:
    Fields f;
};

// Operations on a list of zones.
namespace ZoneListExt {
// By id, not by value.
bool containsZone(const QList<ZoneModel> &zones, const ZoneModel &zone);
// Returns a copy of the first match, or nullopt; altering the copy leaves the list as it was.
std::optional<ZoneModel> getZoneById(const QList<ZoneModel> &zones, const QString &id);
} // namespace ZoneListExt

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ZoneModel)
