#pragma once

#include <QProperty>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "core/interactor/controllers/base_controller.h"
#include "core/platform/http_client.h"

namespace velanto {

class BoxStore;
class SettingsContract;

// Imports a shared project by its share code; one per import page. Failures
// become the page's error state; a successful import ends in SuccessState.
class ImportDataPageController : public velanto::BaseController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Controllers come from the service registry")
    Q_PROPERTY(QString code READ code NOTIFY codeChanged BINDABLE bindableCode)
    Q_PROPERTY(bool isValidProjectId READ isValidProjectId NOTIFY isValidProjectIdChanged
                   BINDABLE bindableIsValidProjectId)
public:
    static inline const QString kOwner = QStringLiteral("ImportDataPageController");
    static constexpr int kCodeLength = 8;

    // `shareBaseUrl`: the shared-file storage; a code is fetched from it
    // followed by the full share code.
    // `boxes`: where the downloaded file is read (the application box is
    // reopened there afterwards).
    ImportDataPageController(SettingsContract *settings, BoxStore *boxes, QUrl shareBaseUrl,
                             HttpClient http = HttpClient(), QObject *parent = nullptr);

    QString code() const { return m_code.value(); }
    bool isValidProjectId() const { return m_isValidProjectId.value(); }
    QBindable<QString> bindableCode() { return &m_code; }
    QBindable<bool> bindableIsValidProjectId() { return &m_isValidProjectId; }

    Q_INVOKABLE QString onChangeCode(const QString &text);
    // Imports "QZ-" followed by `code`.
    [[nodiscard]] QCoro::Task<void> onConfirmImport();
    // Imports a scanned text as a full share code.
    [[nodiscard]] QCoro::Task<void> handleBarCode(QString text);
    // Reads the QR code in a PNG or JPEG file and imports its text.
    [[nodiscard]] QCoro::Task<void> importQrImage(QString path);

    // For the page: the operations above, not awaited.
    Q_INVOKABLE void confirmImport();
    Q_INVOKABLE void importImage(const QUrl &file);

    Q_INVOKABLE void dispose();

signals:
    void codeChanged();
    void isValidProjectIdChanged();

private:
    [[nodiscard]] QCoro::Task<void> _import(QString code);
    [[nodiscard]] QCoro::Task<HttpResponse> _download(QString code);
    void _start(QCoro::Task<void> import);

    SettingsContract *m_settings;
    BoxStore *m_boxes;
    QUrl m_shareBaseUrl;
    HttpClient m_http;
    bool m_importing = false;

    Q_OBJECT_BINDABLE_PROPERTY(ImportDataPageController, QString, m_code, &ImportDataPageController::codeChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ImportDataPageController, bool, m_isValidProjectId, false,
                                         &ImportDataPageController::isValidProjectIdChanged)
};

} // namespace velanto
