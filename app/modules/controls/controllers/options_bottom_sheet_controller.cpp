/*
 * Drives an options sheet: it decides which options are shown, checks the technician password
 * before opening protected pages, and shares the current project by upload. Sharing writes the
 * project to a temporary box file, posts it with a share code, deletes the file and announces the
 * code through a signal. Its progress and failures go to the state of the page passed in, not to
 * the sheet's own. The share coroutine works on copies and guarded pointers, because the sheet can
 * close while the upload runs.
 */
#include "modules/controls/controllers/options_bottom_sheet_controller.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

#include "core/extensions/string_ext.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/router.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"
#include "core/utils/reactions.h"
#include "modules/controls/exchange/shared_project_box.h"

namespace velanto {

namespace {

// The "fileUrl" of a successful upload answer, or nothing when the answer is
// not one: a JSON object whose "body" is present and is itself JSON text.
std::optional<QString> uploadedFileUrl(const QByteArray &answer)
{
    // Input that is not JSON gives an empty object here, so it ends in the missing "body" case
    // without a separate check.
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    const QJsonValue body = object.value(QStringLiteral("body"));
    if (body.isUndefined() || body.isNull())
        return std::nullopt;
    // The body is parsed a second time because it is text: {"body":"{\"fileUrl\":\"u\"}"} yields
    // u. A body that is not a string becomes an empty text, fails to parse and gives nothing.
    const QJsonDocument inner = QJsonDocument::fromJson(body.toString().toUtf8());
    if (!inner.isObject())
        return std::nullopt;
    return inner.object().value(QStringLiteral("fileUrl")).toString();
}

// {"content": the file in Base64, "filename": the share code}, nothing more.
QByteArray uploadBody(const QByteArray &file, const QString &code)
{
    QJsonObject body;
    // Base64 consists of ASCII characters only, so the Latin-1 conversion loses nothing.
    body.insert(QStringLiteral("content"), QString::fromLatin1(file.toBase64()));
    body.insert(QStringLiteral("filename"), code);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void logUploadError(const HttpResponse &response)
{
    qCCritical(lcController).noquote() << "File Upload error --> " + QString::number(response.status) + u' '
                                              + loggedText(withShortShareCodes(QString::fromUtf8(response.body)));
}

} // namespace

OptionsBottomSheetController::OptionsBottomSheetController(SettingsContract *settings, BoxStore *boxes, Router *router,
                                                           DeploymentSettings deployment, HttpClient http,
                                                           QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings), m_boxes(boxes), m_router(router),
      m_deployment(std::move(deployment)), m_http(http)
{
    // The options are set once here; the reaction below then clears an old "Senha inválida" as
    // soon as the password changes.
    refreshOptions();
    registerReactions(kOwner, {react([this] {
                                   (void)m_password.value();
                                   m_errorMessage.setValue(QString());
                               },
                                     bindablePassword())});
}

void OptionsBottomSheetController::refreshOptions()
{
    guarded("refreshOptions", [this] {
        // A snapshot of the stored projects: it has to be called again after one is added or
        // removed. Both options depend on the same condition.
        const bool anyProject = !m_settings->projects().isEmpty();
        m_showShareOption.setValue(anyProject);
        m_showTechAccessOption.setValue(anyProject);
    });
}

void OptionsBottomSheetController::setPassword(const QString &password)
{
    m_password.setValue(password);
}

// Compares the digest of the typed password with the configured one. Success only hides the
// password again; opening a page is left to confirmAccess and confirmDeviceAccess.
bool OptionsBottomSheetController::onTapAccess()
{
    // Exact: a digest configured in upper case never matches.
    if (StringExt::getMd5(m_password.value()) == m_deployment.technicianAccessDigest) {
        m_isPasswordVisible.setValue(false);
        return true;
    }
    m_errorMessage.setValue(QStringLiteral("Senha inválida"));
    return false;
}

bool OptionsBottomSheetController::onTogglePassword()
{
    // Returns the state after the change, so the caller need not read it again.
    m_isPasswordVisible.setValue(!m_isPasswordVisible.value());
    return m_isPasswordVisible.value();
}

bool OptionsBottomSheetController::confirmAccess()
{
    // On a wrong password onTapAccess has already set the message, and no page is opened.
    if (!onTapAccess())
        return false;
    m_errorMessage.setValue(QString());
    m_router->push(Router::kScanner);
    return true;
}

bool OptionsBottomSheetController::confirmDeviceAccess(const DeviceModel &device)
{
    if (!onTapAccess())
        return false;
    // The device travels as a route argument inside a QVariant, so the configuration page receives
    // the model itself rather than an id to look up.
    m_router->push(Router::kDeviceConfiguration, {{QStringLiteral("device"), QVariant::fromValue(device)}});
    return true;
}

void OptionsBottomSheetController::openImport()
{
    m_router->push(Router::kImportData);
}

// Returns the share code, or an empty string when there was nothing to share, the user cancelled
// or the upload failed. The caller tells these apart only by the page state, as no failure leaves
// this coroutine.
QCoro::Task<QString> OptionsBottomSheetController::onShareProject(QPointer<BaseController> pageState)
{
    // Copies: the sharing outlives a sheet that is closed meanwhile.
    SettingsContract *settings = m_settings;
    BoxStore *boxes = m_boxes;
    const QUrl uploadUrl = m_deployment.uploadUrl;
    const HttpClient http = m_http;
    // The page may close during the upload; reports are then dropped while the sharing runs on.
    auto report = [pageState](const PageState &state) {
        if (pageState)
            pageState->_update(state);
    };
    const HttpCancel cancel;
    // The loading state gets its own copy of `cancel` and the request another, so stopping works
    // only because the copies share one state.
    report(PageState::loading([cancel] { cancel.cancel(); }));

    std::exception_ptr failure;
    bool cancelled = false;
    try {
        const QList<ProjectModel> projects = settings->projects();
        if (projects.isEmpty()) {
            report(PageState::initial());
            co_return QString();
        }
        const QString lastProjectId = settings->lastProjectId();
        auto current = std::find_if(projects.cbegin(), projects.cend(),
                                    [&](const ProjectModel &p) { return p.id() == lastProjectId; });
        // The last project id can point to a project that is not in the list; this throw is
        // handled below like an upload failure.
        if (current == projects.cend())
            throw AppException(QStringLiteral("Nenhum projeto atual para compartilhar"));

        QByteArray file = co_await SharedProjectBox::write(*boxes, *current, settings->scenes(current->id()));
        const QString code = StringExt::toProjectId(lastProjectId);
        HttpResponse response = co_await http.postJson(uploadUrl, uploadBody(file, code), cancel);
        // An answer came: the file has done its work, whatever the answer says.
        if (!SharedProjectBox::remove(*boxes))
            qCWarning(lcBox).noquote() << "Cannot delete" << SharedProjectBox::filePath(*boxes);

        // The body is examined only for status 200; any other status counts as a failed upload
        // whatever the body says.
        const std::optional<QString> fileUrl =
            response.status == 200 ? uploadedFileUrl(response.body) : std::optional<QString>();
        if (!fileUrl) {
            logUploadError(response);
            throw AppException(kUploadError);
        }
        qCDebug(lcController).noquote() << "RESPONSE --> " + loggedText(withShortShareCodes(*fileUrl));
        report(PageState::initial());
        co_return code;
    } catch (const TransferCancelled &) {
        cancelled = true;
    } catch (...) {
        // Kept for the code after the handlers, which logs it and passes the same exception to the
        // page state.
        failure = std::current_exception();
    }
    if (cancelled) {
        // The user's choice, not a failure: the screen is idle again and no
        // file of a share that never happened stays behind.
        if (!SharedProjectBox::remove(*boxes))
            qCWarning(lcBox).noquote() << "Cannot delete" << SharedProjectBox::filePath(*boxes);
        report(PageState::initial());
        co_return QString();
    }
    qCCritical(lcController).noquote() << "Share failed -->" << loggedFailure(failure);
    report(PageState::error(failure));
    co_return QString();
}

void OptionsBottomSheetController::askFactoryRestore()
{
    emit factoryRestoreConfirmationRequested();
}

void OptionsBottomSheetController::factoryRestoreAnswered(const QVariant &answer)
{
    // A refusal or a dismissed dialog emits nothing, so listeners hear only of a confirmed
    // restore.
    if (answer.toBool())
        emit factoryRestoreConfirmed();
}

void OptionsBottomSheetController::shareProject(BaseController *pageState)
{
    startDetached(this, shareAndTell(QPointer<BaseController>(pageState)), lcController(),
                  QStringLiteral("shareProject"));
}

// Awaits the sharing and then announces the result, also when it is empty, so that a waiting view
// gets an end in every case while this controller lives.
QCoro::Task<void> OptionsBottomSheetController::shareAndTell(QPointer<BaseController> pageState)
{
    QPointer<OptionsBottomSheetController> self(this);
    QString code;
    try {
        QCoro::Task<QString> sharing = onShareProject(pageState);
        code = co_await std::move(sharing);
    } catch (...) {
        // onShareProject reports its failures itself.
    }
    // The sheet can be destroyed during the upload; without this check the signal would be emitted
    // on a deleted object.
    if (self)
        emit self->shareFinished(code);
}

} // namespace velanto
