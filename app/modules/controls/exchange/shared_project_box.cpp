#include "modules/controls/exchange/shared_project_box.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/box/binary_reader.h"
#include "core/box/box_store.h"
#include "core/box/frame_codec.h"
#include "core/box/record_adapter.h"
#include "core/box/value_tags.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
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

const QString kNotAProject = QStringLiteral("O arquivo baixado não é um projeto compartilhado válido");
const QString kNoProject = QStringLiteral("O arquivo compartilhado não contém um projeto");

// The store's own reason ("Not enough bytes available." …) is for the log;
// the user learns that the file is not a shared project.
[[noreturn]] void notABoxFile(std::exception_ptr reason)
{
    qCWarning(lcBox).noquote() << "Cannot open the downloaded file as a box:" << loggedFailure(reason);
    throw AppException(kNotAProject);
}

// A check of the file's content failed: its message is for the user.
struct Refusal : AppException {
    using AppException::AppException;
};

[[noreturn]] void refuse(const QString &message)
{
    // The message may name what the file holds (a device, a project).
    qCWarning(lcBox).noquote() << "Shared file refused:" << escapedControls(message);
    throw Refusal(message);
}

ProjectModel firstProjectOf(const QVariant &entry)
{
    if (entry.metaType() != QMetaType::fromType<QVariantList>())
        throw AppException(kNoProject);
    const QVariantList list = entry.toList();
    if (list.isEmpty() || list.first().metaType() != QMetaType::fromType<ProjectModel>())
        throw AppException(kNoProject);
    const ProjectModel project = list.first().value<ProjectModel>();
    if (project.id().isEmpty())
        throw AppException(kNoProject);
    return project;
}

QString deviceLabel(const DeviceModel &device)
{
    return device.name().isEmpty() ? device.serialNumber() : device.name();
}

// Every name the user gives ends in "name" ("projectName", "virtualname1");
// every other text is an identifier.
bool isName(const QString &field)
{
    return field.contains(QLatin1String("name"), Qt::CaseInsensitive);
}

// Walks every record the project holds through its stored layout, so that no
// field escapes the bounds, whichever record it belongs to.
void checkBounds(const QVariant &value, const QString &field, const TypeRegistry &registry)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QString>()) {
        const qsizetype length = value.toString().size();
        if (isName(field) && length > kMaxNameLength)
            refuse(QStringLiteral("O projeto compartilhado tem um nome longo demais"));
        if (!isName(field) && length > kMaxIdentifierLength)
            refuse(QStringLiteral("O projeto compartilhado tem um identificador longo demais"));
    } else if (type == QMetaType::fromType<QVariantList>()) {
        const QVariantList list = value.toList();
        if (list.size() > kMaxListLength)
            refuse(QStringLiteral("O projeto compartilhado tem uma lista longa demais"));
        for (const QVariant &element : list)
            checkBounds(element, field, registry);
    } else if (const auto *layout = dynamic_cast<const RecordAdapter *>(registry.adapterForType(type))) {
        const QVariantList values = layout->fieldValues(value);
        for (qsizetype i = 0; i < values.size() && i < layout->fields().size(); ++i)
            checkBounds(values[i], layout->fields()[i].name, registry);
    }
}

void checkProject(const ProjectModel &project, const TypeRegistry &registry)
{
    if (project.id().isEmpty())
        refuse(kNoProject);
    const QList<DeviceModel> &devices = project.devices();
    if (devices.isEmpty() || devices.size() > kMaxDevices)
        refuse(QStringLiteral("O projeto compartilhado deve ter de 1 a %1 dispositivos").arg(kMaxDevices));
    checkBounds(QVariant::fromValue(project), QString(), registry);
    QStringList serials;
    for (const DeviceModel &device : devices) {
        if (device.serialNumber().isEmpty())
            refuse(QStringLiteral("Um dispositivo do projeto compartilhado não tem número de série"));
        // A device that names another project would be saved into whichever
        // project holds its serial number.
        if (device.projectId() != project.id())
            refuse(QStringLiteral("O dispositivo %1 não pertence ao projeto compartilhado").arg(deviceLabel(device)));
        const qsizetype zones = device.zoneWrappers().size();
        if (zones != 4 && zones != 8)
            refuse(QStringLiteral("O dispositivo %1 não tem 4 nem 8 zonas").arg(deviceLabel(device)));
        if (serials.contains(device.serialNumber()))
            refuse(QStringLiteral("O dispositivo %1 aparece duas vezes no projeto compartilhado")
                       .arg(deviceLabel(device)));
        serials.append(device.serialNumber());
    }
}

// The one project of a "projects" value, read only once its list holds
// exactly one element whose encoding is within kMaxProjectBytes.
ProjectModel onlyProjectIn(QByteArrayView value, const TypeRegistry &registry)
{
    QByteArrayView element;
    {
        // The whole value is walked first, unbuilt: a length or a nesting it
        // cannot honour makes the file unreadable, whatever its shape.
        BinaryReader(value, &registry).skipValue();
        BinaryReader reader(value, &registry);
        if (reader.readByte() != ValueTag::List)
            refuse(kNoProject);
        const quint32 count = reader.readUint32();
        if (count == 0)
            refuse(kNoProject);
        if (count > 1)
            refuse(QStringLiteral("O arquivo compartilhado contém mais de um projeto"));
        const qsizetype start = reader.position();
        // Its size decides whether it is built at all.
        reader.skipValue();
        const qsizetype size = reader.position() - start;
        if (size > kMaxProjectBytes)
            refuse(QStringLiteral("O projeto compartilhado é grande demais"));
        element = value.sliced(start, size);
    }
    BinaryReader reader(element, &registry);
    const QVariant project = reader.readValue();
    if (project.metaType() != QMetaType::fromType<ProjectModel>())
        refuse(kNoProject);
    return project.value<ProjectModel>();
}

void replaceFile(const BoxStore &store, const QByteArray &bytes)
{
    const QString path = filePath(store);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppException(QStringLiteral("Não foi possível gravar o arquivo compartilhado: %1").arg(file.errorString()));
}

// Compaction leftovers go with the old file: the box starts empty.
void removeLeftovers(const BoxStore &store)
{
    QFile::remove(store.homeDirectory() + u'/' + BoxUtils::kSharedBox + QLatin1String(BoxStore::CompactionFileExtension));
    if (!remove(store))
        throw AppException(QStringLiteral("Não foi possível apagar o arquivo compartilhado anterior"));
}

// Built outside the coroutine: GCC 12 cannot keep a braced list's array in a
// coroutine frame.
QVariant onlyProject(const ProjectModel &project)
{
    return toVariantList(QList<ProjectModel>{project});
}

QVariant projectScenes(const QString &projectId, const QList<SceneModel> &scenes)
{
    return SceneExt::withProjectScenes(QVariant(), projectId, scenes);
}

// An open of a damaged exchange box keeps the bytes it cuts off beside it,
// as it does for any box. Those are a download, not the user's data: once an
// import failed nothing will read them, and they would stay in the documents
// folder for good. The application box's own cut files are the user's and
// are never touched here.
void removeCutFiles(const BoxStore &store)
{
    QDir folder(store.homeDirectory());
    const QString pattern = BoxUtils::kSharedBox + QStringLiteral(".cut-*") + QLatin1String(BoxStore::BoxFileExtension);
    const QStringList cut = folder.entryList({pattern}, QDir::Files);
    for (const QString &name : cut) {
        if (!folder.remove(name))
            qCWarning(lcBox).noquote() << "Cannot delete" << QDir::toNativeSeparators(folder.filePath(name));
    }
}

QByteArray readFile(const BoxStore &store)
{
    QFile file(filePath(store));
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Não foi possível ler o arquivo compartilhado: %1").arg(file.errorString()));
    return file.readAll();
}

} // namespace

QString filePath(const BoxStore &store)
{
    return store.boxFilePath(BoxUtils::kSharedBox);
}

ProjectModel projectOf(QByteArrayView file, const TypeRegistry &registry)
{
    if (file.size() > kMaxFileBytes)
        refuse(QStringLiteral("O arquivo compartilhado é grande demais"));
    ProjectModel project;
    try {
        ReadAllowance allowance(file.size());
        const FrameSpans found = FrameCodec::spans(file, allowance);
        // The file is exactly what the other installation uploaded: a damaged
        // tail is not cut off here but refused.
        if (found.keyFailure || found.validBytes != file.size())
            refuse(kNotAProject);
        const BoxKey projectsKey(BoxSettings::kProjects);
        const FrameSpan *latest = nullptr;
        for (const FrameSpan &frame : found.frames) {
            if (frame.key == projectsKey)
                latest = &frame;
        }
        if (!latest || latest->value.isEmpty())
            refuse(kNoProject);
        // Nothing but the project and its scenes is read from the file, and
        // nothing else is let into the exchange box, which is opened afterwards.
        for (const FrameSpan &frame : found.frames) {
            if (frame.key != projectsKey && frame.key != BoxKey(BoxSettings::kScenes))
                refuse(QStringLiteral("O arquivo compartilhado contém outros dados além do projeto"));
        }
        project = onlyProjectIn(latest->value, registry);
    } catch (const Refusal &) {
        throw;
    } catch (const AppException &) {
        notABoxFile(std::current_exception());
    }
    checkProject(project, registry);
    scenesOf(file, registry, project.id());
    return project;
}

QList<SceneModel> scenesOf(QByteArrayView file, const TypeRegistry &registry, const QString &projectId)
{
    QVariant value;
    try {
        ReadAllowance allowance(file.size());
        const FrameSpans found = FrameCodec::spans(file, allowance);
        const FrameSpan *latest = nullptr;
        for (const FrameSpan &frame : found.frames) {
            if (frame.key == BoxKey(BoxSettings::kScenes))
                latest = &frame;
        }
        if (!latest || latest->value.isEmpty())
            return {};
        if (latest->value.size() > kMaxScenesBytes)
            refuse(QStringLiteral("As cenas do projeto compartilhado são grandes demais"));
        // Walked unbuilt first, as the project is.
        BinaryReader(latest->value, &registry).skipValue();
        value = BinaryReader(latest->value, &registry).readValue();
    } catch (const Refusal &) {
        throw;
    } catch (const AppException &) {
        notABoxFile(std::current_exception());
    }
    const QList<std::pair<QString, QVariant>> projects = SceneExt::storedProjects(value);
    if (projects.isEmpty())
        return {};
    if (projects.size() > 1 || projects.first().first != projectId)
        refuse(QStringLiteral("As cenas do arquivo compartilhado não são deste projeto"));
    const QVariant stored = projects.first().second;
    if (stored.toList().size() > SceneExt::kMaxScenesPerProject)
        refuse(QStringLiteral("O projeto compartilhado tem mais de %1 cenas").arg(SceneExt::kMaxScenesPerProject));
    // A scene the store would leave out is not a scene this application wrote.
    const QList<SceneModel> scenes = SceneExt::fromStoredScenes(stored);
    if (stored.metaType().id() != QMetaType::QVariantList || scenes.size() != stored.toList().size())
        refuse(QStringLiteral("O projeto compartilhado tem uma cena inválida"));
    return scenes;
}

void checkDevicesAreFree(const ProjectModel &imported, const QList<ProjectModel> &stored)
{
    for (const DeviceModel &device : imported.devices()) {
        for (const ProjectModel &project : stored) {
            for (const DeviceModel &mine : project.devices()) {
                const bool sameSerial = !mine.serialNumber().isEmpty() && mine.serialNumber() == device.serialNumber();
                const bool sameMac = !mine.macAddress().isEmpty()
                                     && mine.macAddress().compare(device.macAddress(), Qt::CaseInsensitive) == 0;
                if (sameSerial || sameMac)
                    refuse(QStringLiteral("O dispositivo %1 já pertence ao projeto %2")
                               .arg(deviceLabel(device), project.name()));
            }
        }
    }
}

bool remove(const BoxStore &store)
{
    const QString path = filePath(store);
    return !QFile::exists(path) || QFile::remove(path);
}

QCoro::Task<QByteArray> write(BoxStore &store, ProjectModel project, QList<SceneModel> scenes)
{
    std::exception_ptr failure;
    try {
        // An exchange box left open by an exchange that died half-way goes first.
        co_await BoxUtils::closeBoxTmp(store);
        removeLeftovers(store);
        BoxPtr shared = co_await BoxUtils::loadBoxTmp(store);
        co_await shared->put(BoxSettings::kProjects, onlyProject(project));
        if (!scenes.isEmpty())
            co_await shared->put(BoxSettings::kScenes, projectScenes(project.id(), scenes));
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited outside the handler: a coroutine cannot wait inside one.
    co_await closeExchangeBox(store);
    if (failure)
        std::rethrow_exception(failure);
    co_return readFile(store);
}

QCoro::Task<ProjectModel> read(BoxStore &store, QByteArray bytes)
{
    std::exception_ptr failure;
    ProjectModel project;
    try {
        // Refused before anything is written or opened.
        projectOf(bytes, store.registry());
        co_await BoxUtils::closeBoxTmp(store);
        replaceFile(store, bytes);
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
    if (failure) {
        removeCutFiles(store);
        std::rethrow_exception(failure);
    }
    co_return project;
}

} // namespace velanto::SharedProjectBox
