#include <QtTest>

#include "core/enums/page_state.h"
#include "core/platform/qr_code.h"
#include "core/platform/router.h"
#include "modules/controls/controllers/options_bottom_sheet_controller.h"
#include "modules/controls/exchange/shared_project_box.h"
#include "modules/shared/controllers/import_data_page_controller.h"
#include "integration/share_fixture.h"
#include "support/trickle_server.h"

using namespace velanto;
using velanto::sharesrv::Fault;

// Importing a shared project from the share service stand-in into another
// documents folder: the project arrives whole and becomes current; every
// failure names itself and leaves the store open and as it was.
class tst_import_project : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ShareFixture> fx;
    Router router;
    BaseController host;
    const ProjectModel shared = test::sampleProject("abc", "Casa");
    static inline const QString kCode = QStringLiteral("QZ-90015098");

    std::unique_ptr<ImportDataPageController> importer(QUrl filesUrl = {},
                                                       HttpClient http = HttpClient(std::chrono::milliseconds(500)))
    {
        const QUrl base = filesUrl.isEmpty() ? fx->server.filesUrl() : filesUrl;
        return std::make_unique<ImportDataPageController>(fx->settings.get(), &fx->boxes, base, http);
    }
    // The receiver with a project of its own.
    void useReceiver()
    {
        fx->use(fx->receiver);
        test::awaitTask(fx->settings->saveProjects({test::sampleProject("P1", "Loja")}));
        test::awaitTask(fx->settings->setLastProjectId("P1"));
    }
    // The sender shares `shared`; the receiver's store is then in use.
    void shareFromSender()
    {
        BoxSettings &sender = fx->use(fx->sender);
        test::awaitTask(sender.saveProjects({shared}));
        test::awaitTask(sender.setLastProjectId(shared.id()));
        OptionsBottomSheetController options(&sender, &fx->boxes, &router, [&] {
            DeploymentSettings d = DeploymentSettings::defaults();
            d.uploadUrl = fx->server.uploadUrl();
            return d;
        }());
        QCOMPARE(test::awaitTask(options.onShareProject(&host)), kCode);
        fx->use(fx->receiver);
    }
    void storeFile(const QString &code, const QByteArray &bytes)
    {
        QFile file(fx->storage.filePath(code));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Fails the test unless the import failed with `message` and changed nothing.
    void expectFailure(ImportDataPageController &controller, QCoro::Task<void> import, const QString &message,
                       const QString &storeBefore)
    {
        test::awaitTask(std::move(import));
        QVERIFY(controller.state().isError());
        QVERIFY2(controller.state().message().startsWith(message), qPrintable(controller.state().message()));
        QCOMPARE(fx->storeText(), storeBefore);
        QVERIFY(fx->storeWorks());
    }

private slots:
    void init() { fx = std::make_unique<test::ShareFixture>(); }
    void cleanup() { fx.reset(); }

    void roundTripMakesTheProjectCurrent()
    {
        shareFromSender();
        QVERIFY(fx->settings->projects().isEmpty());
        auto controller = importer();
        QCOMPARE(controller->onChangeCode("90015098"), QStringLiteral("90015098"));
        QVERIFY(controller->isValidProjectId());
        test::awaitTask(controller->onConfirmImport());

        QCOMPARE(controller->state().kind(), PageState::Kind::SuccessState);
        const QList<ProjectModel> stored = fx->settings->projects();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().toString(), shared.toString());
        QCOMPARE(fx->settings->lastProjectId(), shared.id());
        QVERIFY(!QFile::exists(SharedProjectBox::filePath()));
        // From the file, not from memory.
        fx->use(fx->receiver);
        QCOMPARE(fx->settings->projects().first().toString(), shared.toString());
    }

    void importFromAQrImage()
    {
        shareFromSender();
        const QString image = fx->receiver.filePath("code.png");
        QVERIFY(QrCode::image(kCode, 400).save(image));
        auto controller = importer();
        test::awaitTask(controller->importQrImage(image));
        QCOMPARE(controller->state().kind(), PageState::Kind::SuccessState);
        QCOMPARE(fx->settings->projects().size(), 1);

        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(blank.save(fx->receiver.filePath("blank.png")));
        auto again = importer();
        expectFailure(*again, again->importQrImage(fx->receiver.filePath("blank.png")),
                      "Nenhum QR code encontrado na imagem", fx->storeText());
    }

    void duplicateIdentifierIsRefused()
    {
        shareFromSender();
        // Same identifier, another name: the name shown is the imported one.
        test::awaitTask(fx->settings->saveProjects({ProjectModel("abc", "Escritório", {})}));
        auto controller = importer();
        const QString before = fx->storeText();
        expectFailure(*controller, controller->handleBarCode(kCode),
                      "Projeto Casa já existe, exclua o projeto antigo para importar este", before);
        QCOMPARE(controller->state().message(),
                 QStringLiteral("Projeto Casa já existe, exclua o projeto antigo para importar este"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("file"); // stored under the code; empty: none
        QTest::addColumn<QString>("message");
        const QByteArray notABox = QByteArray(40, 'x');
        // A sound frame whose text value claims 2 GiB.
        const QByteArray hostileLength = test::boxFrame("projects", QByteArray("\x04\xff\xff\xff\x7f", 5));
        const QByteArray wrongShape = test::boxFrame("projects", QByteArray("\x04\x02\x00\x00\x00P1", 7));
        const QByteArray emptyList = test::boxFrame("projects", QByteArray("\x0a\x00\x00\x00\x00", 5));
        const QByteArray otherKey = test::boxFrame("other", QByteArray("\x03\x01", 2));
        const QString invalid = QStringLiteral("O arquivo baixado não é um projeto compartilhado válido");
        const QString noProject = QStringLiteral("O arquivo compartilhado não contém um projeto");
        QTest::newRow("unknown code") << "QZ-0000AAAA" << int(Fault::Kind::None) << QByteArray() << "Código não encontrado";
        QTest::newRow("500") << kCode << int(Fault::Kind::Status500) << QByteArray() << "O servidor respondeu com o status 500";
        QTest::newRow("closed connection") << kCode << int(Fault::Kind::Close) << QByteArray()
                                           << "Falha na comunicação com o servidor: ";
        QTest::newRow("late answer") << kCode << int(Fault::Kind::Delay) << QByteArray() << "O servidor não respondeu a tempo";
        QTest::newRow("not a box file") << "QZ-0000BBBB" << int(Fault::Kind::None) << notABox << noProject;
        QTest::newRow("hostile length field") << "QZ-0000CCCC" << int(Fault::Kind::None) << hostileLength << invalid;
        QTest::newRow("projects is a text") << "QZ-0000DDDD" << int(Fault::Kind::None) << wrongShape << noProject;
        QTest::newRow("projects is empty") << "QZ-0000EEEE" << int(Fault::Kind::None) << emptyList << noProject;
        QTest::newRow("no projects entry") << "QZ-0000FFFF" << int(Fault::Kind::None) << otherKey << noProject;
        QTest::newRow("too short") << "QZ-9001509" << int(Fault::Kind::None) << QByteArray() << "Código inválido";
        QTest::newRow("no prefix") << "XZ-90015098" << int(Fault::Kind::None) << QByteArray() << "Código inválido";
    }
    void failures()
    {
        QFETCH(QString, code);
        QFETCH(int, fault);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);

        shareFromSender();
        test::awaitTask(fx->settings->saveProjects({test::sampleProject("P1", "Loja")}));
        test::awaitTask(fx->settings->setLastProjectId("P1"));
        if (!file.isEmpty())
            storeFile(code, file);
        fx->server.setDownloadFault(Fault{Fault::Kind(fault), 3000});
        auto controller = importer();
        expectFailure(*controller, controller->handleBarCode(code), message, fx->storeText());
    }

    // A storage that never finishes answering: the usual time-out only
    // measures silence, the deadline ends the import all the same.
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
        useReceiver();
        auto controller = importer(server.url("/files/"), HttpClient(HttpClient::kTransferTimeout,
                                                                     HttpClient::kMaxBodyBytes,
                                                                     std::chrono::milliseconds(800)));
        expectFailure(*controller, controller->handleBarCode(kCode), "O servidor não respondeu a tempo",
                      fx->storeText());
    }

    // "Cancelar" on the barrier: the download ends at once, nothing is
    // stored, and the page is idle (no failure shown) and can import again.
    void cancelEndsTheImport()
    {
        test::TrickleServer server(test::TrickleServer::Mode::Trickle);
        useReceiver();
        const QString before = fx->storeText();
        auto controller = importer(server.url("/files/"), HttpClient());
        QCoro::Task<void> importing = controller->handleBarCode(kCode);
        QTRY_COMPARE(server.connections, 1);
        QVERIFY(controller->state().isCancellable());
        controller->state().cancel();
        test::awaitTask(std::move(importing), 10000);
        QCOMPARE(controller->state().kind(), PageState::Kind::InitialState);
        QCOMPARE(fx->storeText(), before);
        QVERIFY(fx->storeWorks());
        QVERIFY(!QFile::exists(SharedProjectBox::filePath()));

        QCoro::Task<void> again = controller->handleBarCode(kCode);
        QTRY_COMPARE(server.connections, 2);
        controller->state().cancel();
        test::awaitTask(std::move(again), 10000);
        QCOMPARE(controller->state().kind(), PageState::Kind::InitialState);
    }

    void scannedTextStaysInOnePathSegment_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::newRow("slashes and dots") << "QZ-/../../.";
        QTest::newRow("query") << "QZ-?a=b&c=d";
        QTest::newRow("fragment") << "QZ-#/../../";
        QTest::newRow("already encoded") << "QZ-%2F%2E%2";
        QTest::newRow("host change") << "QZ-@x.y/:80";
    }
    void scannedTextStaysInOnePathSegment()
    {
        QFETCH(QString, scanned);
        fx->use(fx->receiver);
        auto controller = importer();
        test::awaitTask(controller->handleBarCode(scanned));
        QCOMPARE(controller->state().message(), QStringLiteral("Código não encontrado"));

        const QList<sharesrv::SeenRequest> seen = fx->server.requests();
        QCOMPARE(seen.size(), 1);
        QVERIFY(!seen.first().hasQuery);
        QVERIFY(!seen.first().hasFragment);
        QVERIFY(seen.first().path.startsWith(sharesrv::ShareServer::kFilesPath));
        const QByteArray segment = seen.first().path.mid(sharesrv::ShareServer::kFilesPath.size());
        QVERIFY2(!segment.contains('/'), segment.constData());
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(segment)), scanned);
    }
};

QTEST_MAIN(tst_import_project)
#include "tst_import_project.moc"
