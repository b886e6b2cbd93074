// The order of the sheets that lead from a project to a device added to it.
// The page only opens what is asked for and reports how it closed, so the
// sequence goes on whatever happens to the page in between.
#include "modules/scanner/controllers/scanner_page_controller.h"

#include <QVariantMap>

#include "core/utils/boundary.h"
#include "core/utils/log.h"

namespace velanto {

void ScannerPageController::requestSheet(Sheet sheet, const QVariantMap &properties)
{
    // Listening lasts exactly as long as the network list, however it closes.
    if (sheet == Sheet::NetworkDevices)
        startUdpServer();
    emit sheetRequested(sheet, properties);
}

void ScannerPageController::startAddingDevice()
{
    requestSheet(Sheet::ProjectList);
}

void ScannerPageController::askRemoveProject(const ProjectModel &project)
{
    m_projectToRemove = project;
    requestSheet(Sheet::DeleteConfirmation, {{QStringLiteral("name"), project.name()}});
}

void ScannerPageController::sheetAnswered(Sheet sheet, const QVariant &answer)
{
    guarded("sheetAnswered", [&] {
        switch (sheet) {
        case Sheet::ProjectList: {
            const QVariantMap chosen = answer.toMap();
            if (chosen.value(QStringLiteral("newProject")).toBool()) {
                requestSheet(Sheet::AddProject);
            } else if (const QVariant project = chosen.value(QStringLiteral("project"));
                       project.canConvert<ProjectModel>()) {
                setCurrentProject(project.value<ProjectModel>());
                requestSheet(Sheet::NetworkDevices);
            }
            break;
        }
        case Sheet::AddProject:
            if (answer.toBool()) {
                addProject();
                requestSheet(Sheet::NetworkDevices);
            }
            break;
        case Sheet::NetworkDevices:
            stopUdpServer(true);
            clearNetworkDevices();
            if (answer.canConvert<NetworkDeviceModel>()) {
                setSelectedDevice(answer.value<NetworkDeviceModel>());
                requestSheet(Sheet::TypeSelection);
            }
            break;
        case Sheet::TypeSelection:
            if (answer.toBool())
                qmlOnConfirmAddDevice(selectedDevice());
            break;
        case Sheet::DeleteConfirmation: {
            const std::optional<ProjectModel> project = std::exchange(m_projectToRemove, std::nullopt);
            if (project && answer.toBool())
                removeProject(*project);
            break;
        }
        }
    });
}

} // namespace velanto
