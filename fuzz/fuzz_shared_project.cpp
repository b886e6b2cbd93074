// Feeds arbitrary bytes to the check of a downloaded shared project, as a
// whole file and as the value of its "projects" frame: the file is read as far
// as the check goes and the project it yields is compared with a stored
// project. A refusal must be an AppException; anything else (crash,
// sanitizer report, hang, memory beyond the limit) is a bug. A project that
// passes must keep every bound the check promises.

#include "core/box/box_store.h"
#include "core/box/frame_codec.h"
#include "core/models/project_model.h"
#include "core/models/stored_layouts.h"
#include "core/utils/app_exception.h"
#include "modules/controls/exchange/shared_project_box.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

velanto::BoxStore &store()
{
    static velanto::BoxStore *instance = [] {
        auto *s = new velanto::BoxStore;
        velanto::registerStoredLayouts(*s);
        return s;
    }();
    return *instance;
}

// The user's own project, whose devices an import may not take.
const QList<velanto::ProjectModel> &stored()
{
    static const QList<velanto::ProjectModel> projects = [] {
        const velanto::DeviceModel master = velanto::DeviceModel::builder(
            {.ip = "127.0.0.2", .macAddress = "a1b2c3", .name = "Sala", .projectId = "P1", .projectName = "Loja",
             .zoneCount = 8, .serialNumber = "S1", .type = velanto::DeviceType::master, .version = "1.0"});
        return QList<velanto::ProjectModel>{velanto::ProjectModel("P1", "Loja", {master})};
    }();
    return projects;
}

// The bytes as the value of a sound "projects" frame: the checksum would keep
// nearly every mutation away from the project otherwise.
QByteArray projectsFrame(QByteArrayView value)
{
    QByteArray frame(4, '\0');
    frame += QByteArrayView("\x01\x08projects", 10);
    frame += value;
    qToLittleEndian<quint32>(quint32(frame.size() + 4), frame.data());
    QByteArray crc(4, '\0');
    qToLittleEndian<quint32>(velanto::FrameCodec::checksum(frame), crc.data());
    return frame + crc;
}

void check(QByteArrayView file)
{
    namespace Shared = velanto::SharedProjectBox;
    velanto::ProjectModel project;
    try {
        project = Shared::projectOf(file, store().registry());
    } catch (const velanto::AppException &) {
        return;
    }
    const QList<velanto::DeviceModel> &devices = project.devices();
    if (project.id().isEmpty() || devices.isEmpty() || devices.size() > Shared::kMaxDevices
        || project.name().size() > Shared::kMaxNameLength)
        __builtin_trap();
    for (const velanto::DeviceModel &device : devices) {
        const qsizetype zones = device.zoneWrappers().size();
        if (device.projectId() != project.id() || (zones != 4 && zones != 8)
            || device.serialNumber().size() > Shared::kMaxIdentifierLength
            || device.groups().size() > Shared::kMaxListLength)
            __builtin_trap();
    }
    try {
        Shared::checkDevicesAreFree(project, stored());
    } catch (const velanto::AppException &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(bytes);
    check(projectsFrame(bytes));
    return 0;
}
