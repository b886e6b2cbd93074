/*
 * Drives a LoadingOverlayController by setting errors and successes on a bare page controller,
 * then reads the outcome from the page state, the toasts, two signal counters and captured log
 * lines. Each test calls makeOverlay() before it touches the page, and cleanup() takes the objects
 * down again, users before what they use. Tests that need an answer start a simulated device on a
 * loopback address; the others leave that address silent, so probing cannot succeed there. Checks
 * that something must not happen wait a fixed time with the event loop running.
 */
#include <QtTest>

#include <memory>

#include "core/interactor/controllers/device_monitor_controller.h"
#include "core/interactor/controllers/loading_overlay_controller.h"
#include "core/platform/toasts.h"
#include "support/device_fixture.h"
#include "support/free_udp_port.h"
#include "support/log_capture.h"
#include "support/memory_settings.h"

using namespace velanto;
using namespace std::chrono_literals;

namespace {

// Given both to the stored device and to the overlay, so the two still match when their addresses
// differ, as in probeFollowsTheStoredAddress().
const QString kMac = QStringLiteral("a1b2c3d4e5f6");

// A page's controller: only its state matters to the overlay.
class PageController : public BaseController {
public:
    PageController() : BaseController(PageState::initial()) {}
};

} // namespace

// The overlay's rules against a simulated device: errors are shown, repeated
// errors on a device's page cover it and probe until the device answers.
class tst_loading_overlay : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void errorTextWithoutPrefix_data();
    void errorTextWithoutPrefix();
    void firstErrorOnlyShowsAToast();
    void secondErrorProbesUntilTheDeviceAnswers();
    void probeFollowsTheStoredAddress();
    void pageWithoutAddressIsNeverCovered();
    void successFromThePageClearsEverything();
    void probeEndsWithItsPage();

private:
    void makeOverlay(const QString &ip, const QString &storedIp);

    // The fixture owns all of these; the overlay gets plain pointers to the other four, and the
    // monitor one to the settings. Keep m_overlay last: members are destroyed in reverse order, so
    // it goes before what it points to.
    std::unique_ptr<test::MemorySettings> m_settings;
    std::unique_ptr<DeviceMonitorController> m_monitor;
    std::unique_ptr<Toasts> m_toasts;
    std::unique_ptr<PageController> m_page;
    std::unique_ptr<LoadingOverlayController> m_overlay;
    // Counts of the overlay's unavailable() and succeeded() signals, raised by the lambdas in
    // makeOverlay().
    int m_unavailable = 0;
    int m_succeeded = 0;
};

void tst_loading_overlay::init()
{
    // Qt Test runs all functions and data rows on one object, so counts would otherwise carry over
    // from the previous test.
    m_unavailable = m_succeeded = 0;
}

// Also runs when a check failed and the test function returned early, so teardown belongs here and
// not at the end of each test.
void tst_loading_overlay::cleanup()
{
    // Null after probeEndsWithItsPage(), which destroys the overlay itself.
    if (m_overlay)
        m_overlay->dispose();
    m_overlay.reset();
    m_page.reset();
    m_monitor.reset();
    m_settings.reset();
    m_toasts.reset();
}

// Builds a project with one device and an overlay attached to a fresh page. The ip argument is the
// address the page knows, storedIp the one in the settings: equal for a normal device, different
// for one that moved, both empty for a page without an address.
void tst_loading_overlay::makeOverlay(const QString &ip, const QString &storedIp)
{
    ProjectModel project = ProjectModel::builder(QStringLiteral("Casa"));
    DeviceModel device = DeviceModel::builder({.ip = storedIp, .macAddress = kMac, .projectId = project.id(),
                                               .serialNumber = QStringLiteral("SN1")});
    m_settings = std::make_unique<test::MemorySettings>(QList<ProjectModel>{project.copyWith({device})});
    m_monitor = std::make_unique<DeviceMonitorController>(m_settings.get(), test::freeUdpPort());
    m_toasts = std::make_unique<Toasts>(nullptr);
    m_page = std::make_unique<PageController>();
    // The fixed waits of 300 and 600 ms in the tests are three and six times this value; raise
    // them along with it, or the checks for absent probes lose their margin.
    m_overlay = std::make_unique<LoadingOverlayController>(m_settings.get(), m_monitor.get(), m_toasts.get(), 100ms);
    m_overlay->setProperty("ip", ip);
    m_overlay->setProperty("macAddress", kMac);
    connect(m_overlay.get(), &LoadingOverlayController::unavailable, this, [this] { ++m_unavailable; });
    connect(m_overlay.get(), &LoadingOverlayController::succeeded, this, [this] { ++m_succeeded; });
    // Attached last, when the properties are set and both signals are connected, so no count can
    // be missed.
    m_overlay->attach(m_page.get());
}

void tst_loading_overlay::errorTextWithoutPrefix_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Código inválido" << "" << "Código inválido";
    QTest::newRow("wrapped twice") << "Exception: Erro ao enviar comando" << "" << "Erro ao enviar comando";
    // The device's own line is for the log, not for the user.
    QTest::newRow("device line") << "Comando recusado pelo dispositivo" << "qz_group_set,aeffc4,ERROR simulated"
                                 << "Comando recusado pelo dispositivo";
}

void tst_loading_overlay::errorTextWithoutPrefix()
{
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(QString, shown);
    makeOverlay(QString(), QString());
    const AppException failure(message, detail);
    m_page->setError(failure);
    // The detail has to survive in failureText(), while the toast title below must equal the shown
    // text without it.
    QVERIFY(failureText(std::make_exception_ptr(failure)).contains(detail));
    QCOMPARE(m_toasts->count(), 1);
    // The count check above returns on failure, so first() is not reached with an empty list.
    const ToastEntry toast = m_toasts->entries().first();
    QCOMPARE(toast.title(), shown);
    QCOMPARE(toast.kind(), int(Toasts::Kind::Error));
    QCOMPARE(toast.duration(), 2000);
}

void tst_loading_overlay::firstErrorOnlyShowsAToast()
{
    makeOverlay(QStringLiteral("127.0.0.201"), QStringLiteral("127.0.0.201"));
    test::LogCapture log("velanto.controller");
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    QTest::qWait(300);
    QCOMPARE(m_toasts->count(), 1);
    QCOMPARE(m_overlay->errorCounter(), 1);
    QVERIFY(m_page->state().isError());
    QVERIFY(m_overlay->overlayPageState().isError());
    // Nobody probes the device after a single error.
    QVERIFY(!log.containsPrefix(QStringLiteral("[DBG] Check availability")));
    QCOMPARE(m_unavailable, 0);
}

void tst_loading_overlay::secondErrorProbesUntilTheDeviceAnswers()
{
    const QString address = QStringLiteral("127.0.0.202");
    makeOverlay(address, address);
    test::LogCapture log("velanto.controller");
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    QCOMPARE(m_toasts->count(), 2);
    // No event loop runs between setError() and this check, so the signal must come directly from
    // the second error. The loading state may follow later and is therefore polled.
    QCOMPARE(m_unavailable, 1);
    QTRY_VERIFY(m_page->state().isLoading());
    QVERIFY(m_overlay->overlayPageState().isLoading());

    // Nobody answers: the page stays covered, attempt after attempt.
    QTRY_VERIFY(log.count(QStringLiteral("[DBG] Check availability at [127.0.0.202]")) >= 2);
    QVERIFY(m_page->state().isLoading());
    QCOMPARE(m_succeeded, 0);

    devicesim::SimulatedDevice *device = nullptr;
    // Started only now, so the attempts counted above had nobody to answer them.
    auto simulator = testsupport::startDevice(address, &device);
    QVERIFY(simulator);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->state().isSuccess(), 10000);
    QVERIFY(log.containsPrefix(QStringLiteral("[DBG] Device [127.0.0.202] -> ONLINE")));
    QCOMPARE(m_overlay->errorCounter(), 0);
    QCOMPARE(m_toasts->count(), 0);
    QCOMPARE(m_succeeded, 1);
    // Once the device answered, nobody probes it any more.
    const int attempts = log.count(QStringLiteral("[DBG] Check availability at [127.0.0.202]"));
    QTest::qWait(300);
    // Earlier attempts remain in the log, so the total is compared with the one taken before the
    // wait.
    QCOMPARE(log.count(QStringLiteral("[DBG] Check availability at [127.0.0.202]")), attempts);
    // The probe's connection only proved the device is there.
    QTRY_COMPARE_WITH_TIMEOUT(device->connectionCount(), 0, 2000);
}

void tst_loading_overlay::probeFollowsTheStoredAddress()
{
    // The device moved: the monitor stored its new address, the page still has the old one.
    makeOverlay(QStringLiteral("127.0.0.203"), QStringLiteral("127.0.0.204"));
    devicesim::SimulatedDevice *device = nullptr;
    auto simulator = testsupport::startDevice(QStringLiteral("127.0.0.204"), &device);
    QVERIFY(simulator);
    test::LogCapture log("velanto.controller");
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    QTRY_VERIFY_WITH_TIMEOUT(m_page->state().isSuccess(), 10000);
    QCOMPARE(log.count(QStringLiteral("[DBG] Check availability at [127.0.0.204]")), 1);
    QVERIFY(log.containsPrefix(QStringLiteral("[DBG] Device [127.0.0.204] -> ONLINE")));
}

void tst_loading_overlay::pageWithoutAddressIsNeverCovered()
{
    makeOverlay(QString(), QString());
    test::LogCapture log("velanto.controller");
    // Three errors go one past the second, which is where a page with an address gets covered.
    // They are still counted and shown.
    for (int i = 0; i < 3; ++i)
        m_page->setError(AppException(QStringLiteral("Falha %1").arg(i)));
    QTest::qWait(300);
    QCOMPARE(m_toasts->count(), 3);
    QCOMPARE(m_overlay->errorCounter(), 3);
    QVERIFY(!log.containsPrefix(QStringLiteral("[DBG] Check availability")));
    QVERIFY(m_page->state().isError());
    QCOMPARE(m_unavailable, 0);
}

void tst_loading_overlay::successFromThePageClearsEverything()
{
    makeOverlay(QStringLiteral("127.0.0.205"), QStringLiteral("127.0.0.205"));
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    QTRY_VERIFY(m_page->state().isLoading());
    // Capturing starts once the page is covered, so a matching line found later means a new
    // attempt.
    test::LogCapture log("velanto.controller");
    m_page->_update(PageState::success());
    QCOMPARE(m_overlay->errorCounter(), 0);
    QCOMPARE(m_toasts->count(), 0);
    QCOMPARE(m_succeeded, 1);
    // The running probe stops at its next failure instead of trying again.
    QTest::qWait(600);
    QVERIFY(!log.containsPrefix(QStringLiteral("[DBG] Check availability")));
    // The abandoned probe must not put its own result over the page's success either.
    QVERIFY(m_page->state().isSuccess());
}

void tst_loading_overlay::probeEndsWithItsPage()
{
    makeOverlay(QStringLiteral("127.0.0.206"), QStringLiteral("127.0.0.206"));
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    m_page->setError(AppException(QStringLiteral("Erro ao enviar comando")));
    QTRY_VERIFY(m_page->state().isLoading());
    test::LogCapture log("velanto.controller");
    // The page goes: its overlay is disposed and destroyed with it.
    m_overlay->dispose();
    m_overlay.reset();
    m_page.reset();
    // Keeps the event loop running after overlay and page are gone, so a leftover callback of the
    // probe would fire here.
    QTest::qWait(600);
    QVERIFY(!log.containsPrefix(QStringLiteral("[DBG] Check availability")));
}

// Runs with a QCoreApplication: the timed waits and signals need an event loop, but no display is
// required.
QTEST_GUILESS_MAIN(tst_loading_overlay)
#include "tst_loading_overlay.moc"
