#pragma once

#include "core/models/device_model.h"

#include <memory>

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
    ProjectModel() : m_devices(std::make_shared<QList<DeviceModel>>()) {} // the empty project
    ProjectModel(QString id, QString name, QList<DeviceModel> devices)
        : m_id(std::move(id)), m_name(std::move(name)),
          m_devices(std::make_shared<QList<DeviceModel>>(std::move(devices))) {}

    // "P" + milliseconds since the epoch.
    static ProjectModel builder(const QString &name);
    static ProjectModel empty() { return ProjectModel(); }
    ProjectModel copyWith(const QList<DeviceModel> &devices) const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &label() const { return m_name; }
    const QList<DeviceModel> &devices() const { return *m_devices; }

    QString toString() const;
    // The device list is the record's identity: copies of one variable share it.
    bool operator==(const ProjectModel &other) const { return m_devices == other.m_devices; }

private:
    friend class BoxSettings;
    // The settings store replaces a device in the stored project's own list, so
    // that every holder of that project sees the new device (a project saved
    // again after several of its devices keeps them all).
    void replaceDevicesInPlace(const QList<DeviceModel> &devices) const { *m_devices = devices; }

    QString m_id;
    QString m_name;
    std::shared_ptr<QList<DeviceModel>> m_devices;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ProjectModel)
