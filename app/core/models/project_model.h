#pragma once

#include "core/models/device_model.h"

namespace velanto {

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
    ProjectModel() : m_identity(nextRecordIdentity()) {} // the empty project
    ProjectModel(QString id, QString name, QList<DeviceModel> devices)
        : m_id(std::move(id)), m_name(std::move(name)), m_devices(std::move(devices)),
          m_identity(nextRecordIdentity()) {}

    // "P" + milliseconds since the epoch.
    static ProjectModel builder(const QString &name);
    static ProjectModel empty() { return ProjectModel(); }
    ProjectModel copyWith(const QList<DeviceModel> &devices) const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &label() const { return m_name; }
    const QList<DeviceModel> &devices() const { return m_devices; }

    QString toString() const;
    bool operator==(const ProjectModel &other) const { return m_identity == other.m_identity; }

private:
    QString m_id;
    QString m_name;
    QList<DeviceModel> m_devices;
    quint64 m_identity;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ProjectModel)
