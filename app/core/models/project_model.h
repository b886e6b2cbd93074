#pragma once

#include <optional>

#include "core/models/device_model.h"

#include <memory>

namespace velanto {

// The devices of one stored project as the settings store last saw them. The
// store hands every record it reads of that project the same view and keeps
// it current with its own writes, so that every holder of the project sees a
// device saved since (a project saved again after several of its devices
// keeps them all). Only the store changes a view; the records the store keeps
// never point to one, so a failed write can fall back to the value before.
struct ProjectView {
    QList<DeviceModel> devices;
};

// A user's installation: up to three devices (master, slave 1, slave 2).
// Compared by identity; look projects up by `id`.
class ProjectModel {
    Q_GADGET
    QML_VALUE_TYPE(projectModel)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QList<velanto::DeviceModel> devices READ devices CONSTANT)
public:
    ProjectModel() : m_identity(std::make_shared<const Identity>()) {} // the empty project
    ProjectModel(QString id, QString name, QList<DeviceModel> devices)
        : m_id(std::move(id)), m_name(std::move(name)), m_devices(std::move(devices)),
          m_identity(std::make_shared<const Identity>()) {}

    // "P" + milliseconds since the epoch.
    static ProjectModel builder(const QString &name);
    static ProjectModel empty() { return ProjectModel(); }
    ProjectModel copyWith(const QList<DeviceModel> &devices) const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &label() const { return m_name; }
    // A copy (cheap: the list is implicitly shared): a store write may change
    // the view while the caller still walks the list.
    QList<DeviceModel> devices() const { return m_view ? m_view->devices : m_devices; }

    QString toString() const;
    // Copies of one record share its identity; builder, copyWith and the
    // constructors make a new one.
    bool operator==(const ProjectModel &other) const { return m_identity == other.m_identity; }

private:
    friend class BoxSettings;
    struct Identity {};

    // The same record with the devices it shows now, tied to no view: what
    // the store keeps.
    ProjectModel kept() const
    {
        ProjectModel record = *this;
        record.m_devices = devices();
        record.m_view.reset();
        return record;
    }
    // The same record seen through `view`.
    ProjectModel seenThrough(std::shared_ptr<ProjectView> view) const
    {
        ProjectModel record = *this;
        record.m_view = std::move(view);
        return record;
    }

    QString m_id;
    QString m_name;
    QList<DeviceModel> m_devices;
    std::shared_ptr<const Identity> m_identity;
    std::shared_ptr<ProjectView> m_view;
};

// The project's master: the device whose inputs every device of the project
// plays. A project always has one; nothing when it does not.
std::optional<DeviceModel> masterOf(const ProjectModel &project);

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ProjectModel)
