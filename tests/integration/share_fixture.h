#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <memory>

#include "core/box/box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "share_server.h"
#include "support/await_task.h"
#include "support/test_box_store.h"

// Two installations in one process: each documents folder has its own
// application box, and the share service stand-in runs on loopback. Only one
// folder is in use at a time (they share one box store).
namespace test {

class ShareFixture {
public:
    // `store`: an application's own store, else the test program's.
    explicit ShareFixture(velanto::BoxStore *store = nullptr)
        : boxes(store ? *store : boxStore()), server(storage.path())
    {
        server.listenOn(QHostAddress::LocalHost, 0);
    }
    ~ShareFixture() { awaitTask(boxes.closeAll()); }

    // Makes `folder` the documents folder and opens its application box.
    velanto::BoxSettings &use(QTemporaryDir &folder)
    {
        awaitTask(boxes.closeAll());
        boxes.setHomeDirectory(folder.path());
        settings = std::make_unique<velanto::BoxSettings>(awaitTask(velanto::BoxUtils::loadBox(boxes)));
        return *settings;
    }

    // The store is open and takes writes; what it holds, record by record.
    QString storeText()
    {
        QStringList text{settings->lastProjectId()};
        for (const velanto::ProjectModel &project : settings->projects())
            text << project.toString();
        return text.join(u'\n');
    }
    bool storeWorks()
    {
        if (!boxes.isBoxOpen(velanto::BoxUtils::kAppBox))
            return false;
        const bool before = settings->expandedViewMode();
        awaitTask(settings->setExpandedViewMode(!before));
        const bool flipped = settings->expandedViewMode() == !before;
        awaitTask(settings->setExpandedViewMode(before));
        return flipped;
    }

    // The store both installations open their boxes in, one at a time.
    velanto::BoxStore &boxes;
    QTemporaryDir storage;
    QTemporaryDir sender;
    QTemporaryDir receiver;
    velanto::sharesrv::ShareServer server;
    std::unique_ptr<velanto::BoxSettings> settings;
};

inline velanto::ProjectModel sampleProject(const QString &id, const QString &name)
{
    using namespace velanto;
    const DeviceModel master = DeviceModel::builder({.ip = "127.0.0.2", .macAddress = "a1b2c3", .name = "Sala",
                                                     .projectId = id, .projectName = name, .zoneCount = 8,
                                                     .serialNumber = "S1", .type = DeviceType::master,
                                                     .version = "1.0"});
    const DeviceModel slave = DeviceModel::builder({.ip = "127.0.0.4", .macAddress = "d4e5f6", .name = "Varanda",
                                                    .projectId = id, .projectName = name, .zoneCount = 4,
                                                    .serialNumber = "S2", .type = DeviceType::slave,
                                                    .version = "1.1"});
    return ProjectModel(id, name, {master, slave});
}

// One box frame around `payload` (key and value bytes), with a sound checksum.
inline QByteArray rawFrame(const QByteArray &payload)
{
    QByteArray frame(4, '\0');
    frame += payload;
    qToLittleEndian<quint32>(quint32(frame.size() + 4), frame.data());
    QByteArray crc(4, '\0');
    qToLittleEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(frame.constData()), uInt(frame.size()))),
                             crc.data());
    return frame + crc;
}

// A frame with a text key and raw value bytes.
inline QByteArray boxFrame(const QByteArray &key, const QByteArray &value)
{
    return rawFrame(char(1) + (char(key.size()) + key) + value);
}

} // namespace test
