/*
 * Checks the registry that hands out the program's controllers, first with two small counting
 * types and then with the composition that Application makes. On a bare Injector, registration
 * comes before commit() and get() after it. A counter raised by each constructor shows when an
 * object is built and how often. The last two tests go through Application, once composed over an
 * in-memory settings store and once not composed at all.
 */
#include <QtTest>

#include <memory>

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/controllers/loading_overlay_controller.h"
#include "application.h"
#include "core/platform/injector.h"
#include "core/platform/router.h"
#include "core/platform/toasts.h"
#include "modules/configs/controllers/configs_page_controller.h"
#include "modules/configs/controllers/device_configuration_page_controller.h"
#include "modules/home/controllers/home_page_controller.h"
#include "modules/scanner/controllers/scanner_page_controller.h"
#include "support/memory_settings.h"

using namespace velanto;

// Raises the caller's counter once per construction, so the counter must outlive each build.
class Counted : public QObject {
    Q_OBJECT
public:
    explicit Counted(int *built) { ++*built; }
};

// The same counter without QObject as its base: the registry has to take plain types too.
struct Plain {
    explicit Plain(int *built) { ++*built; }
};

class tst_injector : public QObject {
    Q_OBJECT

private slots:
    void lifetimes_data();
    void lifetimes();
    void refusesTwiceAndAfterCommit();
    void unknownTypeFails();
    void applicationComposition();
    void applicationRegistryStartsEmpty();
};

void tst_injector::lifetimes_data()
{
    QTest::addColumn<int>("lifetime");
    // Only a singleton is built by commit() itself; the other two wait for the first get().
    QTest::addColumn<int>("builtAtCommit");
    QTest::addColumn<bool>("sameInstance");
    QTest::newRow("singleton") << int(Injector::Lifetime::Singleton) << 1 << true;
    QTest::newRow("lazy singleton") << int(Injector::Lifetime::LazySingleton) << 0 << true;
    QTest::newRow("factory") << int(Injector::Lifetime::Factory) << 0 << false;
}

void tst_injector::lifetimes()
{
    QFETCH(int, lifetime);
    QFETCH(int, builtAtCommit);
    QFETCH(bool, sameInstance);

    int built = 0;
    Injector registry;
    // Spelled out as a std::function so that one builder fits all three registrations below.
    std::function<Counted *()> build = [&built] { return new Counted(&built); };
    switch (Injector::Lifetime(lifetime)) {
    case Injector::Lifetime::Singleton: registry.registerSingleton<Counted>(build); break;
    case Injector::Lifetime::LazySingleton: registry.registerLazySingleton<Counted>(build); break;
    case Injector::Lifetime::Factory: registry.registerFactory<Counted>(build); break;
    }
    // Registering must not run the builder, not even for a singleton.
    QCOMPARE(built, 0);
    registry.commit();
    QCOMPARE(built, builtAtCommit);

    Counted *first = registry.get<Counted>();
    Counted *second = registry.get<Counted>();
    QCOMPARE(first == second, sameInstance);
    // Counts over the whole test: a singleton stays at the 1 built by commit(), a lazy one reaches
    // 1 at the first get(), and a factory builds for both calls, which gives 2.
    QCOMPARE(built, sameInstance ? 1 : 2);
    // What a factory returns belongs to the caller. In the shared cases both pointers are one
    // object, so deleting them here would free it twice.
    if (!sameInstance) {
        delete first;
        delete second;
    }
}

void tst_injector::refusesTwiceAndAfterCommit()
{
    int built = 0;
    Injector registry;
    registry.registerLazySingleton<Plain>([&built] { return new Plain(&built); });
    // The type alone is the key: a factory for Plain is refused although the first entry has
    // another lifetime.
    QVERIFY_THROWS_EXCEPTION(AppException, registry.registerFactory<Plain>([&built] { return new Plain(&built); }));
    registry.commit();
    // Counted was not registered before, so only the commit can be the reason for this refusal.
    QVERIFY_THROWS_EXCEPTION(AppException,
                             registry.registerFactory<Counted>([&built] { return new Counted(&built); }));
    // The refused registrations left the first one as it was.
    Plain *plain = registry.get<Plain>();
    QCOMPARE(registry.get<Plain>(), plain);
    // Had the refused factory replaced the lazy singleton, the two calls to get() would have built
    // two objects.
    QCOMPARE(built, 1);
}

void tst_injector::unknownTypeFails()
{
    Injector registry;
    registry.commit();
    // Committed first, so that the failure comes from the missing type and not from a registry
    // that is still open.
    QVERIFY_THROWS_EXCEPTION(AppException, registry.get<Plain>());
}

void tst_injector::applicationComposition()
{
    // The program's own composition, of this test's own: no state is shared
    // with any other test.
    Application app;
    // Taken before compose() runs; the same registry is filled through it and read below.
    Injector &registry = app.controllers();
    auto *settings = new test::MemorySettings;
    // The composition gets its store from a function, which lets the test put a store in memory in
    // place of the real one.
    app.compose([settings] { return settings; });
    QVERIFY(app.isComposed());

    QCOMPARE(registry.get<SettingsContract>(), settings);
    QVERIFY(registry.get<DeviceMonitorController>() != nullptr);
    QCOMPARE(registry.get<DeviceMonitorController>(), registry.get<DeviceMonitorController>());

    auto *home = registry.get<HomePageController>();
    QCOMPARE(registry.get<HomePageController>(), home);
    QCOMPARE(registry.get<DeviceConfigurationPageController>(), registry.get<DeviceConfigurationPageController>());

    // Page controllers like this one are built anew for each call and owned by the caller. Being
    // declared after app, these pointers are destroyed before it.
    std::unique_ptr<ScannerPageController> scannerA(registry.get<ScannerPageController>());
    std::unique_ptr<ScannerPageController> scannerB(registry.get<ScannerPageController>());
    QVERIFY(scannerA && scannerB);
    QVERIFY(scannerA.get() != scannerB.get());
    std::unique_ptr<ConfigsPageController> configsA(registry.get<ConfigsPageController>());
    std::unique_ptr<ConfigsPageController> configsB(registry.get<ConfigsPageController>());
    QVERIFY(configsA.get() != configsB.get());
    std::unique_ptr<LoadingOverlayController> overlayA(registry.get<LoadingOverlayController>());
    std::unique_ptr<LoadingOverlayController> overlayB(registry.get<LoadingOverlayController>());
    QVERIFY(overlayA.get() != overlayB.get());

    // Composed once: the store cannot be swapped afterwards.
    QVERIFY_THROWS_EXCEPTION(AppException, registry.registerLazySingleton<SettingsContract>([settings] {
        return settings;
    }));
}

void tst_injector::applicationRegistryStartsEmpty()
{
    // What the registry holds is the composition's doing alone: an
    // application that was not composed has no controller to give.
    Application app;
    QVERIFY(!app.isComposed());
    QVERIFY_THROWS_EXCEPTION(AppException, app.controllers().get<HomePageController>());
    QVERIFY_THROWS_EXCEPTION(AppException, app.controllers().get<DeviceMonitorController>());
}

QTEST_GUILESS_MAIN(tst_injector)
#include "tst_injector.moc"
