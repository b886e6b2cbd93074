#pragma once

#include <QPointer>
#include <QProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "core/interactor/controllers/base_controller.h"
#include "core/models/device_model.h"
#include "core/platform/deployment_settings.h"
#include "core/platform/http_client.h"

namespace velanto {

class BoxStore;
class Router;
class SettingsContract;

// The options drawer, the options sheet and the technician access sheet: one
// per sheet. Sharing reports through the page state of the screen that hosts
// the drawer, not through this controller's own.
class OptionsBottomSheetController : public velanto::BaseController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Controllers come from the service registry")
    Q_PROPERTY(QString password READ password NOTIFY passwordChanged BINDABLE bindablePassword)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged BINDABLE bindableErrorMessage)
    Q_PROPERTY(bool isPasswordVisible READ isPasswordVisible NOTIFY isPasswordVisibleChanged
                   BINDABLE bindableIsPasswordVisible)
    Q_PROPERTY(bool showShareOption READ showShareOption NOTIFY showShareOptionChanged BINDABLE bindableShowShareOption)
    Q_PROPERTY(bool showTechAccessOption READ showTechAccessOption NOTIFY showTechAccessOptionChanged
                   BINDABLE bindableShowTechAccessOption)
public:
    static inline const QString kOwner = QStringLiteral("OptionsBottomSheetController");
    static inline const QString kUploadError = QStringLiteral("Erro ao fazer upload do arquivo, tente novamente");

    // `boxes`: where the shared file is written (the application box is
    // reopened there afterwards).
    OptionsBottomSheetController(SettingsContract *settings, BoxStore *boxes, Router *router,
                                 DeploymentSettings deployment, HttpClient http = HttpClient(),
                                 QObject *parent = nullptr);

    QString password() const { return m_password.value(); }
    QString errorMessage() const { return m_errorMessage.value(); }
    bool isPasswordVisible() const { return m_isPasswordVisible.value(); }
    bool showShareOption() const { return m_showShareOption.value(); }
    bool showTechAccessOption() const { return m_showTechAccessOption.value(); }
    QBindable<QString> bindablePassword() { return &m_password; }
    QBindable<QString> bindableErrorMessage() { return &m_errorMessage; }
    QBindable<bool> bindableIsPasswordVisible() { return &m_isPasswordVisible; }
    QBindable<bool> bindableShowShareOption() { return &m_showShareOption; }
    QBindable<bool> bindableShowTechAccessOption() { return &m_showTechAccessOption; }

    Q_INVOKABLE void setPassword(const QString &password);
    // True when the typed code's MD5 digest is exactly the configured one.
    Q_INVOKABLE bool onTapAccess();
    Q_INVOKABLE bool onTogglePassword();

    // The technician access sheet's confirmation: checks the code and, when it
    // is right, opens the scanner (or, for a device, its configuration).
    Q_INVOKABLE bool confirmAccess();
    Q_INVOKABLE bool confirmDeviceAccess(const velanto::DeviceModel &device);
    Q_INVOKABLE void openImport();
    // Which entries apply, from the projects stored now: a drawer outlives the
    // projects it was made with (the scanner may delete the last one).
    Q_INVOKABLE void refreshOptions();

    // Shares the current project; yields its share code, or an empty text when
    // nothing was shared. Progress and failures go to `pageState`.
    [[nodiscard]] QCoro::Task<QString> onShareProject(QPointer<BaseController> pageState);
    // For the screens: runs onShareProject and tells its end with shareFinished.
    Q_INVOKABLE void shareProject(velanto::BaseController *pageState);
    // A factory restore is asked first: factoryRestoreConfirmationRequested,
    // then the answer back; a "yes" is factoryRestoreConfirmed.
    Q_INVOKABLE void askFactoryRestore();
    Q_INVOKABLE void factoryRestoreAnswered(const QVariant &answer);

signals:
    void factoryRestoreConfirmationRequested();
    void factoryRestoreConfirmed();
    void passwordChanged();
    void errorMessageChanged();
    void isPasswordVisibleChanged();
    void showShareOptionChanged();
    void showTechAccessOptionChanged();
    void shareFinished(const QString &code);

private:
    [[nodiscard]] QCoro::Task<void> shareAndTell(QPointer<BaseController> pageState);

    SettingsContract *m_settings;
    BoxStore *m_boxes;
    Router *m_router;
    DeploymentSettings m_deployment;
    HttpClient m_http;

    Q_OBJECT_BINDABLE_PROPERTY(OptionsBottomSheetController, QString, m_password,
                               &OptionsBottomSheetController::passwordChanged)
    Q_OBJECT_BINDABLE_PROPERTY(OptionsBottomSheetController, QString, m_errorMessage,
                               &OptionsBottomSheetController::errorMessageChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(OptionsBottomSheetController, bool, m_isPasswordVisible, false,
                                         &OptionsBottomSheetController::isPasswordVisibleChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(OptionsBottomSheetController, bool, m_showShareOption, false,
                                         &OptionsBottomSheetController::showShareOptionChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(OptionsBottomSheetController, bool, m_showTechAccessOption, false,
                                         &OptionsBottomSheetController::showTechAccessOptionChanged)
};

} // namespace velanto
