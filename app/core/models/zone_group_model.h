#pragma once

#include "core/models/zone_model.h"

namespace velanto {

// Zones of one device that are controlled together.
class ZoneGroupModel {
    Q_GADGET
    QML_VALUE_TYPE(zoneGroupModel)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QList<velanto::ZoneModel> zones READ zones CONSTANT)
public:
    ZoneGroupModel() = default;
    ZoneGroupModel(QString id, QString name, QList<ZoneModel> zones)
        : m_id(std::move(id)), m_name(std::move(name)), m_zones(std::move(zones)) {}

    static ZoneGroupModel builder(int n);
    ZoneGroupModel copyWith(std::optional<QString> name = std::nullopt,
                            std::optional<QList<ZoneModel>> zones = std::nullopt) const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &label() const { return m_name; }
    const QList<ZoneModel> &zones() const { return m_zones; }

    // The zone that stands for the group in a list: its first member under the
    // group's name, or the empty zone for a group without members.
    ZoneModel asZone() const;

    QString toString() const;
    bool operator==(const ZoneGroupModel &) const = default;

private:
    QString m_id;
    QString m_name;
    QList<ZoneModel> m_zones;
};

namespace ZoneListExt {
// The zones as the user sees them: ungrouped zones plus one entry per group
// carrying the live state of its first member, sorted by id.
QList<ZoneModel> grouped(const QList<ZoneModel> &zones, const QList<ZoneGroupModel> &groups);
} // namespace ZoneListExt

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ZoneGroupModel)
