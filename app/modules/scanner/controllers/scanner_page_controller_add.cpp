// Adding a device heard on the network to the current project, and opening a
// project device's configuration page.
#include "modules/scanner/controllers/scanner_page_controller.h"

#include <QCoro/QCoroTimer>

#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/router.h"
#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"
#include "core/utils/task_failure.h"

namespace velanto {

namespace {

// Adds a heard device to the current project by talking to it first: one exchange sets its mode, a
// second asks for its model, and the replies decide the stored type and zone count. For a slave,
// the master's last two inputs also receive link names. The result is written to m_currentProject
// and m_projects, whose reactions save it, and then the configuration page opens.
// onConfirmAddDevice catches what _addDevice throws. The controller can be destroyed during a
// wait, so the coroutines test a QPointer before touching members again.
const QString kFourInputModel = QStringLiteral("RA4z4");
const QString kDezorModel = QStringLiteral("DEZOR");
const QString kDezorMessage = QStringLiteral("Detectado DEZOR. Contate o suporte da Lumetra.");

// A device that refuses a command says so in its reply instead of failing the
// exchange; its "ERROR" must not be read as a mode or a model.
const QString &checkedReply(const QString &reply)
{
    // "zone_mode_error" contains ERROR once in upper case, so it is exempted, and only in this
    // lower-case spelling. "Error 5" throws, "zone_mode_error" passes.
    if (reply.toUpper().contains(QLatin1String("ERROR")) && !reply.contains(QLatin1String("zone_mode_error")))
        throw AppException(QStringLiteral("Erro ao enviar comando"));
    // The argument itself is returned, so the reply must outlive the result; the callers pass a
    // local variable.
    return reply;
}

// The master's last two inputs carry a slave's link names ("<mac>-CH3"): the
// first slave's in `virtualname`, the second's in `virtualname1`. Whether the
// first slave is linked already is read from the project's first device.
QList<ChannelModel> linkedInputs(const ProjectModel &project, const DeviceModel &master, const QString &slaveMac,
                                 const QString &model)
{
    // Needs a project with at least one device and a master with at least two channels, or the
    // indexes below fall outside the lists; _addDevice checks both.
    QList<ChannelModel> channels = master.channels();
    const bool fourInputs = model == kFourInputModel;
    // For a slave with mac "AA", the four-input model gives "AA-CH3" and "AA-CH4", other models
    // "AA-CH7" and "AA-CH8".
    const QString first = slaveMac + (fourInputs ? QStringLiteral("-CH3") : QStringLiteral("-CH7"));
    const QString second = slaveMac + (fourInputs ? QStringLiteral("-CH4") : QStringLiteral("-CH8"));
    const QList<ChannelModel> firstDeviceInputs = project.devices().constFirst().channels();
    const bool firstSlaveLinked =
        !firstDeviceInputs.isEmpty() && ChannelModel::isLink(firstDeviceInputs.constLast().virtualname());
    // With eight channels last is 7, so inputs 6 and 7 are changed.
    const qsizetype last = channels.size() - 1;
    if (firstSlaveLinked) {
        // Only virtualname1 is written, which leaves the first slave's link in virtualname.
        channels[last - 1] = channels.at(last - 1).copyWith({.virtualname1 = first});
        channels[last] = channels.at(last).copyWith({.virtualname1 = second});
    } else {
        channels[last - 1] = channels.at(last - 1).copyWith({.virtualname = first});
        channels[last] = channels.at(last).copyWith({.virtualname = second});
    }
    return channels;
}

} // namespace

void ScannerPageController::qmlOnConfirmAddDevice(const NetworkDeviceModel &device)
{
    startDetached(this, onConfirmAddDevice(device), lcController(), QStringLiteral("onConfirmAddDevice"));
}

// The device is taken by value: a reference could dangle once the coroutine is suspended and its
// caller has returned.
QCoro::Task<void> ScannerPageController::onConfirmAddDevice(NetworkDeviceModel device)
{
    QPointer<ScannerPageController> self(this);
    std::exception_ptr failure;
    try {
        co_await _addDevice(device);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    qCCritical(lcController).noquote() << QStringLiteral("[DBG] Erro ao adicionar dispositivo [")
                                              + escapedControls(device.ip())
                                              + QStringLiteral("] --> ") + loggedFailure(failure);
    self->setError(failure);
}

QCoro::Task<void> ScannerPageController::_addDevice(NetworkDeviceModel device)
{
    QPointer<ScannerPageController> self(this);
    // Read before the first wait, since the page can change the selected slot while the exchanges
    // run.
    const NetworkDeviceType slot = m_deviceType.value();
    const DeviceType requested = DeviceTypes::fromString(NetworkDeviceTypes::name(slot));

    co_await restartSocket(device.ip());
    if (!self)
        co_return;
    const QString modeReply = co_await socketSender(QzCmdBuilder::setExpansionMode(device.macAddress(), requested));
    if (!self)
        co_return;
    const QString reportedMode = QzCmdBuilder::parseResponseSingle(checkedReply(modeReply));

    co_await restartSocket(device.ip());
    if (!self)
        co_return;
    const QString modelReply = co_await socketSender(QzCmdBuilder::getModel(device.macAddress()));
    if (!self)
        co_return;
    const QString model = QzCmdBuilder::parseResponseModel(checkedReply(modelReply));
    if (model == kDezorModel)
        setError(AppException(kDezorMessage));

    // Read after the exchanges: the project as it is now, not as it was when they began.
    ProjectModel project = m_currentProject.value();
    std::optional<DeviceModel> master = masterOf(project);
    // The type stored is the one the device reports, not the one requested.
    const DeviceType reported = DeviceTypes::fromString(reportedMode);
    QList<DeviceModel> devices = project.devices();
    if (reported == DeviceType::slave) {
        // A slave is stored only with a master to link it to. Leaving here keeps the projects and
        // the selected slot as they were.
        if (!master || devices.isEmpty() || master->channels().size() < 2) {
            qCWarning(lcController).noquote() << QStringLiteral("[DBG] Slave [") + escapedControls(device.ip())
                                                     + QStringLiteral("] sem master no projeto: nada adicionado");
            co_return;
        }
        master = master->copyWith({.channels = linkedInputs(project, *master, device.macAddress(), model)});
        // The copy in the device list is replaced too, found by serial number; otherwise the new
        // links would not be saved.
        std::replace_if(
            devices.begin(), devices.end(),
            [&](const DeviceModel &d) { return d.serialNumber() == master->serialNumber(); }, *master);
    }

    // With a master present the new device takes over its channels, for a slave including the link
    // names just written.
    const DeviceModel added = DeviceModel::builder({
        .channels = master ? std::optional(master->channels()) : std::nullopt,
        .ip = device.ip(),
        .macAddress = device.macAddress(),
        .name = NetworkDeviceTypes::label(slot),
        .projectId = project.id(),
        .projectName = project.name(),
        .zoneCount = model == kFourInputModel ? 4 : 8,
        .serialNumber = device.serialNumber(),
        .type = reported,
        .version = device.firmware(),
    });
    devices.append(added);
    project = project.copyWith(devices);
    // This makes updateSlots run; if the device was the third, listening ends here.
    m_currentProject.setValue(project);
    QList<ProjectModel> projects = m_projects.value();
    std::replace_if(
        projects.begin(), projects.end(), [&](const ProjectModel &p) { return p.id() == project.id(); }, project);
    // From here on m_localSerials holds the new device, so its further announcements during the
    // pause are not listed again.
    m_projects.setValue(projects);

    co_await QCoro::sleepFor(kSettlePause);
    if (!self)
        co_return;
    onTapConfigDevice(added);
    m_deviceType.setValue(NetworkDeviceType::undefined);
    // Copied after the pause, to keep devices heard meanwhile. The added one has to be taken out
    // here because the reactions to m_projects leave the network list alone.
    QList<NetworkDeviceModel> heard = m_networkDevices;
    heard.removeIf([&](const NetworkDeviceModel &d) { return d.serialNumber() == added.serialNumber(); });
    setNetworkDevices(heard);
}

void ScannerPageController::onTapConfigDevice(const DeviceModel &device)
{
    stopUdpServer();
    if (!m_router)
        return;
    m_router->push(Router::kDeviceConfiguration, {{QStringLiteral("device"), QVariant::fromValue(device)}});
    // Measured after the push, so the depth includes the configuration page.
    _reloadWhenClosed(m_router->stack().size());
}

// The configuration page may have changed the device (its name, its zones):
// once it is closed, the projects are read again under the loading barrier.
void ScannerPageController::_reloadWhenClosed(qsizetype depthWithPage)
{
    // At most one watch exists; opening another configuration page replaces it instead of causing
    // two reloads.
    QObject::disconnect(m_configPageWatch);
    m_configPageWatch = connect(m_router, &Router::stackChanged, this, [this, depthWithPage] {
        // With a depth of 3, a further page (4) and the return from it (3) are ignored; only 2
        // means that the configuration page is closed.
        if (!m_router || m_router->stack().size() >= depthWithPage)
            return;
        QObject::disconnect(m_configPageWatch);
        QPointer<ScannerPageController> self(this);
        std::function<QCoro::Task<void>()> reload = [self]() -> QCoro::Task<void> {
            // The task is detached, so the controller is tested before use. Nothing of it is
            // touched after the pause, which needs no second test.
            if (!self)
                co_return;
            self->m_projects.setValue(self->storedProjects());
            co_await QCoro::sleepFor(kSettlePause);
        };
        startDetached(this, run<void>(std::move(reload)), lcController(), QStringLiteral("onTapConfigDevice"));
    });
}

} // namespace velanto
