/*
 * Creates, copies and prints projects, and finds a project's master device.
 */
#include "core/models/project_model.h"

#include "core/models/record_text.h"

#include <QDateTime>

namespace velanto {

ProjectModel ProjectModel::builder(const QString &name)
{
    return ProjectModel(QStringLiteral("P%1").arg(QDateTime::currentMSecsSinceEpoch()), name, {});
}

ProjectModel ProjectModel::copyWith(const QList<DeviceModel> &devices) const
{
    // Same id and name but a new identity and no view: the copy compares unequal to this project
    // and shows exactly the devices given.
    return ProjectModel(m_id, m_name, devices);
}

QString ProjectModel::toString() const
{
    return RecordText::form("ProjectModel", m_id, m_name, devices());
}

std::optional<DeviceModel> masterOf(const ProjectModel &project)
{
    // The first master in list order wins; the copy returned shares that device's identity.
    for (const DeviceModel &device : project.devices())
        if (device.type() == DeviceType::master)
            return device;
    return std::nullopt;
}

} // namespace velanto
