#pragma once

#include "core/models/record_identity.h"
#include "core/models/zone_group_model.h"
#include "core/models/zone_wrapper_model.h"

namespace velanto {

// One amplifier-matrix device of a project. Compared by identity: code looking
// for a device compares `serialNumber` (or `macAddress`) explicitly.
class DeviceModel {
    Q_GADGET
    QML_VALUE_TYPE(deviceModel)
    Q_PROPERTY(QString serialNumber READ serialNumber CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString ip READ ip CONSTANT)
    Q_PROPERTY(QList<velanto::ZoneWrapperModel> zoneWrappers READ zoneWrappers CONSTANT)
    Q_PROPERTY(QList<velanto::ZoneGroupModel> groups READ groups CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    // A DeviceType, compared in QML with Enums.DeviceType.master and .slave. An int
    // on purpose: Qt 6.4's compiled bindings read a value type's enumeration
    // property as an int and refuse the enumeration's own meta type (a
    // TypeError, and the binding keeps its default).
    Q_PROPERTY(int type READ typeValue CONSTANT)
    // "master" or "slave", for screens.
    Q_PROPERTY(QString typeName READ typeName CONSTANT)
    Q_PROPERTY(QString projectName READ projectName CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)
    Q_PROPERTY(QString projectId READ projectId CONSTANT)
    Q_PROPERTY(QString macAddress READ macAddress CONSTANT)
    Q_PROPERTY(QList<velanto::ChannelModel> channels READ channels CONSTANT)
    Q_PROPERTY(QList<velanto::ZoneModel> zones READ zones CONSTANT)
public:
    // Every field, in stored order.
    struct Fields {
        QString serialNumber;
        QString name;
        QString ip;
        QList<ZoneWrapperModel> zoneWrappers;
        QList<ZoneGroupModel> groups;
        QString version;
        DeviceType type = DeviceType::master;
        QString projectName;
        bool active = true;
        QString projectId;
        QString macAddress;
        QList<ChannelModel> channels;
    };

    DeviceModel() : m_identity(nextRecordIdentity()) {} // the empty device
    explicit DeviceModel(Fields fields) : f(std::move(fields)), m_identity(nextRecordIdentity()) {}

    struct BuilderArgs {
        std::optional<QList<ChannelModel>> channels;
        QString ip;
        QString macAddress;
        QString name;
        QString projectId;
        QString projectName;
        int zoneCount = 0;
        QString serialNumber;
        DeviceType type = DeviceType::master;
        QString version;
    };
    static DeviceModel builder(const BuilderArgs &args);
    static DeviceModel empty() { return DeviceModel(); }

    struct With {
        std::optional<bool> active;
        std::optional<QList<ChannelModel>> channels;
        std::optional<QList<ZoneGroupModel>> groups;
        std::optional<QString> ip;
        std::optional<QString> name;
        std::optional<QString> version;
        std::optional<QList<ZoneWrapperModel>> zoneWrappers;
    };
    DeviceModel copyWith(const With &with) const;

    // Puts each zone back into its group (first group holding its id) and its wrapper.
    DeviceModel updateZones(const QList<ZoneModel> &zones) const;

    const QString &serialNumber() const { return f.serialNumber; }
    const QString &name() const { return f.name; }
    const QString &ip() const { return f.ip; }
    const QList<ZoneWrapperModel> &zoneWrappers() const { return f.zoneWrappers; }
    const QList<ZoneGroupModel> &groups() const { return f.groups; }
    const QString &version() const { return f.version; }
    DeviceType type() const { return f.type; }
    int typeValue() const { return int(f.type); }
    QString typeName() const { return enumName(f.type); }
    const QString &projectName() const { return f.projectName; }
    bool active() const { return f.active; }
    const QString &projectId() const { return f.projectId; }
    const QString &macAddress() const { return f.macAddress; }
    const QList<ChannelModel> &channels() const { return f.channels; }
    const Fields &fields() const { return f; }

    QList<ZoneModel> zones() const;
    bool isZoneInGroup(const ZoneModel &zone) const;

    QString toString() const;
    // Shared by copies of one variable, new for every built or read record.
    quint64 identity() const { return m_identity; }
    bool operator==(const DeviceModel &other) const { return m_identity == other.m_identity; }

private:
    Fields f;
    quint64 m_identity;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::DeviceModel)
