#pragma once

#include "core/box/box.h"
#include "core/interactor/repositories/settings_contract.h"

#include <QHash>
#include <QRect>

#include <chrono>
#include <functional>
#include <memory>

namespace velanto {

using ProjectViews = QHash<QString, std::shared_ptr<ProjectView>>;

// The settings store over the open application box. The box keeps plain
// project records; the views that let every holder of a project see the
// devices saved since it was read (ProjectView) live here, beside it.
class BoxSettings final : public SettingsContract {
public:
    // How long state reported by the devices may wait for its frame: a device
    // that reports a change every millisecond is written four times a second.
    static constexpr std::chrono::milliseconds kReportedStateDelay{250};

    static inline const QString kProjects = QStringLiteral("projects");
    static inline const QString kLastProjectId = QStringLiteral("lastProjectId");
    static inline const QString kExpandedViewMode = QStringLiteral("expandedViewMode");
    static inline const QString kWindowGeometry = QStringLiteral("windowGeometry");
    static inline const QString kScenes = QStringLiteral("scenes");

    explicit BoxSettings(BoxPtr box) : m_box(std::move(box)) {}

    QList<ProjectModel> projects() const override;
    QList<DeviceModel> devices() const override;
    QString lastProjectId() const override;
    [[nodiscard]] QCoro::Task<void> setLastProjectId(const QString &id) override;
    bool expandedViewMode() const override;
    [[nodiscard]] QCoro::Task<void> setExpandedViewMode(bool expanded) override;
    // The main window's frame corner and size when it was last closed; a null
    // rectangle when none was stored.
    QRect windowGeometry() const;
    [[nodiscard]] QCoro::Task<void> setWindowGeometry(QRect geometry);

    [[nodiscard]] QCoro::Task<void> saveProjects(const QList<ProjectModel> &projects) override;
    [[nodiscard]] QCoro::Task<void> saveProject(const ProjectModel &project) override;
    [[nodiscard]] QCoro::Task<void> saveReportedProject(const ProjectModel &project) override;
    [[nodiscard]] QCoro::Task<void> saveDevice(const DeviceModel &device) override;
    [[nodiscard]] QCoro::Task<void> removeProject(const QString &id) override;
    [[nodiscard]] QCoro::Task<void> removeDevice(const QString &serialNumber, const QString &projectId) override;

    QList<SceneModel> scenes(const QString &projectId) const override;
    [[nodiscard]] QCoro::Task<void> saveScenes(const QString &projectId, const QList<SceneModel> &scenes) override;

    BoxPtr updateReference(BoxPtr box) override;
    BoxPtr box() const { return m_box; }

    // Told once, with the reason, when a write finds the box closed: the
    // store can no longer keep anything, and the user must hear of it rather
    // than lose every write silently. Told again only after updateReference.
    using LostHandler = std::function<void(std::exception_ptr)>;
    void setLostHandler(LostHandler handler) { m_lost = std::move(handler); }

private:
    using Views = ProjectViews;
    enum class Pace { AtOnce, Coalesced };

    [[nodiscard]] QCoro::Task<void> putProjects(const QList<ProjectModel> &projects, Pace pace = Pace::AtOnce);
    // A list that may leave projects out: the scenes of every project it no
    // longer holds go with them, whichever way the project was deleted, so
    // that no scene outlives its project and a project imported later under
    // the same id starts with its own scenes only.
    [[nodiscard]] QCoro::Task<void> putProjectList(const QList<ProjectModel> &projects);
    void checkOpen();

    BoxPtr m_box;
    // Shared with the writes in flight, which set the views back when they fail.
    std::shared_ptr<Views> m_views = std::make_shared<Views>();
    LostHandler m_lost;
    bool m_lostTold = false;
};

} // namespace velanto
