#pragma once

#include "core/box/box.h"
#include "core/interactor/repositories/settings_contract.h"

namespace velanto {

// The settings store over the open application box.
class BoxSettings final : public SettingsContract {
public:
    static inline const QString kProjects = QStringLiteral("projects");
    static inline const QString kLastProjectId = QStringLiteral("lastProjectId");
    static inline const QString kExpandedViewMode = QStringLiteral("expandedViewMode");

    explicit BoxSettings(BoxPtr box) : m_box(std::move(box)) {}

    QList<ProjectModel> projects() const override;
    QList<DeviceModel> devices() const override;
    QString lastProjectId() const override;
    QCoro::Task<void> setLastProjectId(const QString &id) override;
    bool expandedViewMode() const override;
    QCoro::Task<void> setExpandedViewMode(bool expanded) override;

    QCoro::Task<void> saveProjects(const QList<ProjectModel> &projects) override;
    QCoro::Task<void> saveProject(const ProjectModel &project) override;
    QCoro::Task<void> saveDevice(const DeviceModel &device) override;
    QCoro::Task<void> removeProject(const QString &id) override;
    QCoro::Task<void> removeDevice(const QString &serialNumber, const QString &projectId) override;

    BoxPtr updateReference(BoxPtr box) override;
    BoxPtr box() const { return m_box; }

private:
    QCoro::Task<void> putProjects(const QList<ProjectModel> &projects);
    BoxPtr m_box;
};

} // namespace velanto
