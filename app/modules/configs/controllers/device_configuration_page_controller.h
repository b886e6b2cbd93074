#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "core/interactor/controllers/base_controller.h"
#include "core/device/socket_mixin.h"
#include "core/models/device_configuration.h"
#include "core/models/device_model.h"
#include "core/models/record_list_model.h"
#include "core/utils/debouncer.h"

namespace velanto {

class SettingsContract;
class Toasts;

// Reads and changes one device's configuration. One instance lives for the
// whole run; each visit of the page starts with init and ends with dispose,
// which returns every observable to its initial value.
//
// The device record is saved at once on every change, but only when the
// device was active when the page opened: an offline device is shown from
// the store and its local edits last until dispose.
//
// Operations that wait return a task for C++; QML starts them through the
// `qml…` entry points, which return at once (results and failures reach the
// page through the observables and the page state).
class DeviceConfigurationPageController : public velanto::BaseController, public SocketMixin {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The device configuration controller is a singleton of the service registry")

    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged
                   BINDABLE bindableDeviceName)
    Q_PROPERTY(velanto::DeviceModel device READ device NOTIFY deviceChanged BINDABLE bindableDevice)
    Q_PROPERTY(velanto::ChannelModel editingChannel READ editingChannel NOTIFY editingChannelChanged
                   BINDABLE bindableEditingChannel)
    Q_PROPERTY(velanto::ZoneWrapperModel editingWrapper READ editingWrapper NOTIFY editingWrapperChanged
                   BINDABLE bindableEditingWrapper)
    Q_PROPERTY(velanto::ZoneGroupModel editingGroup READ editingGroup NOTIFY editingGroupChanged
                   BINDABLE bindableEditingGroup)
    Q_PROPERTY(velanto::ZoneModel editingZone READ editingZone NOTIFY editingZoneChanged BINDABLE bindableEditingZone)
    Q_PROPERTY(bool isEditingDevice READ isEditingDevice NOTIFY isEditingDeviceChanged BINDABLE bindableIsEditingDevice)
    Q_PROPERTY(bool isEditingZone READ isEditingZone NOTIFY isEditingZoneChanged BINDABLE bindableIsEditingZone)
    Q_PROPERTY(bool isEditingGroup READ isEditingGroup NOTIFY isEditingGroupChanged BINDABLE bindableIsEditingGroup)
    Q_PROPERTY(QList<velanto::ZoneModel> availableZones READ availableZones NOTIFY availableZonesChanged
                   BINDABLE bindableAvailableZones)
    Q_PROPERTY(int maxVolumeL READ maxVolumeL WRITE setMaxVolumeL NOTIFY maxVolumeLChanged BINDABLE bindableMaxVolumeL)
    Q_PROPERTY(int maxVolumeR READ maxVolumeR WRITE setMaxVolumeR NOTIFY maxVolumeRChanged BINDABLE bindableMaxVolumeR)
    // The device's pairs, groups and the zones free for a group, row by row, for the screens.
    Q_PROPERTY(velanto::RecordListModel *zoneWrapperList READ zoneWrapperList CONSTANT)
    Q_PROPERTY(velanto::RecordListModel *groupList READ groupList CONSTANT)
    Q_PROPERTY(velanto::RecordListModel *availableZoneList READ availableZoneList CONSTANT)

public:
    static inline const QString kOwner = QStringLiteral("DeviceConfigurationPageController");

    DeviceConfigurationPageController(SettingsContract *settings, Toasts *toasts, QObject *parent = nullptr,
                                      quint16 port = kDeviceCommandPort, SocketMixinTimeouts timeouts = {},
                                      std::shared_ptr<ExchangeQueues> queues = {});
    ~DeviceConfigurationPageController() override;

    // --- observables
    QString deviceName() const { return m_deviceName.value(); }
    void setDeviceName(const QString &name) { m_deviceName.setValue(name); }
    DeviceModel device() const { return m_device.value(); }
    ChannelModel editingChannel() const { return m_editingChannel.value(); }
    ZoneWrapperModel editingWrapper() const { return m_editingWrapper.value(); }
    ZoneGroupModel editingGroup() const { return m_editingGroup.value(); }
    ZoneModel editingZone() const { return m_editingZone.value(); }
    bool isEditingDevice() const { return m_isEditingDevice.value(); }
    bool isEditingZone() const { return m_isEditingZone.value(); }
    bool isEditingGroup() const { return m_isEditingGroup.value(); }
    QList<ZoneModel> availableZones() const { return m_availableZones.value(); }
    int maxVolumeL() const { return m_maxVolumeL.value(); }
    void setMaxVolumeL(int value) { m_maxVolumeL.setValue(value); }
    int maxVolumeR() const { return m_maxVolumeR.value(); }
    void setMaxVolumeR(int value) { m_maxVolumeR.setValue(value); }
    RecordListModel *zoneWrapperList() const { return m_zoneWrapperList; }
    RecordListModel *groupList() const { return m_groupList; }
    RecordListModel *availableZoneList() const { return m_availableZoneList; }

    QBindable<QString> bindableDeviceName() { return &m_deviceName; }
    QBindable<DeviceModel> bindableDevice() { return &m_device; }
    QBindable<ChannelModel> bindableEditingChannel() { return &m_editingChannel; }
    QBindable<ZoneWrapperModel> bindableEditingWrapper() { return &m_editingWrapper; }
    QBindable<ZoneGroupModel> bindableEditingGroup() { return &m_editingGroup; }
    QBindable<ZoneModel> bindableEditingZone() { return &m_editingZone; }
    QBindable<bool> bindableIsEditingDevice() { return &m_isEditingDevice; }
    QBindable<bool> bindableIsEditingZone() { return &m_isEditingZone; }
    QBindable<bool> bindableIsEditingGroup() { return &m_isEditingGroup; }
    QBindable<QList<ZoneModel>> bindableAvailableZones() { return &m_availableZones; }
    QBindable<int> bindableMaxVolumeL() { return &m_maxVolumeL; }
    QBindable<int> bindableMaxVolumeR() { return &m_maxVolumeR; }

    // --- reading the device
    [[nodiscard]] QCoro::Task<void> init(DeviceModel device);
    Q_INVOKABLE void toggleEditingDevice();
    Q_INVOKABLE void dispose();

    [[nodiscard]] QCoro::Task<void> _updateDeviceData();
    [[nodiscard]] QCoro::Task<QList<ZoneWrapperModel>> _getZones();
    [[nodiscard]] QCoro::Task<ZoneMode> _getZoneMode(ZoneWrapperModel wrapper);
    [[nodiscard]] QCoro::Task<DeviceConfiguration::ZoneStatus> _getZonesStatus(ZoneWrapperModel wrapper, ZoneMode mode);
    [[nodiscard]] QCoro::Task<bool> _getActive(ZoneModel zone);
    [[nodiscard]] QCoro::Task<int> _getZoneMaxVol(ZoneModel zone);
    // Empty when the read failed: the caller keeps the groups it has.
    [[nodiscard]] QCoro::Task<std::optional<QList<ZoneGroupModel>>> _getGroups(int count);
    [[nodiscard]] QCoro::Task<QList<ChannelModel>> _getChannels();
    [[nodiscard]] QCoro::Task<int> _getZoneBaseVol(ChannelModel channel, DeviceType deviceType);
    [[nodiscard]] QCoro::Task<QString> _getDeviceModel(QString macAddress);

    // --- edits
    Q_INVOKABLE void setVolume(int value, const velanto::ChannelModel &input, velanto::DeviceType deviceType);
    Q_INVOKABLE void toggleEditingGroup(const velanto::ZoneGroupModel &group);
    Q_INVOKABLE void onChangeGroupName(const velanto::ZoneGroupModel &group, const QString &text);
    [[nodiscard]] QCoro::Task<void> onAddZoneToGroup(ZoneGroupModel group, ZoneModel zone);
    [[nodiscard]] QCoro::Task<void> onRemoveZoneFromGroup(ZoneGroupModel group, ZoneModel zone);
    [[nodiscard]] QCoro::Task<void> onSetMaxVolume(ZoneWrapperModel wrapper);
    Q_INVOKABLE void toggleEditingZone(const velanto::ZoneWrapperModel &wrapper, const velanto::ZoneModel &zone);
    Q_INVOKABLE void onChangeZoneName(const velanto::ZoneModel &zone, const QString &text);
    void _updateGroupZoneNames(const ZoneModel &zone);
    Q_INVOKABLE void onChangeZoneVisible(const velanto::ZoneWrapperModel &wrapper, const velanto::ZoneModel &zone,
                                         bool visible);
    [[nodiscard]] QCoro::Task<void> onChangeZoneMode(ZoneWrapperModel wrapper, bool stereo);
    [[nodiscard]] QCoro::Task<void> _updateGroupZones(ZoneWrapperModel wrapper);
    // The equalisers of `zones`, read from the device into the record; a
    // failure is only logged.
    [[nodiscard]] QCoro::Task<void> _readEqualizers(QList<ZoneModel> zones);
    [[nodiscard]] QCoro::Task<void> onFactoryRestore();
    Q_INVOKABLE void onRemoveDevice();

    // Whether settings the device did not confirm are still to be asked for.
    bool isSettling() const { return !m_unknownSettings.isEmpty(); }

    // --- QML entry points of the operations that wait
    Q_INVOKABLE void qmlInit(const velanto::DeviceModel &device);
    Q_INVOKABLE void qmlOnAddZoneToGroup(const velanto::ZoneGroupModel &group, const velanto::ZoneModel &zone);
    Q_INVOKABLE void qmlOnRemoveZoneFromGroup(const velanto::ZoneGroupModel &group, const velanto::ZoneModel &zone);
    Q_INVOKABLE void qmlOnSetMaxVolume(const velanto::ZoneWrapperModel &wrapper);
    Q_INVOKABLE void qmlOnChangeZoneMode(const velanto::ZoneWrapperModel &wrapper, bool stereo);
    Q_INVOKABLE void qmlOnFactoryRestore();

    // --- what the page asks the user first: it opens the confirmation asked
    // for (confirmationRequested) and hands back the answer; what follows a
    // "yes" happens here.
    enum class Confirmation { RemoveDevice, FactoryRestore };
    Q_ENUM(Confirmation)
    Q_INVOKABLE void askConfirmation(velanto::DeviceConfigurationPageController::Confirmation which);
    Q_INVOKABLE void confirmationAnswered(velanto::DeviceConfigurationPageController::Confirmation which,
                                          const QVariant &answer);

signals:
    // Open the confirmation `which`, built with `properties`.
    void confirmationRequested(velanto::DeviceConfigurationPageController::Confirmation which,
                               const QVariantMap &properties);
    // The device is gone from the project: its page has nothing more to show.
    void closeRequested();
    void deviceNameChanged();
    void deviceChanged();
    void editingChannelChanged();
    void editingWrapperChanged();
    void editingGroupChanged();
    void editingZoneChanged();
    void isEditingDeviceChanged();
    void isEditingZoneChanged();
    void isEditingGroupChanged();
    void availableZonesChanged();
    void maxVolumeLChanged();
    void maxVolumeRChanged();

private:
    // One line out, its reply back, on the page's channel. Fails with
    // SessionEnded when the page closed (or opened again) meanwhile, so that a
    // late reply never lands in the next visit's record.
    [[nodiscard]] QCoro::Task<QString> exchange(QString line, bool longRet = false);
    [[nodiscard]] QCoro::Task<void> sendBaseVolume(QString line, ChannelModel before, int value);
    // A state line from the device (a change another controller made, or the
    // answer to one of ours) into the record.
    void applyDeviceLine(const QString &line);
    // The device's answer to a setting: refused, or its state taken.
    void takeAnswer(const QString &reply);
    // One setting out and its answer taken. When the device does not confirm
    // it, it may still have acted (an answer lost, a connection dropped after
    // the line went out): what it has is asked and taken, then the failure is
    // passed on as SettingNotConfirmed.
    [[nodiscard]] QCoro::Task<void> sendSetting(QString line);
    // The device's current value of what `setLine` sets, into the record;
    // false when it cannot be learnt.
    [[nodiscard]] QCoro::Task<bool> readBack(QString setLine);
    // Settings whose outcome is unknown are asked for again, a few times,
    // further and further apart, until the device answers.
    void settleLater(const QString &setLine);
    [[nodiscard]] QCoro::Task<void> settleUnknown();
    // The record's input whose base volume the device addresses as `target`.
    std::optional<ChannelModel> channelAddressedAs(const QString &target) const;
    void restoreConfirmedBase(const ChannelModel &before);
    [[nodiscard]] QCoro::Task<void> readAndSave();
    void resetObservables();
    void registerListReactions();

    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, QString, m_deviceName,
                               &DeviceConfigurationPageController::deviceNameChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, DeviceModel, m_device,
                               &DeviceConfigurationPageController::deviceChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, ChannelModel, m_editingChannel,
                               &DeviceConfigurationPageController::editingChannelChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, ZoneWrapperModel, m_editingWrapper,
                               &DeviceConfigurationPageController::editingWrapperChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, ZoneGroupModel, m_editingGroup,
                               &DeviceConfigurationPageController::editingGroupChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, ZoneModel, m_editingZone,
                               &DeviceConfigurationPageController::editingZoneChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, bool, m_isEditingDevice,
                               &DeviceConfigurationPageController::isEditingDeviceChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, bool, m_isEditingZone,
                               &DeviceConfigurationPageController::isEditingZoneChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, bool, m_isEditingGroup,
                               &DeviceConfigurationPageController::isEditingGroupChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, QList<ZoneModel>, m_availableZones,
                               &DeviceConfigurationPageController::availableZonesChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, int, m_maxVolumeL,
                               &DeviceConfigurationPageController::maxVolumeLChanged)
    Q_OBJECT_BINDABLE_PROPERTY(DeviceConfigurationPageController, int, m_maxVolumeR,
                               &DeviceConfigurationPageController::maxVolumeRChanged)

    SettingsContract *m_settings;
    QPointer<Toasts> m_toasts;
    // One burst per optical input: a change of one never swallows the other's.
    KeyedDebouncer m_baseVolumeBursts;
    // Per input, the record before the burst whose send is still held back.
    QHash<QString, ChannelModel> m_unsentBefore;
    // Per input, the base volume the device last confirmed (read, answered or
    // announced): what a failed send goes back to.
    QHash<QString, int> m_confirmedBase;
    // While the device is read, its announcements wait: the read would
    // otherwise overwrite them with what it read before they came.
    bool m_reading = false;
    QStringList m_linesDuringRead;

    // Each visit of the page is one session; work of an earlier one ends quietly.
    quint64 m_session = 0;
    RecordListModel *m_zoneWrapperList;
    RecordListModel *m_groupList;
    RecordListModel *m_availableZoneList;
    // Settings neither confirmed nor read back yet, and when to ask again.
    QStringList m_unknownSettings;
    QTimer *m_settleTimer;
    int m_settleAttempts = 0;
    // What a closed visit left unknown, and on which device: a new visit
    // whose read fails asks for it again, or the store keeps a value the
    // device may no longer have.
    QString m_carriedDevice;
    QStringList m_carriedUnknown;
};

} // namespace velanto
