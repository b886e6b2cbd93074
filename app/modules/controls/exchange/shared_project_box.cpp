#include "modules/controls/exchange/shared_project_box.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/box/box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/box/record_adapter.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

namespace velanto::SharedProjectBox {

namespace {

// A failure to close the exchange box is only logged: its file has done its
// work, and the next exchange replaces it.
QCoro::Task<void> closeExchangeBox(BoxStore &store)
{
    try {
        co_await BoxUtils::closeBoxTmp(store);
    } catch (const std::exception &e) {
        qCWarning(lcBox).noquote() << "Cannot close the exchange box:" << e.what();
    }
}

// The store's own reason ("Not enough bytes available." …) is for the log;
// the user learns that the file is not a shared project.
[[noreturn]] void notABoxFile(std::exception_ptr reason)
{
    qCWarning(lcBox).noquote() << "Cannot open the downloaded file as a box:" << failureText(reason);
    throw AppException(QStringLiteral("O arquivo baixado não é um projeto compartilhado válido"));
}

ProjectModel firstProjectOf(const QVariant &entry)
{
    const QString wrongShape = QStringLiteral("O arquivo compartilhado não contém um projeto");
    if (entry.metaType() != QMetaType::fromType<QVariantList>())
        throw AppException(wrongShape);
    const QVariantList list = entry.toList();
    if (list.isEmpty() || list.first().metaType() != QMetaType::fromType<ProjectModel>())
        throw AppException(wrongShape);
    const ProjectModel project = list.first().value<ProjectModel>();
    if (project.id().isEmpty())
        throw AppException(wrongShape);
    return project;
}

void replaceFile(const QByteArray &bytes)
{
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppException(QStringLiteral("Não foi possível gravar o arquivo compartilhado: %1").arg(file.errorString()));
}

// Compaction leftovers go with the old file: the box starts empty.
void removeLeftovers()
{
    QFile::remove(BoxUtils::documentsDirectory() + u'/' + BoxUtils::kSharedBox
                  + QLatin1String(BoxStore::CompactionFileExtension));
    if (!remove())
        throw AppException(QStringLiteral("Não foi possível apagar o arquivo compartilhado anterior"));
}

// Built outside the coroutine: GCC 12 cannot keep a braced list's array in a
// coroutine frame.
QVariant onlyProject(const ProjectModel &project)
{
    return toVariantList(QList<ProjectModel>{project});
}

QByteArray readFile()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Não foi possível ler o arquivo compartilhado: %1").arg(file.errorString()));
    return file.readAll();
}

} // namespace

QString filePath()
{
    return BoxUtils::documentsDirectory() + u'/' + BoxUtils::kSharedBox + QLatin1String(BoxStore::BoxFileExtension);
}

bool remove()
{
    return !QFile::exists(filePath()) || QFile::remove(filePath());
}

QCoro::Task<QByteArray> write(BoxStore &store, ProjectModel project)
{
    std::exception_ptr failure;
    try {
        // An exchange box left open by an exchange that died half-way goes first.
        co_await BoxUtils::closeBoxTmp(store);
        removeLeftovers();
        BoxPtr shared = co_await BoxUtils::loadBoxTmp(store);
        co_await shared->put(BoxSettings::kProjects, onlyProject(project));
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited outside the handler: a coroutine cannot wait inside one.
    co_await closeExchangeBox(store);
    if (failure)
        std::rethrow_exception(failure);
    co_return readFile();
}

QCoro::Task<ProjectModel> read(BoxStore &store, QByteArray bytes)
{
    std::exception_ptr failure;
    ProjectModel project;
    try {
        co_await BoxUtils::closeBoxTmp(store);
        replaceFile(bytes);
        BoxPtr shared;
        try {
            shared = co_await BoxUtils::loadBoxTmp(store);
        } catch (...) {
            notABoxFile(std::current_exception());
        }
        project = firstProjectOf(shared->get(BoxSettings::kProjects));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await closeExchangeBox(store);
    if (failure)
        std::rethrow_exception(failure);
    co_return project;
}

} // namespace velanto::SharedProjectBox
