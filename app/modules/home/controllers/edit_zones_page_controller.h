/*
 * Declares the state behind a zone renaming screen: a project, the row being edited and the text
 * typed for it. The screen reads them as bindable properties and acts through the invokable
 * methods, in the order init(), toggleEditing(), onChangeZoneName(), toggleEditing() again, and
 * dispose() at the end. A row is identified by device serial and zone id together, and the list of
 * rows is derived from the project.
 */
#pragma once

#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/interactor/controllers/base_controller.h"
#include "core/models/project_model.h"
#include "core/models/record_list_model.h"

namespace velanto {

class SettingsContract;

// Renames the zones (and groups) of a project's devices, one row at a time;
// one per page. Names are local: nothing is sent to the devices.
class EditZonesPageController : public velanto::BaseController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Zone renaming controllers come from the service registry")
    Q_PROPERTY(velanto::ProjectModel project READ project NOTIFY projectChanged BINDABLE bindableProject)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged BINDABLE bindableIsEditing)
    Q_PROPERTY(QString editingDeviceSerial READ editingDeviceSerial NOTIFY editingDeviceSerialChanged
                   BINDABLE bindableEditingDeviceSerial)
    Q_PROPERTY(QString editingZoneId READ editingZoneId NOTIFY editingZoneIdChanged BINDABLE bindableEditingZoneId)
    Q_PROPERTY(QString editingZoneName READ editingZoneName NOTIFY editingZoneNameChanged
                   BINDABLE bindableEditingZoneName)
    // The project's devices row by row (DeviceZonesEntry), for the screen.
    Q_PROPERTY(velanto::RecordListModel *deviceList READ deviceList CONSTANT)
public:
    // Names this controller's registrations for baseDispose(); the list's reaction has a separate
    // name in the source file.
    static inline const QString kOwner = QStringLiteral("EditZonesPageController");

    // The settings are borrowed: the pointer is stored and not deleted here, so they must outlive
    // the controller's use of them.
    explicit EditZonesPageController(SettingsContract *settings, QObject *parent = nullptr);
    ~EditZonesPageController() override;

    ProjectModel project() const { return m_project.value(); }
    bool isEditing() const { return m_isEditing.value(); }
    QString editingDeviceSerial() const { return m_editingDeviceSerial.value(); }
    QString editingZoneId() const { return m_editingZoneId.value(); }
    QString editingZoneName() const { return m_editingZoneName.value(); }
    // The same model for the controller's whole life, hence CONSTANT above; its rows change, the
    // pointer does not.
    RecordListModel *deviceList() const { return m_deviceList; }

    QBindable<ProjectModel> bindableProject() { return &m_project; }
    QBindable<bool> bindableIsEditing() { return &m_isEditing; }
    QBindable<QString> bindableEditingDeviceSerial() { return &m_editingDeviceSerial; }
    QBindable<QString> bindableEditingZoneId() { return &m_editingZoneId; }
    QBindable<QString> bindableEditingZoneName() { return &m_editingZoneName; }

    // Replaces the project but leaves the editing fields as they are; dispose() is what resets
    // those.
    Q_INVOKABLE void init(const velanto::ProjectModel &project);
    Q_INVOKABLE void onChangeZoneName(const QString &zoneId, const QString &text);
    // Starts editing the row of `zone` on `device`, or, toggled again, saves it.
    Q_INVOKABLE void toggleEditing(const velanto::DeviceModel &device, const velanto::ZoneModel &zone);
    Q_INVOKABLE void dispose();

signals:
    // Nothing emits these by hand: the bindable properties below do it when their value changes.
    void projectChanged();
    void isEditingChanged();
    void editingDeviceSerialChanged();
    void editingZoneIdChanged();
    void editingZoneNameChanged();

private:
    // Writes the typed name into the project and saves it, then clears the row's fields. A serial
    // the project does not have skips the write but still clears them.
    void commit(const QString &serialNumber, const QString &zoneId);

    Q_OBJECT_BINDABLE_PROPERTY(EditZonesPageController, ProjectModel, m_project,
                               &EditZonesPageController::projectChanged)
    Q_OBJECT_BINDABLE_PROPERTY(EditZonesPageController, bool, m_isEditing, &EditZonesPageController::isEditingChanged)
    Q_OBJECT_BINDABLE_PROPERTY(EditZonesPageController, QString, m_editingDeviceSerial,
                               &EditZonesPageController::editingDeviceSerialChanged)
    Q_OBJECT_BINDABLE_PROPERTY(EditZonesPageController, QString, m_editingZoneId,
                               &EditZonesPageController::editingZoneIdChanged)
    Q_OBJECT_BINDABLE_PROPERTY(EditZonesPageController, QString, m_editingZoneName,
                               &EditZonesPageController::editingZoneNameChanged)
    SettingsContract *m_settings;
    // Created with the controller as its parent, which deletes it.
    RecordListModel *m_deviceList;
};

} // namespace velanto
