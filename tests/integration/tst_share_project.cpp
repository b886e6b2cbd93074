/*
 * Runs the options controller's share against a local server and checks it from three sides: the
 * returned code, the state left on the host page, and the files and store on disk. Before each
 * test a new fixture is filled with two projects, the first of them current. A test then changes
 * what it needs (settings, server fault, upload address), builds its controller and waits for the
 * answer. The last test leaves the controller out and starts store writes while the shared-project
 * box is being written or read.
 */
#include <QtTest>

#include "core/enums/page_state.h"
#include "core/platform/router.h"
#include "modules/controls/controllers/options_bottom_sheet_controller.h"
#include "modules/controls/exchange/shared_project_box.h"
#include "integration/share_fixture.h"
#include "support/trickle_server.h"

using namespace velanto;
using velanto::sharesrv::Fault;

// Sharing the current project through the share service stand-in: what is
// sent, what the host page sees, and that the store is open and unchanged
// after every failure.
class tst_share_project : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ShareFixture> fx;
    Router router;
    BaseController host; // the page that hosts the options drawer

    // A short transfer time-out, so that a late answer is a failure.
    static HttpClient quickClient() { return HttpClient(std::chrono::milliseconds(500)); }
    // An empty `uploadUrl` stands for the fixture server's own address. The controller receives
    // plain pointers into `fx`, so it must be gone before cleanup() resets the fixture; keeping it
    // local to the test ensures that.
    std::unique_ptr<OptionsBottomSheetController> options(QUrl uploadUrl = {}, HttpClient http = quickClient())
    {
        DeploymentSettings deployment = DeploymentSettings::defaults();
        deployment.uploadUrl = uploadUrl.isEmpty() ? fx->server.uploadUrl() : uploadUrl;
        return std::make_unique<OptionsBottomSheetController>(fx->settings.get(), &fx->boxes, &router, deployment,
                                                              http);
    }
    // Blocks until the share has ended. An empty string means nothing was shared, with or without
    // an error on `host`, so tests check the host's state as well.
    QString share(OptionsBottomSheetController &controller)
    {
        return test::awaitTask(controller.onShareProject(&host));
    }

private slots:
    void init()
    {
        fx = std::make_unique<test::ShareFixture>();
        BoxSettings &settings = fx->use(fx->sender);
        test::awaitTask(settings.saveProjects({test::sampleProject("abc", "Casa"), test::sampleProject("P2", "Loja")}));
        test::awaitTask(settings.setLastProjectId("abc"));
        // `host` lives as long as the test object, unlike `fx`: without this reset the error of
        // one failed share would still show in the next test.
        host._update(PageState::initial());
    }
    // Qt Test also calls this after a failed test, when the controller local to that test has
    // already been destroyed.
    void cleanup() { fx.reset(); }

    void sharesTheCurrentProjectUnderItsCode()
    {
        auto controller = options();
        QCOMPARE(share(*controller), QStringLiteral("QZ-90015098"));
        QCOMPARE(host.state().kind(), PageState::Kind::InitialState);

        const QList<sharesrv::SeenRequest> seen = fx->server.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().method, QByteArray("POST"));
        QCOMPARE(seen.first().path, QByteArray("/orvanaprofile/upload"));
        QStringList keys = seen.first().bodyKeys;
        // Sorted so that the order of the keys in the body does not matter.
        keys.sort();
        QCOMPARE(keys, (QStringList{"content", "filename"}));
        // The returned code is also the name of the file on the server's side, while the local
        // file used for the upload is gone after a success.
        QVERIFY(QFile::exists(fx->storage.filePath("QZ-90015098")));
        QVERIFY(!QFile::exists(SharedProjectBox::filePath(fx->boxes)));
        QVERIFY(fx->storeWorks());

        // Again: the same file name, the same stored bytes.
        const QByteArray first = [&] { QFile f(fx->storage.filePath("QZ-90015098")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QCOMPARE(share(*controller), QStringLiteral("QZ-90015098"));
        // Two requests show that the second share really was sent, so the equal bytes below are
        // not just the first upload left untouched.
        QCOMPARE(fx->server.requests().size(), 2);
        QFile again(fx->storage.filePath("QZ-90015098"));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), first);
    }

    void nothingStoredSharesNothing()
    {
        // With no projects at all the share ends quietly. The row "no current project" differs:
        // projects exist but the stored id matches none, and that is an error.
        test::awaitTask(fx->settings->saveProjects({}));
        auto controller = options();
        QCOMPARE(share(*controller), QString());
        QCOMPARE(host.state().kind(), PageState::Kind::InitialState);
        QVERIFY(fx->server.requests().isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("uploadPath"); // empty: the real one
        QTest::addColumn<QString>("lastProjectId");
        QTest::addColumn<QString>("message");
        // Concerns the local file in `fx->boxes`. It stays when the connection closes or the
        // answer is late, and is gone when the server did answer, even with an error status.
        QTest::addColumn<bool>("fileRemains");
        const QString upload = OptionsBottomSheetController::kUploadError;
        QTest::newRow("200 without body") << int(Fault::Kind::NoBody) << "" << "abc" << upload << false;
        QTest::newRow("404") << int(Fault::Kind::None) << "/orvanaprofile/elsewhere" << "abc" << upload << false;
        QTest::newRow("500") << int(Fault::Kind::Status500) << "" << "abc" << upload << false;
        QTest::newRow("closed connection") << int(Fault::Kind::Close) << "" << "abc"
                                           << "Falha na comunicação com o servidor" << true;
        QTest::newRow("late answer") << int(Fault::Kind::Delay) << "" << "abc" << "O servidor não respondeu a tempo"
                                     << true;
        QTest::newRow("no current project") << int(Fault::Kind::None) << "" << "P404"
                                            << "Nenhum projeto atual para compartilhar" << false;
    }
    void failures()
    {
        QFETCH(int, fault);
        QFETCH(QString, uploadPath);
        QFETCH(QString, lastProjectId);
        QFETCH(QString, message);
        QFETCH(bool, fileRemains);

        test::awaitTask(fx->settings->setLastProjectId(lastProjectId));
        // The 3000 is passed with every fault but matters for Delay: it has to outlast the 500 ms
        // of quickClient(), or the late answer would arrive in time.
        fx->server.setUploadFault(Fault{Fault::Kind(fault), 3000});
        // Taken after the project id was set, so that this intended change does not count as one
        // made by the share.
        const QString before = fx->storeText();
        QUrl url = fx->server.uploadUrl();
        if (!uploadPath.isEmpty())
            url.setPath(uploadPath);
        auto controller = options(url);

        QCOMPARE(share(*controller), QString());
        QVERIFY(host.state().isError());
        QCOMPARE(host.state().message(), message);
        QCOMPARE(QFile::exists(SharedProjectBox::filePath(fx->boxes)), fileRemains);
        QCOMPARE(fx->storeText(), before);
        QVERIFY(fx->storeWorks());
    }

    // A server that never finishes answering: the usual time-out only
    // measures silence, the deadline ends the share all the same.
    void endlessAnswerEndsAtTheDeadline_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("silent") << int(test::TrickleServer::Mode::Silent);
        QTest::newRow("one byte at a time") << int(test::TrickleServer::Mode::Trickle);
    }
    void endlessAnswerEndsAtTheDeadline()
    {
        QFETCH(int, mode);
        test::TrickleServer server{test::TrickleServer::Mode(mode)};
        const QString before = fx->storeText();
        auto controller = options(server.url("/orvanaprofile/upload"),
                                  HttpClient(HttpClient::kTransferTimeout, HttpClient::kMaxBodyBytes,
                                             std::chrono::milliseconds(800)));
        QCOMPARE(share(*controller), QString());
        QCOMPARE(host.state().message(), QStringLiteral("O servidor não respondeu a tempo"));
        QCOMPARE(fx->storeText(), before);
        QVERIFY(fx->storeWorks());
    }

    // "Cancelar" on the barrier: the share ends at once, as if never asked
    // for; the screen is idle, not in error, and nothing is left behind.
    void cancelEndsTheShare()
    {
        test::TrickleServer server(test::TrickleServer::Mode::Trickle);
        const QString before = fx->storeText();
        // The default client, not quickClient(), so that the 500 ms time-out cannot end the share
        // before the cancel does.
        auto controller = options(server.url("/orvanaprofile/upload"), HttpClient());
        QCoro::Task<QString> sharing = controller->onShareProject(&host);
        // The task runs as soon as it is created, but the request needs the event loop. Waiting
        // for the connection makes the cancel hit a transfer under way.
        QTRY_COMPARE(server.connections, 1);
        QVERIFY(host.state().isCancellable());
        host.state().cancel();
        QCOMPARE(test::awaitTask(std::move(sharing), 10000), QString());
        QCOMPARE(host.state().kind(), PageState::Kind::InitialState);
        // Unlike a time-out, which leaves the file behind, a cancel removes it.
        QVERIFY(!QFile::exists(SharedProjectBox::filePath(fx->boxes)));
        QCOMPARE(fx->storeText(), before);
        QVERIFY(fx->storeWorks());
        // Not a wait that can be ended any more.
        QVERIFY(!host.state().isCancellable());
    }

    void plainHttpOutsideLoopbackIsRefused()
    {
        // Nothing is sent: the address is never contacted.
        auto controller = options(QUrl("http://192.0.2.1/orvanaprofile/upload"));
        QCOMPARE(share(*controller), QString());
        QCOMPARE(host.state().message(), OptionsBottomSheetController::kUploadError);
        QVERIFY(fx->storeWorks());
    }

    void aLeftoverFileIsReplaced()
    {
        // An earlier import that failed left a file the store refuses to open
        // (a sound frame with a key type that does not exist).
        QFile leftover(SharedProjectBox::filePath(fx->boxes));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        // The length is given because the bytes contain zeros: without it the array would end
        // after the first byte.
        leftover.write(test::rawFrame(QByteArray("\x05\x00\x00", 3)));
        // Closing flushes the bytes to disk before the share meets the file.
        leftover.close();
        auto controller = options();
        QCOMPARE(share(*controller), QStringLiteral("QZ-90015098"));
    }

    // The home page keeps storing what the devices report while a project is
    // shared or imported: the application box stays open, no write is
    // refused, and what was written meanwhile is kept.
    void storeTakesWritesDuringTheExchange_data()
    {
        QTest::addColumn<bool>("importing");
        QTest::newRow("share") << false;
        QTest::newRow("import") << true;
    }
    void storeTakesWritesDuringTheExchange()
    {
        QFETCH(bool, importing);
        QByteArray shared;
        if (importing) {
            // An import needs bytes to read, so a first export is completed here, before the
            // exchange under test begins.
            shared = test::awaitTask(SharedProjectBox::write(fx->boxes, test::sampleProject("P7", "Sítio")));
        }
        const BoxPtr app = fx->settings->box();
        const ProjectModel current = fx->settings->projects().at(0);
        // The two operations return tasks of different types; discard() turns both into Task<void>
        // so that one variable can hold either. The exchange has started but is not awaited until
        // both writes below are done.
        QCoro::Task<void> exchange = importing ? discard(SharedProjectBox::read(fx->boxes, shared))
                                               : discard(SharedProjectBox::write(fx->boxes, current));
        QVERIFY(app->isOpen());
        const DeviceModel renamed = current.devices().at(0).copyWith({.name = "Durante"});
        QCoro::Task<void> reported = fx->settings->saveReportedProject(current.copyWith({renamed}));
        QCoro::Task<void> edited = fx->settings->setExpandedViewMode(true);
        test::awaitTask(edited);
        test::awaitTask(reported);
        test::awaitTask(exchange);
        QVERIFY(app->isOpen());
        // Compares the box itself, not its content: closing it and opening another would fail
        // here.
        QCOMPARE(fx->settings->box(), app);
        // `current` was handed to the exchange under its old device name, so this also shows that
        // the exchange did not put the old copy back.
        QCOMPARE(fx->settings->devices().at(0).name(), QStringLiteral("Durante"));
        QVERIFY(fx->settings->expandedViewMode());
        QVERIFY(fx->storeWorks());
    }

private:
    // Takes the task by value, so it lives in this coroutine's frame until it ends. Only the
    // result is dropped; an exception still reaches whoever awaits the outer task.
    template <typename T>
    static QCoro::Task<void> discard(QCoro::Task<T> task)
    {
        co_await std::move(task);
    }
};

// A core application without a GUI is enough: the tests need only the event loop for sockets and
// timers.
QTEST_GUILESS_MAIN(tst_share_project)
#include "tst_share_project.moc"
