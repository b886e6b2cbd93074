// Applying one full state sync of three eight-zone devices (the four "ZALL"
// replies of each) from the received texts to the stored project: reading
// the lines, merging them into the project and queueing its write.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "support/await_task.h"
#include "support/test_box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/models/reply_merge.h"
#include "core/utils/qz_reply_parser.h"

using namespace velanto;

namespace {

QString mac(int device)
{
    return QStringLiteral("a1b2c%1").arg(device);
}

// What one device sends for the four whole-device queries, one text each.
QStringList replies(int device, int round)
{
    QStringList texts;
    for (const char *word : {"qz_power_set", "qz_zone_channel_set", "qz_vol_set", "qz_bal_set"}) {
        QString text;
        for (int zone = 1; zone <= 8; ++zone) {
            QString value;
            const QString w = QLatin1String(word);
            if (w == QLatin1String("qz_power_set"))
                value = (zone + round) % 2 ? QStringLiteral("ON") : QStringLiteral("OFF");
            else if (w == QLatin1String("qz_zone_channel_set"))
                value = QStringLiteral("CH%1").arg((zone + round) % 8 + 1);
            else
                value = QString::number((zone * 7 + round) % 100);
            text += w + u',' + mac(device) + QStringLiteral(",Z%1,").arg(zone) + value + QStringLiteral("\r\n");
        }
        texts.append(text.remove(u'\r'));
    }
    return texts;
}

void BM_ApplyFullSync(benchmark::State &state)
{
    QTemporaryDir dir;
    test::boxStore().setHomeDirectory(dir.path());
    BoxSettings settings(test::awaitTask(BoxUtils::init(test::boxStore())));
    QList<DeviceModel> devices;
    for (int i = 0; i < 3; ++i)
        devices.append(DeviceModel::builder({.ip = QStringLiteral("127.0.0.%1").arg(190 + i),
                                             .macAddress = mac(i),
                                             .name = QStringLiteral("Device %1").arg(i),
                                             .projectId = QStringLiteral("P1"),
                                             .projectName = QStringLiteral("Casa"),
                                             .zoneCount = 8,
                                             .serialNumber = QStringLiteral("SN%1").arg(i),
                                             .type = i == 0 ? DeviceType::master : DeviceType::slave}));
    test::awaitTask(settings.saveProjects({ProjectModel(QStringLiteral("P1"), QStringLiteral("Casa"), devices)}));
    ProjectModel project = settings.projects().first();
    QList<EqualizerModel> presets = equalizerPresets();

    QList<QStringList> rounds;
    for (int round = 0; round < 2; ++round) {
        QStringList texts;
        for (int device = 0; device < 3; ++device)
            texts += replies(device, round);
        rounds.append(texts);
    }
    int round = 0;
    for (auto _ : state) {
        // Alternate values so that every text changes the project.
        for (const QString &text : rounds.at(round)) {
            const ReplyMerge merge = mergeReplies(project, QzCmdBuilder::parseResponse(text), presets);
            project = merge.project;
            presets = merge.presets;
            // Dropped: the write completes in the pause below.
            QCoro::Task<void> write = settings.saveProject(project);
        }
        round ^= 1;
        state.PauseTiming();
        // Let the store write its frames outside the measured part.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    test::awaitTask(BoxUtils::closeBox(test::boxStore()));
}
BENCHMARK(BM_ApplyFullSync)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The wire and trace logs would measure the terminal, not the sync.
    QLoggingCategory::setFilterRules(QStringLiteral("velanto.*.debug=false\nvelanto.*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
