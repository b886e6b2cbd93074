#include "modules/shared/controllers/import_data_page_controller.h"

#include <QPointer>

#include <algorithm>
#include <optional>

#include "core/box/box_store.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/qr_code.h"
#include "core/utils/log.h"
#include "core/utils/reactions.h"
#include "core/utils/task_failure.h"
#include "modules/controls/exchange/shared_project_box.h"

namespace velanto {

ImportDataPageController::ImportDataPageController(SettingsContract *settings, BoxStore *boxes, QUrl shareBaseUrl,
                                                   HttpClient http, QObject *parent)
    : BaseController(PageState::initial(), parent), m_settings(settings), m_boxes(boxes),
      m_shareBaseUrl(std::move(shareBaseUrl)),
      m_http(http)
{
    registerReactions(kOwner, {react([this] { m_isValidProjectId.setValue(m_code.value().size() == kCodeLength); },
                                     bindableCode())});
}

QString ImportDataPageController::onChangeCode(const QString &text)
{
    m_code.setValue(text);
    return text;
}

QCoro::Task<void> ImportDataPageController::onConfirmImport()
{
    return _import(QStringLiteral("QZ-") + m_code.value());
}

QCoro::Task<void> ImportDataPageController::handleBarCode(QString text)
{
    return _import(std::move(text));
}

QCoro::Task<void> ImportDataPageController::importQrImage(QString path)
{
    std::optional<QString> text;
    try {
        text = QrCode::decodeFile(path);
    } catch (const std::exception &e) {
        qCWarning(lcController).noquote() << "Cannot read the QR code image" << path << "-->" << e.what();
    }
    if (!text) {
        setError(AppException(QStringLiteral("Nenhum QR code encontrado na imagem")));
        co_return;
    }
    co_await _import(*text);
}

void ImportDataPageController::confirmImport()
{
    _start(onConfirmImport());
}

void ImportDataPageController::importImage(const QUrl &file)
{
    _start(importQrImage(file.isLocalFile() ? file.toLocalFile() : file.toString()));
}

void ImportDataPageController::_start(QCoro::Task<void> import)
{
    // _import records every failure in the page state; this only logs what
    // could still escape it.
    startDetached(this, std::move(import), lcController(), QStringLiteral("Import"));
}

void ImportDataPageController::dispose()
{
    baseDispose(kOwner);
    m_code.setValue(QString());
    m_isValidProjectId.setValue(false);
}

QCoro::Task<HttpResponse> ImportDataPageController::_download(QString code)
{
    // The barrier over the page offers to end the download.
    const HttpCancel cancel;
    _update(PageState::loading([cancel] { cancel.cancel(); }));
    HttpResponse response = co_await m_http.get(HttpClient::withPathSegment(m_shareBaseUrl, code), cancel);
    // Statuses from 500 on are failures of the request itself.
    if (response.status >= 500)
        throw AppException(QStringLiteral("O servidor respondeu com o status %1").arg(response.status));
    co_return response;
}

QCoro::Task<void> ImportDataPageController::_import(QString code)
{
    if (code.size() != 11 || !code.startsWith(QStringLiteral("QZ-"))) {
        setError(AppException(QStringLiteral("Código inválido")));
        co_return;
    }
    // The button is the only trigger, but a second press may come while the
    // first import swaps the boxes.
    if (m_importing)
        co_return;
    m_importing = true;
    QPointer<ImportDataPageController> self(this);
    SettingsContract *settings = m_settings;
    BoxStore *boxes = m_boxes;

    std::exception_ptr failure;
    try {
        const std::function<QCoro::Task<HttpResponse>()> download = [this, code] { return _download(code); };
        QCoro::Task<HttpResponse> downloading = run<HttpResponse>(download);
        HttpResponse response = co_await std::move(downloading);
        if (!self)
            co_return;
        const int status = response.status == 0 ? 500 : response.status;
        if (status >= 400) {
            m_importing = false;
            setError(AppException(QStringLiteral("Código não encontrado")));
            co_return;
        }

        // Runs to its end even when the page goes meanwhile.
        const QByteArray file = response.body;
        ProjectModel imported = co_await SharedProjectBox::read(*boxes, std::move(response.body));
        // Checked with the project before anything was written.
        const QList<SceneModel> scenes = SharedProjectBox::scenesOf(file, boxes->registry(), imported.id());
        // Read after the file: the store took writes while it was read, and
        // the list saved below must carry them.
        QList<ProjectModel> projects = settings->projects();
        const bool duplicate = std::any_of(projects.cbegin(), projects.cend(),
                                           [&](const ProjectModel &p) { return p.id() == imported.id(); });
        if (duplicate) {
            if (self) {
                m_importing = false;
                setError(AppException(QStringLiteral("Projeto ") + imported.name()
                                      + QStringLiteral(" já existe, exclua o projeto antigo para importar este")));
            }
            co_return;
        }
        SharedProjectBox::checkDevicesAreFree(imported, projects);
        projects.append(imported);
        co_await settings->saveProjects(projects);
        // Scenes a deleted project of the same id left behind are replaced too.
        if (!scenes.isEmpty() || !settings->scenes(imported.id()).isEmpty())
            co_await settings->saveScenes(imported.id(), scenes);
        co_await settings->setLastProjectId(imported.id());
        if (!SharedProjectBox::remove(*boxes))
            qCWarning(lcBox).noquote() << "Cannot delete" << SharedProjectBox::filePath(*boxes);
        if (self) {
            m_importing = false;
            _update(PageState::success());
        }
        co_return;
    } catch (const TransferCancelled &) {
        // Asked for while downloading, before anything was written: the page
        // is idle again (run saw to it) and has no failure to show.
        if (self)
            m_importing = false;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_importing = false;
        setError(failure);
    }
}

} // namespace velanto
