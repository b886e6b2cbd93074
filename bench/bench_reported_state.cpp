// A chatty device against the store: one reported change every millisecond for
// a while (28 s unless told otherwise), saved as the home page saves what the
// devices report, and what that costs the disk: frames written, compactions,
// file flushes and the file's size. "--at-once" saves every change at once,
// as user edits are saved, for comparison.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "core/box/box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/models/stored_layouts.h"
#include "support/await_task.h"

using namespace velanto;

namespace {

// One project of three eight-zone devices, as a real installation has.
ProjectModel installation()
{
    QList<DeviceModel> devices;
    for (int d = 0; d < 3; ++d)
        devices.append(DeviceModel::builder(
            {.ip = QStringLiteral("127.0.0.%1").arg(10 + d), .macAddress = QStringLiteral("a1b2c%1").arg(d),
             .name = d == 0 ? QStringLiteral("Master 1") : QStringLiteral("Slave %1").arg(d),
             .projectId = QStringLiteral("P1718012345600"), .projectName = QStringLiteral("Casa"), .zoneCount = 8,
             .serialNumber = QStringLiteral("ORV-12700000%1").arg(d),
             .type = d == 0 ? DeviceType::master : DeviceType::slave, .version = QStringLiteral("1.23")}));
    return ProjectModel(QStringLiteral("P1718012345600"), QStringLiteral("Casa"), devices);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool atOnce = args.contains(QStringLiteral("--at-once"));
    int seconds = 28;
    for (const QString &arg : args)
        if (arg.toInt() > 0)
            seconds = arg.toInt();

    QTemporaryDir dir;
    BoxStore store;
    registerStoredLayouts(store);
    store.setHomeDirectory(dir.path());
    const BoxPtr box = test::awaitTask(store.openBox(QStringLiteral("orvana_db")));
    BoxSettings settings(box);
    test::awaitTask(settings.saveProjects({installation()}));

    int changes = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer device;
    device.setTimerType(Qt::PreciseTimer);
    QObject::connect(&device, &QTimer::timeout, [&] {
        const ProjectModel project = settings.projects().at(0);
        QList<DeviceModel> devices = project.devices();
        QList<ZoneWrapperModel> wrappers = devices[0].zoneWrappers();
        wrappers[0] = wrappers[0].copyWith({.zone = wrappers[0].zone().copyWith({.volume = changes % 100})});
        devices[0] = devices[0].copyWith({.zoneWrappers = wrappers});
        const ProjectModel changed = project.copyWith(devices);
        QCoro::Task<void> write = atOnce ? settings.saveProject(changed) : settings.saveReportedProject(changed);
        (void)write;
        ++changes;
        if (elapsed.elapsed() >= seconds * 1000LL)
            app.quit();
    });
    device.start(1);
    app.exec();
    test::awaitTask(box->close());

    const BoxCounters &counters = box->counters();
    std::printf("%s: %d changes in %lld ms: %llu frames written, %llu compactions, %llu file flushes, "
                "file %lld bytes\n",
                atOnce ? "at once" : "reported", changes, static_cast<long long>(elapsed.elapsed()),
                static_cast<unsigned long long>(counters.framesWritten),
                static_cast<unsigned long long>(counters.compactions),
                static_cast<unsigned long long>(counters.syncs),
                static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("orvana_db.box"))).size()));
    return 0;
}
