// Box store against its floors: opening a worst-case application box against
// reading the file and computing its CRC-32; a put of the "projects" value
// against appending the same frame bytes; and one compaction of that box.
// `bench_box --write-worst-case-box PATH` writes that box to PATH instead.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "core/box/box_store.h"
#include "core/box/frame_codec.h"
#include "core/box/record_adapter.h"
#include "core/models/project_model.h"
#include "core/models/stored_layouts.h"
#include "support/await_task.h"

using namespace velanto;

namespace {

// Three projects of three eight-zone devices, with mono pairs, groups and links.
// `addresses` places the devices (a pattern with the device's number).
QVariantList realisticProjects(const QString &addresses = QStringLiteral("192.168.0.%1"))
{
    QList<ProjectModel> projects;
    for (int p = 0; p < 3; ++p) {
        const QString projectId = QStringLiteral("P17180123456%1").arg(p);
        QList<DeviceModel> devices;
        for (int d = 0; d < 3; ++d) {
            const QString mac = QStringLiteral("a1b2%1%2").arg(p).arg(d);
            DeviceModel device = DeviceModel::builder(
                {.ip = addresses.arg(10 + d), .macAddress = mac,
                 .name = d == 0 ? "Master 1" : QStringLiteral("Slave %1").arg(d), .projectId = projectId,
                 .projectName = "Casa de praia", .zoneCount = 8,
                 .serialNumber = QStringLiteral("ORV-1270000000%1%2").arg(p).arg(d),
                 .type = d == 0 ? DeviceType::master : DeviceType::slave, .version = "1.23"});
            QList<ZoneWrapperModel> wrappers = device.zoneWrappers();
            // Indexes 1, 4, 7 and so on become mono, and the wrappers between them keep the mode
            // the builder gave them.
            for (int w = 1; w < wrappers.size(); w += 3)
                wrappers[w] = wrappers[w].copyWith({.mode = ZoneMode::mono});
            // The wrappers go back into the device before its groups and zones are read, so that
            // the groups below are filled from the zones as they stand after the mono change.
            device = device.copyWith({.zoneWrappers = wrappers});
            QList<ZoneGroupModel> groups = device.groups();
            const QList<ZoneModel> zones = device.zones();
            // The fixed indexes need at least two groups and seven zones in each device; a smaller
            // zoneCount above would break them.
            groups[0] = groups[0].copyWith(QStringLiteral("Sala e cozinha"), QList<ZoneModel>{zones.at(0), zones.at(3)});
            groups[1] = groups[1].copyWith(QStringLiteral("Varanda"), QList<ZoneModel>{zones.at(5), zones.at(6)});
            devices.append(device.copyWith({.groups = groups}));
        }
        projects.append(ProjectModel(projectId, QStringLiteral("Projeto %1").arg(p), devices));
    }
    return toVariantList(projects);
}

// A temporary directory, a store that keeps its boxes there, and the value to be written. The
// directory is declared before the store, so it is destroyed after it, and the box files outlive
// the store that uses them.
struct Fixture {
    QTemporaryDir dir;
    BoxStore store;
    QVariantList projects;

    explicit Fixture(QVariantList values = realisticProjects()) : projects(std::move(values))
    {
        // Frames are encoded and decoded through the store's registry, so the layouts are
        // registered before a box is opened.
        registerStoredLayouts(store);
        store.setHomeDirectory(dir.path());
    }

    // "projects" overwritten until one more write would compact the box.
    void fillToJustBeforeCompaction(const QString &name)
    {
        BoxPtr box = test::awaitTask(store.openBox(name));
        // This is the id of the first project in the list. The two small entries are written in
        // the same way in putsUntilCompaction(), so that the count measured there also holds for
        // this box.
        test::awaitTask(box->put("lastProjectId", QStringLiteral("P171801234560")));
        test::awaitTask(box->put("expandedViewMode", false));
        // Starting at 1 leaves out the put that would compact: if the fifth put compacts, this
        // loop does four. The first check of the condition may run the whole measurement in a
        // second box; later checks read the stored count.
        for (int i = 1; i < putsUntilCompaction(); ++i)
            test::awaitTask(box->put("projects", projects));
        test::awaitTask(box->close());
    }

    // How many puts of "projects" compact the application box (compaction
    // waits for the stale bytes, so this depends on the size of the value).
    int putsUntilCompaction()
    {
        if (m_putsUntilCompaction > 0)
            return m_putsUntilCompaction;
        // The count is found by trial in a box of its own, which is deleted afterwards. The put
        // after which the counter is no longer 0 is included, so the result is the number of the
        // put that compacts, not of the last one before it.
        BoxPtr box = test::awaitTask(store.openBox("measure_case"));
        test::awaitTask(box->put("lastProjectId", QStringLiteral("P171801234560")));
        test::awaitTask(box->put("expandedViewMode", false));
        while (box->counters().compactions == 0) {
            test::awaitTask(box->put("projects", projects));
            ++m_putsUntilCompaction;
        }
        test::awaitTask(box->close());
        QFile::remove(store.boxFilePath("measure_case"));
        return m_putsUntilCompaction;
    }

private:
    // 0 means not measured yet. The count belongs to this fixture's value, since a value of
    // another size compacts after another number of puts.
    int m_putsUntilCompaction = 0;
};

Fixture &fixture()
{
    // Built on the first call, which comes from a benchmark and so after main() has created the
    // application object. All benchmarks share its directory, store and measured count, and keep
    // apart by using box names of their own.
    static Fixture f;
    return f;
}

void BM_OpenWorstCaseBox(benchmark::State &state)
{
    Fixture &f = fixture();
    // The framework calls this function several times; the box is built once.
    static const bool filled = (f.fillToJustBeforeCompaction("open_case"), true);
    benchmark::DoNotOptimize(filled);
    for (auto _ : state) {
        BoxPtr box = test::awaitTask(f.store.openBox("open_case"));
        benchmark::DoNotOptimize(box->get("projects"));
        // Only opening and the first read are timed. The box is closed with the clock stopped, so
        // that each round opens it anew.
        state.PauseTiming();
        test::awaitTask(box->close());
        state.ResumeTiming();
    }
    state.counters["fileBytes"] = QFile(f.store.boxFilePath("open_case")).size();
}

void BM_OpenFloor_ReadAndCrc(benchmark::State &state)
{
    Fixture &f = fixture();
    // Reads the box that BM_OpenWorstCaseBox has filled, so that benchmark has to run first.
    const QString path = f.store.boxFilePath("open_case");
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), bytes.size()));
    }
}

void BM_PutProjects(benchmark::State &state)
{
    Fixture &f = fixture();
    BoxPtr box = test::awaitTask(f.store.openBox("put_case"));
    int writes = 0;
    for (auto _ : state) {
        test::awaitTask(box->put("projects", f.projects));
        // Keep compaction out of the measured puts.
        if (++writes == std::max(1, f.putsUntilCompaction() - 2)) {
            // A closed and deleted file makes the next open start an empty box, and the count
            // starts over with it. With compaction at the fifth put, the box is replaced after
            // three. The lower bound of 1 keeps the comparison reachable when the count is 2 or
            // less.
            state.PauseTiming();
            test::awaitTask(box->close());
            QFile::remove(f.store.boxFilePath("put_case"));
            box = test::awaitTask(f.store.openBox("put_case"));
            writes = 0;
            state.ResumeTiming();
        }
    }
    test::awaitTask(box->close());
}

// The everyday case: one device of the list changed since the last save.
void BM_PutProjectsOneDeviceChanged(benchmark::State &state)
{
    Fixture &f = fixture();
    BoxPtr box = test::awaitTask(f.store.openBox("put_changed_case"));
    int writes = 0;
    for (auto _ : state) {
        // Building the changed list is not part of a save, so it happens with the clock stopped.
        // Each round starts from the fixture's unchanged projects and renames only the first
        // device of the first project, by the number of writes so far.
        state.PauseTiming();
        QList<ProjectModel> projects;
        for (const QVariant &v : f.projects)
            projects.append(v.value<ProjectModel>());
        QList<DeviceModel> devices = projects[0].devices();
        devices[0] = devices[0].copyWith({.name = QStringLiteral("Master %1").arg(writes)});
        projects[0] = projects[0].copyWith(devices);
        const QVariantList value = toVariantList(projects);
        state.ResumeTiming();
        test::awaitTask(box->put("projects", value));
        if (++writes == std::max(1, f.putsUntilCompaction() - 2)) {
            state.PauseTiming();
            test::awaitTask(box->close());
            QFile::remove(f.store.boxFilePath("put_changed_case"));
            box = test::awaitTask(f.store.openBox("put_changed_case"));
            writes = 0;
            state.ResumeTiming();
        }
    }
    test::awaitTask(box->close());
}

void BM_PutFloor_AppendSameBytes(benchmark::State &state)
{
    Fixture &f = fixture();
    // Encoded once, outside the loop, so that only the write itself is timed. O_TRUNC empties the
    // file each time the framework calls this function, and O_APPEND then lets it grow by one
    // frame a round.
    const QByteArray frame = FrameCodec::encode(QStringLiteral("projects"), f.projects, f.store.registry());
    const QString path = f.dir.filePath("floor.bin");
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_TRUNC, 0644);
    for (auto _ : state)
        benchmark::DoNotOptimize(::write(fd, frame.constData(), frame.size()));
    ::close(fd);
    state.counters["frameBytes"] = frame.size();
}

void BM_EncodeProjectsFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameCodec::encode(QStringLiteral("projects"), f.projects, f.store.registry()));
}

void BM_DecodeProjectsFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    const QByteArray frame = FrameCodec::encode(QStringLiteral("projects"), f.projects, f.store.registry());
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameCodec::decodeAll(frame, f.store.registry()));
}

void BM_CompactWorstCaseBox(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // The file of the round before has already been compacted; without removing it, the puts
        // would not start from an empty box and the count would be off.
        QFile::remove(f.store.boxFilePath("compact_case"));
        f.fillToJustBeforeCompaction("compact_case");
        BoxPtr box = test::awaitTask(f.store.openBox("compact_case"));
        state.ResumeTiming();
        // This put triggers compaction; it completes after it.
        test::awaitTask(box->put("projects", f.projects));
        state.PauseTiming();
        // Exactly one compaction must have run since this box was opened. None means the box was
        // not filled far enough, and the time would be that of a plain put.
        if (box->counters().compactions != 1)
            state.SkipWithError("compaction did not run");
        test::awaitTask(box->close());
        state.ResumeTiming();
    }
}

} // namespace

// Benchmarks run in the order of registration, which puts the one that fills open_case ahead of
// the floor that reads it.
BENCHMARK(BM_OpenWorstCaseBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFloor_ReadAndCrc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutProjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutProjectsOneDeviceChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutFloor_AppendSameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeProjectsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeProjectsFrame)->Unit(benchmark::kMicrosecond);
// The number of rounds is fixed because each one refills a whole box with the clock stopped. Left
// to itself, the framework would add rounds until enough measured time had passed, and the refills
// would dominate the run.
BENCHMARK(BM_CompactWorstCaseBox)->Unit(benchmark::kMillisecond)->Iterations(20);

// The worst-case box as the program's own store, for measuring its start-up
// with it (bench/report). Its devices sit on loopback addresses where nothing
// listens, so that the program's connection attempts stay on this machine.
int writeWorstCaseBox(const QString &path)
{
    // A fixture of its own, not the shared one: its addresses have another length, so the puts
    // until compaction are measured again for this value.
    Fixture f(realisticProjects(QStringLiteral("127.0.9.%1")));
    f.fillToJustBeforeCompaction("orvana_db");
    // QFile::copy() does not overwrite, so an older file at the path has to go first. The copy is
    // made while the fixture exists, since its directory is deleted with it.
    QFile::remove(path);
    if (!QFile::copy(f.store.boxFilePath("orvana_db"), path)) {
        std::fprintf(stderr, "bench_box: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before the framework reads the arguments, so that it does not see this option. The
    // exit status is 1 if the box could not be written.
    if (argc == 3 && std::strcmp(argv[1], "--write-worst-case-box") == 0)
        return writeWorstCaseBox(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
