#pragma once

#include "core/models/device_model.h"

#include <memory>

namespace velanto {

// The device list of one project record, shared on purpose by every copy of
// the record: the settings store replaces a saved device in the stored
// project's own list, so that every holder of that project sees the new
// device (a project saved again after several of its devices keeps them all).
// The list is also the record's identity.
using SharedDeviceList = std::shared_ptr<QList<DeviceModel>>;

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
    ProjectModel() : m_sharedDevices(std::make_shared<QList<DeviceModel>>()) {} // the empty project
    ProjectModel(QString id, QString name, QList<DeviceModel> devices)
        : m_id(std::move(id)), m_name(std::move(name)),
          m_sharedDevices(std::make_shared<QList<DeviceModel>>(std::move(devices))) {}

    // "P" + milliseconds since the epoch.
    static ProjectModel builder(const QString &name);
    static ProjectModel empty() { return ProjectModel(); }
    ProjectModel copyWith(const QList<DeviceModel> &devices) const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &label() const { return m_name; }
    // A copy (cheap: the list is implicitly shared): the shared list may be
    // replaced by a store write while the caller still walks it.
    QList<DeviceModel> devices() const { return *m_sharedDevices; }

    QString toString() const;
    // The shared device list is the record's identity.
    bool operator==(const ProjectModel &other) const { return m_sharedDevices == other.m_sharedDevices; }

private:
    friend class BoxSettings;
    // Every copy of this record sees `devices` from now on.
    void replaceSharedDevices(const QList<DeviceModel> &devices) const { *m_sharedDevices = devices; }

    QString m_id;
    QString m_name;
    SharedDeviceList m_sharedDevices;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ProjectModel)
