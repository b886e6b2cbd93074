#pragma once

#include <QProperty>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core/interactor/controllers/base_controller.h"
#include "core/models/device_model.h"

namespace velanto {

class SettingsContract;

// The input sheet of one zone: picks the input the zone plays, or, in edit
// mode, renames the inputs of every device of the current project. One per
// sheet. Names are local: nothing is sent to the devices.
class EditChannelsBottomSheetController : public velanto::BaseController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Input sheet controllers come from the service registry")
    Q_PROPERTY(velanto::DeviceModel device READ device NOTIFY deviceChanged BINDABLE bindableDevice)
    Q_PROPERTY(velanto::ZoneModel zone READ zone NOTIFY zoneChanged BINDABLE bindableZone)
    Q_PROPERTY(bool isEditMode READ isEditMode NOTIFY isEditModeChanged BINDABLE bindableIsEditMode)
    // Input id -> the name being typed; filled when edit mode starts.
    Q_PROPERTY(QVariantMap channelNames READ channelNames NOTIFY channelNamesChanged BINDABLE bindableChannelNames)
public:
    static inline const QString kOwner = QStringLiteral("EditChannelsBottomSheetController");

    explicit EditChannelsBottomSheetController(SettingsContract *settings, QObject *parent = nullptr);

    DeviceModel device() const { return m_device.value(); }
    ZoneModel zone() const { return m_zone.value(); }
    bool isEditMode() const { return m_isEditMode.value(); }
    QVariantMap channelNames() const { return m_channelNames.value(); }

    QBindable<DeviceModel> bindableDevice() { return &m_device; }
    QBindable<ZoneModel> bindableZone() { return &m_zone; }
    QBindable<bool> bindableIsEditMode() { return &m_isEditMode; }
    QBindable<QVariantMap> bindableChannelNames() { return &m_channelNames; }

    Q_INVOKABLE void init(const velanto::DeviceModel &device, const velanto::ZoneModel &zone);
    Q_INVOKABLE void onChangeChannelName(const QString &id, const QString &text);
    // Enters edit mode, or leaves it and saves the names.
    Q_INVOKABLE void toggleEditMode();
    Q_INVOKABLE void dispose();

signals:
    void deviceChanged();
    void zoneChanged();
    void isEditModeChanged();
    void channelNamesChanged();

private:
    void save();

    Q_OBJECT_BINDABLE_PROPERTY(EditChannelsBottomSheetController, DeviceModel, m_device,
                               &EditChannelsBottomSheetController::deviceChanged)
    Q_OBJECT_BINDABLE_PROPERTY(EditChannelsBottomSheetController, ZoneModel, m_zone,
                               &EditChannelsBottomSheetController::zoneChanged)
    Q_OBJECT_BINDABLE_PROPERTY(EditChannelsBottomSheetController, bool, m_isEditMode,
                               &EditChannelsBottomSheetController::isEditModeChanged)
    Q_OBJECT_BINDABLE_PROPERTY(EditChannelsBottomSheetController, QVariantMap, m_channelNames,
                               &EditChannelsBottomSheetController::channelNamesChanged)
    SettingsContract *m_settings;
};

// The inputs of `device` under the names typed (an input without one keeps its
// name), each rebuilt with its default flag and base volume, and `zone` (when
// the device has it) playing its renamed input, in the wrappers and groups.
DeviceModel withRenamedChannels(const DeviceModel &device, const QVariantMap &names, const QString &zoneId);

} // namespace velanto
