// Recalling a scene on the home page against three simulated devices, from
// the action to the last device's confirmation: the scene covers every listed
// zone, six of which differ (two per device). The first run prints the lines
// the devices received. The devices serve on 127.0.0.180-182, so run it in a
// network namespace of its own: tests/netns_run.sh build/bench/bench_scene_recall
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>

#include "support/home_fixture.h"

using namespace velanto;

namespace {

void BM_RecallScene(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("velanto.*.debug=false\nvelanto.*.info=false"));
    testsupport::HomeFixture f;
    if (!f.start(180)) {
        state.SkipWithError("the simulated devices cannot start");
        return;
    }
    HomePageController &home = *f.controller;
    test::awaitTask(home.openSocketConnections());
    home.refresh();
    test::awaitTask(home.whenDone());
    QCoreApplication::processEvents();
    if (!home.scenes()->save(QStringLiteral("Jantar"))) {
        state.SkipWithError("the scene was not saved");
        return;
    }
    bool printed = false;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Two zones of each device changed by another controller, followed by the page.
        for (int d = 0; d < 3; ++d)
            for (const QString &zone : {QStringLiteral("Z1"), QStringLiteral("Z4")})
                f.devices[d].sim->announceChange(QStringLiteral("qz_vol_set"),
                                                 {zone, QString::number(10 + round % 2)});
        const int value = 10 + round % 2;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000
               && !(f.liveZone(0, "Z4")->volume() == value && f.liveZone(1, "Z4")->volume() == value
                    && f.liveZone(2, "Z4")->volume() == value))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (testsupport::SimDevice &device : f.devices)
            device.received.clear();

        const SceneController::Report report = test::awaitTask(home.scenes()->recallScene(QStringLiteral("Jantar")));
        if (!report.complete() || report.lastAnswerMs < 0) {
            state.SkipWithError("the recall did not complete");
            return;
        }
        state.SetIterationTime(double(report.lastAnswerMs) / 1000.0);
        state.counters["lines"] = report.linesSent;
        if (!printed) {
            printed = true;
            for (int d = 0; d < 3; ++d)
                for (const QString &line : f.devices[d].received)
                    std::fprintf(stderr, "%s <<< %s\n", qPrintable(f.ip(d)), qPrintable(line));
            std::fprintf(stderr, "last confirmation after %lld ms\n", static_cast<long long>(report.lastAnswerMs));
        }
    }
}
BENCHMARK(BM_RecallScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
