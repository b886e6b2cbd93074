// State, the read of a device and the page's lifetime.
#include "modules/configs/controllers/device_configuration_page_controller.h"

#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/toasts.h"
#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"
#include "core/utils/reactions.h"
#include "core/utils/task_failure.h"
#include "modules/configs/controllers/device_configuration_session.h"

#include <QScopeGuard>

#include <utility>

namespace velanto {

namespace {

// The list reactions have an owner key of their own because dispose() detaches everything under
// kOwner at the end of a visit. Under this key they stay attached from the constructor to the
// destructor.
const QString kListsOwner = QStringLiteral("DeviceConfigurationPageController.lists");

ChannelModel initialChannel()
{
    return ChannelModel(QStringLiteral("CH1"), QString(), false, 30, QString(), QString());
}

ZoneGroupModel initialGroup()
{
    return ZoneGroupModel(QStringLiteral("G0"), QString(), {});
}

// Turns a one-value reply into a number and throws AppException, with the received text attached,
// when it is not an integer. The test is on the optional and not on the number, so a reply of 0 is
// a valid reading. Both callers catch the exception and fall back to 100.
int readNumber(const QString &reply)
{
    const QString value = QzCmdBuilder::parseResponseSingle(reply);
    const std::optional<int> number = QzCmdBuilder::readInteger(value);
    if (!number)
        throw AppException(QStringLiteral("Valor inválido"), loggedText(value));
    return *number;
}

} // namespace

// The settings pointer is stored as it is and later used without a null check, so it must be valid
// for as long as the controller is. The toasts are held through a QPointer, which turns null if
// they are destroyed first.
DeviceConfigurationPageController::DeviceConfigurationPageController(SettingsContract *settings, Toasts *toasts,
                                                                     QObject *parent, quint16 port,
                                                                     SocketMixinTimeouts timeouts,
                                                                     std::shared_ptr<ExchangeQueues> queues)
    : BaseController(PageState::initial(), parent), SocketMixin(this, port, timeouts, std::move(queues)),
      m_settings(settings),
      m_toasts(toasts), m_baseVolumeBursts(200, this),
      m_zoneWrapperList(RecordListModel::of<ZoneWrapperModel>([](const ZoneWrapperModel &w) { return w.id(); }, this)),
      m_groupList(RecordListModel::of<ZoneGroupModel>([](const ZoneGroupModel &g) { return g.id(); }, this)),
      m_availableZoneList(RecordListModel::of<ZoneModel>([](const ZoneModel &z) { return z.id(); }, this)),
      m_settleTimer(new QTimer(this))
{
    // Each start gives one round of settleUnknown(); another round needs the timer to be started
    // again.
    m_settleTimer->setSingleShot(true);
    connect(m_settleTimer, &QTimer::timeout, this,
            [this] { startDetached(this, settleUnknown(), lcController(), QStringLiteral("settleUnknown")); });
    setExchangeInProgress(false);
    resetObservables();
    registerListReactions();
    onPushed([this](const QString &line) { applyDeviceLine(line); });
}

DeviceConfigurationPageController::~DeviceConfigurationPageController()
{
    // The reactions read the observables below; detach them first.
    baseDispose(kOwner);
    // dispose() leaves these reactions attached, so this is the place where they are taken down.
    baseDispose(kListsOwner);
}

// Mirrors the observables into the row models the screens use. Code that changes m_device or
// m_availableZones need not touch the row models, and the reset in dispose() reaches them by the
// same path.
void DeviceConfigurationPageController::registerListReactions()
{
    registerReactions(
        kListsOwner,
        {react(
             [this] {
                 // One copy of the record feeds both lists, so pairs and groups come from the same
                 // state.
                 const DeviceModel device = m_device.value();
                 m_zoneWrapperList->setRecords(device.zoneWrappers());
                 m_groupList->setRecords(device.groups());
             },
             bindableDevice()),
         react([this] { m_availableZoneList->setRecords(m_availableZones.value()); }, bindableAvailableZones())});
}

// Writes through the bindable properties, so reactions still attached will run on these values.
// dispose() therefore detaches the kOwner reactions first; otherwise the save reaction would be
// handed the empty device.
void DeviceConfigurationPageController::resetObservables()
{
    m_deviceName.setValue(QString());
    m_device.setValue(DeviceModel::empty());
    m_editingChannel.setValue(initialChannel());
    m_editingWrapper.setValue(ZoneWrapperModel::empty());
    m_editingGroup.setValue(initialGroup());
    m_editingZone.setValue(ZoneModel::empty());
    m_isEditingDevice.setValue(false);
    m_isEditingZone.setValue(false);
    m_isEditingGroup.setValue(false);
    m_availableZones.setValue({});
    m_maxVolumeL.setValue(100);
    m_maxVolumeR.setValue(100);
}

// Opens a visit: shows the stored record, connects, reads the device, then attaches the reactions
// that keep the store up to date. A failed connection or read does not stop the last step, so
// edits on an active device are still saved. The record is taken by value because the coroutine
// goes on using it after the caller has returned.
QCoro::Task<void> DeviceConfigurationPageController::init(DeviceModel device)
{
    QPointer<DeviceConfigurationPageController> self(this);
    // Opening and closing both advance the number. A first visit runs as 1, dispose() makes it 2
    // and the next init makes it 3, so work that remembered 1 sees the difference even if the page
    // is already open again.
    const quint64 session = ++m_session;
    m_device.setValue(device);
    m_deviceName.setValue(device.name());
    // A full read takes everything the last visit left unknown; a failed
    // one leaves it to be asked for again.
    if (m_carriedDevice != device.macAddress())
        m_carriedUnknown.clear();
    m_carriedDevice.clear();
    if (!device.active())
        co_return;

    std::exception_ptr failure;
    try {
        QTcpSocket *socket = co_await initSocket(device.ip());
        if (!self)
            co_return;
        if (self->m_session != session) {
            // The page closed while we connected: this connection belongs to nobody.
            if (self->socket() == socket)
                self->mixinDispose();
            co_return;
        }
        co_await readAndSave();
    } catch (const SessionEnded &) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked again because the page may have closed during the read. Going on would attach a save
    // reaction to a record that has been reset.
    if (!self || self->m_session != session)
        co_return;
    // Errors thrown by _updateDeviceData() do not arrive here, since readAndSave() turns them into
    // the page's error itself. A failed connection does.
    if (failure) {
        qCCritical(lcController).noquote() << kReadError + QStringLiteral(" --> ")
                                                  + loggedFailure(failure);
        setError(AppException(kReadError));
    }

    registerReactions(
        kOwner, {react([this] { m_availableZones.setValue(DeviceConfiguration::availableZones(m_device.value())); },
                       bindableDevice()),
                 react([this] { reportWrite(m_settings->saveDevice(m_device.value())); }, bindableDevice())});
    // After a complete read this list is already empty. The exchange empties the member before the
    // first settleLater() call, so each line is handed over once.
    for (const QString &line : std::exchange(m_carriedUnknown, {}))
        settleLater(line);
}

// A plain function that builds a coroutine and hands it to run(). The captures of a coroutine
// lambda live in the closure object and not in the coroutine's frame, so the closure is moved into
// run() and not left on this stack, where it would be gone at the first wait.
QCoro::Task<void> DeviceConfigurationPageController::readAndSave()
{
    QPointer<DeviceConfigurationPageController> self(this);
    const quint64 session = m_session;
    std::function<QCoro::Task<void>()> read = [self, session]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        try {
            co_await self->_updateDeviceData();
            if (self && self->m_session == session) {
                self->m_carriedUnknown.clear();
                // An explicit save is needed here, because during init the save reaction is
                // attached only after the read.
                self->reportWrite(self->m_settings->saveDevice(self->m_device.value()));
            }
        } catch (const SessionEnded &) {
        } catch (...) {
            if (self && self->m_session == session)
                self->setError(AppException(kReadError));
        }
    };
    return run<void>(std::move(read), true);
}

// The name being typed lives in m_deviceName and enters the record only when editing ends. The
// flag is flipped first, so the test sees the new state: going from false to true changes nothing
// else, going from true to false copies the name into m_device.
void DeviceConfigurationPageController::toggleEditingDevice()
{
    guarded("toggleEditingDevice", [this] {
        m_isEditingDevice.setValue(!m_isEditingDevice.value());
        if (!m_isEditingDevice.value())
            m_device.setValue(m_device.value().copyWith({.name = m_deviceName.value()}));
    });
}

void DeviceConfigurationPageController::dispose()
{
    guarded("DeviceConfigurationPageController.dispose", [this] {
        // Advanced before anything is torn down, so an exchange that is woken by the closing
        // connection already finds its session over and ends with SessionEnded instead of
        // reporting an error.
        ++m_session;
        // A base volume still waiting for its send never reaches the device:
        // the record goes back to what the device has, while the save
        // reaction is still there to store it.
        for (const QString &id : m_baseVolumeBursts.cancelAll())
            if (m_unsentBefore.contains(id))
                restoreConfirmedBase(m_unsentBefore.value(id));
        m_unsentBefore.clear();
        m_confirmedBase.clear();
        m_reading = false;
        m_linesDuringRead.clear();
        // Must be taken before resetObservables() replaces the record with an empty one.
        m_carriedDevice = m_device.value().macAddress();
        m_carriedUnknown = std::exchange(m_unknownSettings, {});
        m_settleTimer->stop();
        m_settleAttempts = 0;
        // The order matters: the save reaction has to outlive the restored base volumes above and
        // be gone before the record is emptied below.
        baseDispose(kOwner);
        mixinDispose();
        setExchangeInProgress(false);
        resetObservables();
    });
}

// The other read steps talk to the device through this method. A failure is kept until the session
// has been checked, so an error caused by closing the page comes out as SessionEnded. Callers with
// a catch-all must let SessionEnded through first, or they would take a default value and go on
// asking for a closed page.
QCoro::Task<QString> DeviceConfigurationPageController::exchange(QString line, bool longRet)
{
    QPointer<DeviceConfigurationPageController> self(this);
    const quint64 session = m_session;
    std::exception_ptr failure;
    QString reply;
    try {
        reply = co_await socketSender(line, longRet);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_session != session)
        throw SessionEnded();
    if (failure)
        std::rethrow_exception(failure);
    co_return reply;
}

// Reads pairs, groups, channels and model in turn, storing each part in m_device as soon as it is
// complete. If a later step throws, the earlier parts stay in the record, but the save in
// readAndSave() is skipped.
QCoro::Task<void> DeviceConfigurationPageController::_updateDeviceData()
{
    QPointer<DeviceConfigurationPageController> self(this);
    const quint64 session = m_session;
    m_reading = true;
    // What the device announced while it was read is newer than what was read.
    auto applyHeldLines = qScopeGuard([self, session] {
        if (!self || self->m_session != session)
            return;
        // Lowered before the lines are replayed, since the flag is what makes announcements wait.
        self->m_reading = false;
        const QStringList held = std::exchange(self->m_linesDuringRead, {});
        for (const QString &line : held)
            self->applyDeviceLine(line);
    });
    const QList<ZoneWrapperModel> wrappers = co_await _getZones();
    // Stored before the groups are asked for, because _getGroups() looks members up in the zones
    // of m_device.
    m_device.setValue(m_device.value().copyWith({.zoneWrappers = wrappers}));

    const std::optional<QList<ZoneGroupModel>> groups = co_await _getGroups(int(m_device.value().groups().size()));
    // No value means the read failed and the current groups stay. An empty list is a valid result:
    // with no groups in the record nothing is asked.
    if (groups)
        m_device.setValue(m_device.value().copyWith({.groups = *groups}));

    const QList<ChannelModel> channels = co_await _getChannels();
    m_device.setValue(m_device.value().copyWith({.channels = channels}));
    for (qsizetype i = 0; i < channels.size(); ++i)
        if (DeviceConfiguration::isOpticalInput(channels, i))
            m_confirmedBase.insert(channels.at(i).id(), channels.at(i).volbase());

    const QString model = co_await _getDeviceModel(m_device.value().macAddress());
    if (model == QLatin1String("DEZOR"))
        setError(AppException(QStringLiteral("Detectado DEZOR, contate o suporte.")));
}

// Asks pair by pair, one exchange after another. A stereo pair costs four (mode, one power state,
// two maximum volumes) and a mono pair five, so one of each takes nine. The result is returned
// only when every pair has been read.
QCoro::Task<QList<ZoneWrapperModel>> DeviceConfigurationPageController::_getZones()
{
    QList<ZoneWrapperModel> read;
    const QList<ZoneWrapperModel> wrappers = m_device.value().zoneWrappers();
    for (const ZoneWrapperModel &wrapper : wrappers) {
        const ZoneMode mode = co_await _getZoneMode(wrapper);
        const DeviceConfiguration::ZoneStatus status = co_await _getZonesStatus(wrapper, mode);
        // The device is asked for the right side first.
        const int right = co_await _getZoneMaxVol(wrapper.monoZones().right());
        const int left = co_await _getZoneMaxVol(wrapper.monoZones().left());
        read.append(DeviceConfiguration::readWrapper(wrapper, mode, status, left, right));
    }
    co_return read;
}

// Only MONO, in any letter case, selects mono; any other answer counts as stereo. A failure also
// gives stereo and is logged without setting the page's error, so the read goes on.
QCoro::Task<ZoneMode> DeviceConfigurationPageController::_getZoneMode(ZoneWrapperModel wrapper)
{
    try {
        const QString reply = co_await exchange(QzCmdBuilder::getZoneMode(m_device.value().macAddress(), wrapper.zone()));
        co_return QzCmdBuilder::parseResponseSingle(reply).toUpper() == QLatin1String("MONO") ? ZoneMode::mono
                                                                                                : ZoneMode::stereo;
    } catch (const SessionEnded &) {
        throw;
    } catch (...) {
        qCCritical(lcController).noquote() << QStringLiteral("Erro ao recuperar tipo da Zona [")
                                                  + escapedControls(wrapper.zone().id()) + QStringLiteral("] -> ")
                                                  + loggedFailure(std::current_exception());
    }
    co_return ZoneMode::stereo;
}

QCoro::Task<DeviceConfiguration::ZoneStatus> DeviceConfigurationPageController::_getZonesStatus(ZoneWrapperModel wrapper,
                                                                                                ZoneMode mode)
{
    DeviceConfiguration::ZoneStatus status;
    // Only the fields that belong to the mode are filled; the others keep their defaults. The mode
    // is therefore needed before the status, and readWrapper() receives both.
    if (mode == ZoneMode::stereo) {
        status.stereo = co_await _getActive(wrapper.zone());
    } else {
        status.left = co_await _getActive(wrapper.monoZones().left());
        status.right = co_await _getActive(wrapper.monoZones().right());
    }
    co_return status;
}

// Has no fallback, unlike the mode and volume reads: a failure here leaves through _getZones() and
// ends the whole read. Any answer other than ON, in any letter case, means off.
QCoro::Task<bool> DeviceConfigurationPageController::_getActive(ZoneModel zone)
{
    const QString reply = co_await exchange(QzCmdBuilder::getPower(m_device.value().macAddress(), zone));
    co_return QzCmdBuilder::parseResponseSingle(reply).toUpper() == QLatin1String("ON");
}

// A failure sets the page's error and gives 100, so one zone that does not answer does not end the
// read.
QCoro::Task<int> DeviceConfigurationPageController::_getZoneMaxVol(ZoneModel zone)
{
    try {
        const QString reply = co_await exchange(QzCmdBuilder::getMaxVolume(m_device.value().macAddress(), zone), true);
        co_return readNumber(reply);
    } catch (const SessionEnded &) {
        throw;
    } catch (...) {
        qCCritical(lcController).noquote() << QStringLiteral("Erro ao recuperar volume máximo da Zona [")
                                                  + escapedControls(zone.id()) + QStringLiteral("] -> ")
                                                  + loggedFailure(std::current_exception());
        setError(AppException(kSendError));
    }
    co_return 100;
}

// All or nothing: if the third group fails, the members already read for the first two are dropped
// too. The device numbers groups from 1 while the lists start at 0, so the answer for group 1 ends
// up in members.at(0).
QCoro::Task<std::optional<QList<ZoneGroupModel>>> DeviceConfigurationPageController::_getGroups(int count)
{
    const QList<ZoneModel> lookup = m_device.value().zones();
    const QString mac = m_device.value().macAddress();
    QList<QList<ZoneModel>> members;
    try {
        for (int g = 1; g <= count; ++g) {
            // No builder operation spells this query. String literals stay out of
            // the co_await operand: GCC 12 cannot keep an array temporary there.
            const QString line = QStringList{QStringLiteral("qz_group_get"), mac, QString::number(g)}.join(u',');
            const QString reply = co_await exchange(line, true);
            const MrResponse response = QzCmdBuilder::_parseMrResponse(reply, false);
            // An error text or another group's line says nothing about this
            // group's members; taking it would empty a group the device still has.
            if (response.target != QString::number(g))
                throw AppException(QStringLiteral("Resposta inesperada para o grupo ") + QString::number(g),
                                   loggedText(reply.trimmed()));
            members.append(DeviceConfiguration::groupMembers(response.value, lookup));
        }
    } catch (const SessionEnded &) {
        throw;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCCritical(lcController).noquote() << QStringLiteral("Erro ao recuperar grupos -> ")
                                                  + loggedFailure(failure);
        setError(failure);
        co_return std::nullopt;
    }
    // The groups are taken from the record again after the waits, so changes made to them
    // meanwhile are kept. There are at most count of them and exactly count member lists, so the
    // index stays in range even if the record has shrunk.
    QList<ZoneGroupModel> groups = m_device.value().groups().mid(0, count);
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups[i] = groups.at(i).copyWith(std::nullopt, members.at(i));
    co_return groups;
}

// Only optical inputs are asked for a base volume. The other channels are copied unchanged, so the
// result has the same length and order as the record.
QCoro::Task<QList<ChannelModel>> DeviceConfigurationPageController::_getChannels()
{
    const QList<ChannelModel> channels = m_device.value().channels();
    const DeviceType type = m_device.value().type();
    QList<ChannelModel> read;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        if (!DeviceConfiguration::isOpticalInput(channels, i)) {
            read.append(channels.at(i));
            continue;
        }
        const int volume = co_await _getZoneBaseVol(channels.at(i), type);
        read.append(channels.at(i).copyWith({.volbase = volume}));
    }
    co_return read;
}

QCoro::Task<int> DeviceConfigurationPageController::_getZoneBaseVol(ChannelModel channel, DeviceType deviceType)
{
    try {
        const QString reply =
            co_await exchange(QzCmdBuilder::getVolBase(channel, m_device.value().macAddress(), deviceType), true);
        co_return readNumber(reply);
    } catch (const SessionEnded &) {
        throw;
    } catch (...) {
        qCCritical(lcController).noquote() << QStringLiteral("Erro ao recuperar volume base do canal [")
                                                  + escapedControls(channel.id()) + QStringLiteral("] -> ")
                                                  + loggedFailure(std::current_exception());
        setError(AppException(kSendError));
    }
    co_return 100;
}

// There is no substitute for the model, so a failure is rethrown after it is reported and the read
// counts as failed.
QCoro::Task<QString> DeviceConfigurationPageController::_getDeviceModel(QString macAddress)
{
    try {
        const QString reply = co_await exchange(QzCmdBuilder::getModel(macAddress));
        co_return QzCmdBuilder::parseResponseModel(reply);
    } catch (const SessionEnded &) {
        throw;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCCritical(lcController).noquote() << QStringLiteral("Erro ao recuperar modelo do dispositivo -> ")
                                                  + loggedFailure(failure);
        setError(failure);
        std::rethrow_exception(failure);
    }
}

// The lambda only borrows the device; init takes it by value, so once called the coroutine has its
// own copy.
void DeviceConfigurationPageController::qmlInit(const DeviceModel &device)
{
    startDetached(this, [&] { return init(device); }, lcController(), QStringLiteral("init"));
}

} // namespace velanto
