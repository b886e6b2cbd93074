/*
 * Runs the import of a shared project from download to storage against a local share server, and
 * checks that it either stores the project whole or leaves the receiving store as it was. The free
 * functions build box files from models or byte by byte, so a case can declare sizes and shapes
 * that no model would give. The test class places such a file under a code, or lets the sender
 * upload one, then drives the import controller and reads its page state, the store and the
 * requests seen. Each case picks its installation with fx->use() before it works with
 * fx->settings.
 */
#include <QtTest>

#include "core/box/binary_writer.h"
#include "core/enums/page_state.h"
#include "core/platform/qr_code.h"
#include "core/models/scene_model.h"
#include "core/platform/router.h"
#include "modules/controls/controllers/options_bottom_sheet_controller.h"
#include "modules/controls/exchange/shared_project_box.h"
#include "modules/shared/controllers/import_data_page_controller.h"
#include "integration/share_fixture.h"
#include "support/peak_memory.h"
#include "support/trickle_server.h"

using namespace velanto;
using velanto::sharesrv::Fault;

namespace {

// The value as it stands inside a box file, without a frame around it. The store's registry is
// needed because models, unlike plain texts and lists, are written by the types registered there.
QByteArray encoded(const QVariant &value)
{
    BinaryWriter writer(&test::boxStore().registry());
    writer.writeValue(value);
    return writer.buffer();
}

QByteArray countOf(quint32 count)
{
    // Four bytes, lowest first, whatever the machine's own order: 3 becomes 03 00 00 00. Lists,
    // maps and texts below all carry their size in this form.
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(count, bytes.data());
    return bytes;
}

// A shared file whose "projects" list declares `count` elements, encoded in `elements`.
QByteArray sharedFile(const QByteArray &elements, quint32 count)
{
    // The count is taken on trust and never compared with the elements, so a case can declare far
    // more than the file holds.
    return test::boxFrame("projects", '\x0a' + countOf(count) + elements);
}

QByteArray sharedFile(const QList<ProjectModel> &projects)
{
    QByteArray elements;
    for (const ProjectModel &project : projects)
        elements += encoded(QVariant::fromValue(project));
    // The honest variant: the declared count is the number of projects really encoded.
    return sharedFile(elements, quint32(projects.size()));
}

// The defaults fit a project "PX" named "Casa", so a case changes just the argument it is about.
// The hardware address comes from the serial, "T1" giving "t10000", so two serials never share
// one.
DeviceModel sharedDevice(const QString &serial, const QString &projectId = "PX", int zones = 8,
                         const QString &name = "Sala")
{
    return DeviceModel::builder({.ip = "127.0.0.2", .macAddress = serial.toLower() + "0000", .name = name,
                                 .projectId = projectId, .projectName = "Casa", .zoneCount = zones,
                                 .serialNumber = serial, .type = DeviceType::master, .version = "1.0"});
}

QByteArray text(const QByteArray &bytes)
{
    // The size counts bytes, not characters. "P1" becomes 04 02 00 00 00 followed by the two
    // letters, the same bytes failures_data() spells out by hand.
    return '\x04' + countOf(quint32(bytes.size())) + bytes;
}

// A project record whose devices field is `devices`, raw.
QByteArray projectRecord(const QByteArray &name, const QByteArray &devices)
{
    // Each field is preceded by its index: 0 the identifier, always "PX", 1 the name, 2 the
    // devices. The devices go in as given, so they may be a text, an endless list or a count with
    // nothing behind it.
    return QByteArray::fromHex("24 03") + '\0' + text("PX") + '\1' + text(name) + '\2' + devices;
}

// Three eight-output devices split in mono zones, every zone also in each of
// eight groups, names and identifiers at their bounds.
ProjectModel largestProject()
{
    // Exactly the longest name allowed. The import must accept it, while the "long name" row adds
    // one character and must be refused.
    const QString name(SharedProjectBox::kMaxNameLength, u'n');
    QList<DeviceModel> devices;
    for (const QString serial : {"T1", "T2", "T3"}) {
        // Two characters of serial plus the bound less two make an identifier of exactly the
        // longest length, still different for each device.
        const QString longSerial = serial + QString(SharedProjectBox::kMaxIdentifierLength - 2, u's');
        DeviceModel device = DeviceModel::builder({.ip = "127.0.0.2", .macAddress = serial, .name = name,
                                                   .projectId = "PX", .projectName = name, .zoneCount = 8,
                                                   .serialNumber = longSerial, .type = DeviceType::master,
                                                   .version = "1.0"});
        // The models are changed by copy: the list is taken out, its elements replaced, and the
        // result handed back through copyWith(). Changing the local list alone would leave the
        // device as it was.
        QList<ZoneWrapperModel> wrappers = device.zoneWrappers();
        for (ZoneWrapperModel &wrapper : wrappers)
            wrapper = wrapper.copyWith({.mode = ZoneMode::mono});
        // The split has to come before the groups are filled, because device.zones() below must
        // already list the mono zones.
        device = device.copyWith({.zoneWrappers = wrappers});
        QList<ZoneGroupModel> groups = device.groups();
        for (ZoneGroupModel &group : groups)
            group = group.copyWith(name, device.zones());
        devices.append(device.copyWith({.groups = groups}));
    }
    return ProjectModel("PX", name, devices);
}

// `count` scenes of `zones` zones each (zone ids made up: a recall skips them).
QList<SceneModel> scenes(int count, int zones = 3, int nameLength = 0)
{
    // With nameLength 0 the names stay "Cena 0", "Cena 1" and so on. Otherwise they are padded
    // with x, so 41 turns "Cena 0" into six characters and 35 x; padding never shortens a name.
    QList<SceneModel> made;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Cena %1").arg(i);
        SceneModel scene{nameLength ? name.leftJustified(nameLength, u'x') : name, {}};
        for (int z = 0; z < zones; ++z)
            scene.zones.append({"T1", QStringLiteral("Z%1").arg(z), "Zona", true, "CH1", 30, 50, "Flat",
                                {0, 0, 0, 0, 0, 0}});
        made.append(scene);
    }
    return made;
}

QByteArray scenesFrame(const QString &projectId, const QList<SceneModel> &list)
{
    // Starts from an empty value, so the entry holds the scenes of this one project. The id is
    // free to differ from the project in the file, which the "scenes of another project" row uses.
    return test::boxFrame("scenes", encoded(SceneExt::withProjectScenes(QVariant(), projectId, list)));
}

} // namespace

// Importing a shared project from the share service stand-in into another
// documents folder: the project arrives whole and becomes current; every
// failure names itself and leaves the store open and as it was.
class tst_import_project : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ShareFixture> fx;
    // Needed only to build and call the sharing controller in shareFromSender(). Unlike fx, the
    // router and the host are kept from case to case.
    Router router;
    BaseController host;
    const ProjectModel shared = test::sampleProject("abc", "Casa");
    static inline const QString kCode = QStringLiteral("QZ-90015098");

    // The short time-out of 500 ms lets the "late answer" row fail quickly. Cases with a server of
    // their own pass its address and a client to suit.
    std::unique_ptr<ImportDataPageController> importer(QUrl filesUrl = {},
                                                       HttpClient http = HttpClient(std::chrono::milliseconds(500)))
    {
        const QUrl base = filesUrl.isEmpty() ? fx->server.filesUrl() : filesUrl;
        // Takes the settings open at this moment, so fx->use() has to select the receiver before a
        // controller is made.
        return std::make_unique<ImportDataPageController>(fx->settings.get(), &fx->boxes, base, http);
    }
    // The receiver with a project of its own.
    void useReceiver()
    {
        // A current project of the receiver's own gives a failed import something to disturb; with
        // an empty store, lost data would go unnoticed.
        fx->use(fx->receiver);
        test::awaitTask(fx->settings->saveProjects({test::sampleProject("P1", "Loja")}));
        test::awaitTask(fx->settings->setLastProjectId("P1"));
    }
    // The sender shares `shared`; the receiver's store is then in use.
    void shareFromSender()
    {
        BoxSettings &sender = fx->use(fx->sender);
        test::awaitTask(sender.saveProjects({shared}));
        // onShareProject() is not told which project to send: it shares the current one, so this
        // must be set first.
        test::awaitTask(sender.setLastProjectId(shared.id()));
        OptionsBottomSheetController options(&sender, &fx->boxes, &router, [&] {
            DeploymentSettings d = DeploymentSettings::defaults();
            d.uploadUrl = fx->server.uploadUrl();
            return d;
        }());
        // Later cases download under kCode, so a different code is caught here and not as a
        // puzzling import failure.
        QCOMPARE(test::awaitTask(options.onShareProject(&host)), kCode);
        // From here on fx->settings is the receiver's store, still without any project.
        fx->use(fx->receiver);
    }
    void storeFile(const QString &code, const QByteArray &bytes)
    {
        // Written straight into the server's storage, past the upload, with the code as the file
        // name. That way a download can deliver bytes no sender would produce.
        QFile file(fx->storage.filePath(code));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Fails the test unless the import failed with `message` and changed nothing.
    void expectFailure(ImportDataPageController &controller, QCoro::Task<void> import, const QString &message,
                       const QString &storeBefore)
    {
        // A QCoro task starts running when it is called, so the import is already under way here
        // and this only takes it to its end. The store's earlier text comes from the caller for
        // the comparison below.
        test::awaitTask(std::move(import));
        QVERIFY(controller.state().isError());
        QCOMPARE(controller.state().message(), message);
        QCOMPARE(fx->storeText(), storeBefore);
        // Equal text alone would not show that the store can still be used after the failure.
        QVERIFY(fx->storeWorks());
    }

private slots:
    // A fresh server and fresh folders for every case, so codes, faults and stored projects do not
    // reach the next one.
    void init() { fx = std::make_unique<test::ShareFixture>(); }
    void cleanup() { fx.reset(); }

    void roundTripMakesTheProjectCurrent()
    {
        shareFromSender();
        // Makes sure that whatever is stored at the end came through the import.
        QVERIFY(fx->settings->projects().isEmpty());
        auto controller = importer();
        // The field's text has no prefix; the controller completes it, since the download finds
        // the file stored under kCode.
        QCOMPARE(controller->onChangeCode("90015098"), QStringLiteral("90015098"));
        QVERIFY(controller->isValidProjectId());
        test::awaitTask(controller->onConfirmImport());

        QCOMPARE(controller->state().kind(), PageState::Kind::SuccessState);
        const QList<ProjectModel> stored = fx->settings->projects();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().toString(), shared.toString());
        QCOMPARE(fx->settings->lastProjectId(), shared.id());
        // The downloaded file is only a means of exchange and must be gone once its project is
        // stored.
        QVERIFY(!QFile::exists(SharedProjectBox::filePath(fx->boxes)));
        // From the file, not from memory.
        fx->use(fx->receiver);
        // Read again after reopening the store.
        QCOMPARE(fx->settings->projects().first().toString(), shared.toString());
    }

    // The project's scenes go with it and come back under its id.
    void scenesTravelWithTheProject()
    {
        BoxSettings &sender = fx->use(fx->sender);
        // Saved before shareFromSender() uploads, since the scenes have to be in the store when
        // the shared file is made.
        test::awaitTask(sender.saveScenes(shared.id(), scenes(2)));
        shareFromSender();
        auto controller = importer();
        // The scanned way in: it takes the whole code with its prefix and starts the import by
        // itself, without onConfirmImport().
        test::awaitTask(controller->handleBarCode(kCode));
        QCOMPARE(controller->state().kind(), PageState::Kind::SuccessState);
        fx->use(fx->receiver);
        QCOMPARE(fx->settings->scenes(shared.id()), scenes(2));
    }

    void importFromAQrImage()
    {
        shareFromSender();
        const QString image = fx->receiver.filePath("code.png");
        // Drawn by the program's own QR code and read back from a PNG, so writer and reader are
        // tested against each other.
        QVERIFY(QrCode::image(kCode, 400).save(image));
        auto controller = importer();
        test::awaitTask(controller->importQrImage(image));
        QCOMPARE(controller->state().kind(), PageState::Kind::SuccessState);
        QCOMPARE(fx->settings->projects().size(), 1);

        // A readable image with no code in it. The store holds the project imported above, and
        // this failure must leave it there.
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
        // Taken after the receiver's own project is stored and before the import starts, so the
        // comparison covers exactly the import.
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
        // Sound box data of the wrong kind: the frame is intact, but "projects" holds the text
        // "P1" where a list belongs.
        const QByteArray wrongShape = test::boxFrame("projects", QByteArray("\x04\x02\x00\x00\x00P1", 7));
        const QByteArray emptyList = test::boxFrame("projects", QByteArray("\x0a\x00\x00\x00\x00", 5));
        const QByteArray otherKey = test::boxFrame("other", QByteArray("\x03\x01", 2));
        // In this table the first message is for bytes that cannot be read as a box, the second
        // for a box that reads well but has no project in it.
        const QString invalid = QStringLiteral("O arquivo baixado não é um projeto compartilhado válido");
        const QString noProject = QStringLiteral("O arquivo compartilhado não contém um projeto");
        // Nothing is stored under this code, so the server has no file to give.
        QTest::newRow("unknown code") << "QZ-0000AAAA" << int(Fault::Kind::None) << QByteArray() << "Código não encontrado";
        QTest::newRow("500") << kCode << int(Fault::Kind::Status500) << QByteArray() << "O servidor respondeu com o status 500";
        QTest::newRow("closed connection") << kCode << int(Fault::Kind::Close) << QByteArray()
                                           << "Falha na comunicação com o servidor";
        // The fault delays the answer by 3000 ms, well beyond the importer's 500 ms.
        QTest::newRow("late answer") << kCode << int(Fault::Kind::Delay) << QByteArray() << "O servidor não respondeu a tempo";
        QTest::newRow("not a box file") << "QZ-0000BBBB" << int(Fault::Kind::None) << notABox << invalid;
        QTest::newRow("hostile length field") << "QZ-0000CCCC" << int(Fault::Kind::None) << hostileLength << invalid;
        QTest::newRow("projects is a text") << "QZ-0000DDDD" << int(Fault::Kind::None) << wrongShape << noProject;
        QTest::newRow("projects is empty") << "QZ-0000EEEE" << int(Fault::Kind::None) << emptyList << noProject;
        QTest::newRow("no projects entry") << "QZ-0000FFFF" << int(Fault::Kind::None) << otherKey << noProject;
        // The last two rows fail on the form of the code alone: seven characters instead of eight,
        // then a wrong prefix in front of characters that would otherwise lead to a good file.
        QTest::newRow("too short") << "QZ-9001509" << int(Fault::Kind::None) << QByteArray() << "Código inválido";
        QTest::newRow("no prefix") << "XZ-90015098" << int(Fault::Kind::None) << QByteArray() << "Código inválido";
    }
    void failures()
    {
        QFETCH(QString, code);
        QFETCH(int, fault);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);

        // A good file now lies under kCode, so in the rows that use it the server fault is the
        // only thing that can go wrong.
        shareFromSender();
        test::awaitTask(fx->settings->saveProjects({test::sampleProject("P1", "Loja")}));
        test::awaitTask(fx->settings->setLastProjectId("P1"));
        if (!file.isEmpty())
            storeFile(code, file);
        // Set after the upload, so it touches the download alone. The 3000 ms matter just for the
        // delay.
        fx->server.setDownloadFault(Fault{Fault::Kind(fault), 3000});
        auto controller = importer();
        expectFailure(*controller, controller->handleBarCode(code), message, fx->storeText());
    }

    // The bytes an open cut off a damaged exchange box are kept beside it, as
    // for any box; once an import fails they go, while what the user's own
    // store kept aside stays.
    void failedImportRemovesTheExchangeCutFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QByteArray sound = sharedFile({ProjectModel("PX", "Casa", {sharedDevice("T1")})});
        // Three stray bytes after the last whole frame, enough to make the file damaged.
        QTest::newRow("damaged tail") << sound + "xyz"
                                      << QStringLiteral("O arquivo baixado não é um projeto compartilhado válido");
        // This file opens without damage and fails only when its list turns out empty, so the
        // clean-up is tested on a later way out as well.
        QTest::newRow("no project") << test::boxFrame("projects", '\x0a' + countOf(0))
                                    << QStringLiteral("O arquivo compartilhado não contém um projeto");
    }
    void failedImportRemovesTheExchangeCutFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        useReceiver();
        // A damaged exchange box, opened by the store as an exchange opens it.
        {
            QFile damaged(SharedProjectBox::filePath(fx->boxes));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(sharedFile({shared}) + "xyz");
        }
        // Must come before the open that logs the warning. QtTest also fails the case if the
        // message never arrives, so this line checks that the cut was reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("project_shared\\.cut-.*\\.box$")));
        test::awaitTask(BoxUtils::loadBoxTmp(fx->boxes));
        // Closed again, so that the import below can open an exchange box of its own.
        test::awaitTask(BoxUtils::closeBoxTmp(fx->boxes));
        const QDir documents(fx->receiver.path());
        const QStringList exchangeCut = {QStringLiteral("project_shared.cut-*.box")};
        // A precondition: without a cut file present, finding none after the import would prove
        // nothing.
        QCOMPARE(documents.entryList(exchangeCut, QDir::Files).size(), 1);
        // Named after the user's store instead of the exchange box, so a clean-up that matched
        // every cut file would take it too.
        const QString ownCut = fx->receiver.filePath(QStringLiteral("orvana_db.cut-20261201-080000.box"));
        {
            QFile kept(ownCut);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("the user's own");
        }

        storeFile(QStringLiteral("QZ-0000ABCD"), file);
        auto controller = importer();
        expectFailure(*controller, controller->handleBarCode(QStringLiteral("QZ-0000ABCD")), message, fx->storeText());
        QCOMPARE(documents.entryList(exchangeCut, QDir::Files), QStringList());
        QFile kept(ownCut);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's own"));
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
        // Only the last argument is shortened: the time-out for silence and the size limit keep
        // their normal values, so the 800 ms deadline is what is under test.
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
        // The normal client, without the short time-out of importer(), so that the download is
        // still running when it is cancelled.
        auto controller = importer(server.url("/files/"), HttpClient());
        // Kept in a variable and not awaited yet: it runs while the test waits for the connection
        // and cancels.
        QCoro::Task<void> importing = controller->handleBarCode(kCode);
        // Cancelling before the server has been reached would test an import that had not begun to
        // download.
        QTRY_COMPARE(server.connections, 1);
        QVERIFY(controller->state().isCancellable());
        controller->state().cancel();
        // Cancelling must also end the task itself; one left hanging would run into this limit of
        // 10 seconds.
        test::awaitTask(std::move(importing), 10000);
        QCOMPARE(controller->state().kind(), PageState::Kind::InitialState);
        QCOMPARE(fx->storeText(), before);
        QVERIFY(fx->storeWorks());
        QVERIFY(!QFile::exists(SharedProjectBox::filePath(fx->boxes)));

        // The same controller once more. The second connection proves that the first cancellation
        // did not stick.
        QCoro::Task<void> again = controller->handleBarCode(kCode);
        QTRY_COMPARE(server.connections, 2);
        controller->state().cancel();
        test::awaitTask(std::move(again), 10000);
        QCOMPARE(controller->state().kind(), PageState::Kind::InitialState);
    }

    // Files another installation could upload to harm this one. Each is
    // refused with its message before the user's store is touched; the store
    // stays as it was, byte for byte, and open; reading the file takes memory
    // in proportion to its size at most.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message"); // empty: imported
        const QString invalid = QStringLiteral("O arquivo baixado não é um projeto compartilhado válido");
        const QString noProject = QStringLiteral("O arquivo compartilhado não contém um projeto");
        const QString devices = QStringLiteral("O projeto compartilhado deve ter de 1 a 3 dispositivos");
        const QString manyProjects = QStringLiteral("O arquivo compartilhado contém mais de um projeto");
        // Passes every check, so the rows that add to its file, or change one thing in a project
        // like it, are refused for that one reason.
        const ProjectModel sound("PX", "Casa", {sharedDevice("T1")});
        const QByteArray soundFile = sharedFile({sound});

        QTest::newRow("four devices")
            << sharedFile({ProjectModel("PX", "Casa", {sharedDevice("T1"), sharedDevice("T2"), sharedDevice("T3"),
                                                       sharedDevice("T4")})})
            << devices;
        QTest::newRow("no device") << sharedFile({ProjectModel("PX", "Casa", {})}) << devices;
        // The second device names "P1" as its project while the file's project is "PX"; the
        // message must name the device at fault.
        QTest::newRow("device naming another project")
            << sharedFile({ProjectModel("PX", "Casa", {sharedDevice("T1"), sharedDevice("T2", "P1", 4, "Varanda")})})
            << "O dispositivo Varanda não pertence ao projeto compartilhado";
        // "S1" is a device of the receiver's own "Loja". The file is sound in itself and is
        // refused only against what the store already holds.
        QTest::newRow("device of another project")
            << sharedFile({ProjectModel("PX", "Casa", {sharedDevice("T1"), sharedDevice("S1", "PX", 8, "PWNED")})})
            << "O dispositivo PWNED já pertence ao projeto Loja";
        QTest::newRow("same device twice")
            << sharedFile({ProjectModel("PX", "Casa", {sharedDevice("T1"), sharedDevice("T1")})})
            << "O dispositivo Sala aparece duas vezes no projeto compartilhado";
        QTest::newRow("six zones") << sharedFile({ProjectModel("PX", "Casa", {sharedDevice("T1", "PX", 6)})})
                                   << "O dispositivo Sala não tem 4 nem 8 zonas";
        QTest::newRow("long name")
            << sharedFile(
                   {ProjectModel("PX", QString(SharedProjectBox::kMaxNameLength + 1, u'n'), {sharedDevice("T1")})})
            << "O projeto compartilhado tem um nome longo demais";
        QTest::newRow("long identifier")
            << sharedFile({ProjectModel("PX", "Casa",
                                        {sharedDevice(QString(SharedProjectBox::kMaxIdentifierLength + 1, u's'))})})
            << "O projeto compartilhado tem um identificador longo demais";
        DeviceModel crowded = sharedDevice("T1");
        QList<ZoneGroupModel> groups = crowded.groups();
        // The device's zones twice over and the first once more, so the list is too long although
        // every entry in it is a zone of the device.
        groups[0] = groups[0].copyWith(std::nullopt, crowded.zones() + crowded.zones() + crowded.zones().mid(0, 1));
        QTest::newRow("long list") << sharedFile({ProjectModel("PX", "Casa", {crowded.copyWith({.groups = groups})})})
                                   << "O projeto compartilhado tem uma lista longa demais";
        // Different identifiers and different devices, so the number of projects is the only
        // objection.
        QTest::newRow("two projects") << sharedFile({sound, ProjectModel("PY", "Loja", {sharedDevice("T2")})})
                                      << manyProjects;
        // One project, then absent values up to the download's bound.
        const QByteArray project = encoded(QVariant::fromValue(sound));
        // An absent value takes one byte, so the count can be as large as the space left. The 64
        // bytes kept free leave room for the frame and the list's own header.
        const quint32 flood = quint32(SharedProjectBox::kMaxFileBytes - project.size() - 64);
        QTest::newRow("empty-value flood") << sharedFile(project + QByteArray(flood, '\0'), flood + 1)
                                           << manyProjects;
        // Here the declared count is true: 1,500,000 values of one byte each, none of them a
        // device.
        QTest::newRow("empty values inside the project")
            << sharedFile(projectRecord("Casa", '\x0a' + countOf(1500000) + QByteArray(1500000, '\0')), 1) << invalid;
        // Declares 2,147,483,647 devices and then ends. Reserving memory by the count, before
        // looking at the bytes left, would show up in the memory check of hostileFiles().
        QTest::newRow("declared count beyond the file")
            << sharedFile(projectRecord("Casa", '\x0a' + countOf(0x7fffffff)), 1) << invalid;
        // Ten thousand lists, each declaring the next as its single element, in only 50,000 bytes.
        // A reader that called itself for every level without a limit could run out of stack.
        QByteArray nested;
        for (int i = 0; i < 10000; ++i)
            nested += '\x0a' + countOf(1);
        QTest::newRow("deep nesting") << sharedFile(nested, 1) << invalid;
        QTest::newRow("projects is a map") << test::boxFrame("projects", '\x0b' + countOf(0)) << noProject;
        QTest::newRow("a text for a project") << sharedFile(text("PX"), 1) << noProject;
        QTest::newRow("devices is a text") << sharedFile(projectRecord("Casa", text("T1")), 1) << invalid;
        // Both frames are intact; the second key alone is the reason for the refusal.
        QTest::newRow("another key") << soundFile + test::boxFrame("lastProjectId", text("PX"))
                                     << "O arquivo compartilhado contém outros dados além do projeto";
        QTest::newRow("damaged tail") << soundFile + "xyz" << invalid;
        // A name of 3 MiB and an empty device list. The message is about size and not about
        // missing devices, so size is checked first.
        QTest::newRow("project too large")
            << sharedFile(projectRecord(QByteArray(3 * 1024 * 1024, 'n'), '\x0a' + countOf(0)), 1)
            << "O projeto compartilhado é grande demais";
        // Fills the file to exactly one byte over the bound. The padding is damage too, yet the
        // size is what gets reported.
        const QByteArray padding(SharedProjectBox::kMaxFileBytes + 1 - soundFile.size(), 'x');
        QTest::newRow("16 MiB + 1") << soundFile + padding << "O arquivo compartilhado é grande demais";
        // The counterpart of the refusals: the largest project allowed must still be imported, as
        // the empty message says. The next row does the same for scenes, with 32 scenes of 48
        // zones and names of 40 characters.
        QTest::newRow("every bound at its limit") << sharedFile({largestProject()}) << QString();
        QTest::newRow("scenes at their bounds") << soundFile + scenesFrame("PX", scenes(32, 48, 40)) << QString();
        // This row and the next two each go one past a bound that the row above just meets.
        QTest::newRow("33 scenes") << soundFile + scenesFrame("PX", scenes(33))
                                   << "O projeto compartilhado tem mais de 32 cenas";
        QTest::newRow("scene of 49 zones") << soundFile + scenesFrame("PX", scenes(1, 49))
                                           << "O projeto compartilhado tem uma cena inválida";
        QTest::newRow("scene name of 41") << soundFile + scenesFrame("PX", scenes(1, 3, 41))
                                          << "O projeto compartilhado tem uma cena inválida";
        QTest::newRow("scenes of another project") << soundFile + scenesFrame("PY", scenes(1))
                                                   << "As cenas do arquivo compartilhado não são deste projeto";
        // The entry holds one long text instead of scenes, and the message still speaks of size,
        // so that is judged before the content.
        QTest::newRow("scenes too large")
            << soundFile + test::boxFrame("scenes", '\x0b' + countOf(1) + text("PX") + text(QByteArray(1100000, 's')))
            << "As cenas do projeto compartilhado são grandes demais";
    }
    void hostileFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        fx->use(fx->receiver);
        test::awaitTask(fx->settings->saveProjects({test::sampleProject("P1", "Loja")}));
        test::awaitTask(fx->settings->setLastProjectId("P1"));
        const QString code = QStringLiteral("QZ-0000ABCD");
        storeFile(code, file);
        // The user's store as a file on disk, read in raw bytes: a rewrite that left the same
        // projects would still show.
        QFile box(fx->receiver.filePath(QStringLiteral("orvana_db") + BoxStore::BoxFileExtension));
        QVERIFY(box.open(QIODevice::ReadOnly));
        const QByteArray before = box.readAll();
        box.close();

        // Stays empty if both checks pass, which matches the empty message of the rows that are to
        // be imported.
        QString checked;
        try {
            // The checks are called directly first, since a file beyond the download's limit never
            // gets this far through the controller, and its message could not be seen there.
            const ProjectModel project = SharedProjectBox::projectOf(file, fx->boxes.registry());
            // The second check needs the projects already stored; projectOf() judges the file by
            // itself.
            SharedProjectBox::checkDevicesAreFree(project, fx->settings->projects());
        } catch (const AppException &e) {
            checked = e.message();
        }
        QCOMPARE(checked, message);

        auto controller = importer();
        // The whole import is measured, download included, and awaited inside the function so that
        // it has finished when the peak is read.
        const qint64 growth = test::peakGrowth([&] { test::awaitTask(controller->handleBarCode(code)); });
        // A negative growth is no measurement and skips the bound. Otherwise four times the file
        // plus 64 MiB is allowed, which makes 128 MiB for a file of 16 MiB.
        if (growth >= 0)
            QVERIFY2(growth <= 4 * file.size() + 64 * 1024 * 1024, qPrintable(QString::number(growth)));
        if (message.isEmpty()) {
            QCOMPARE(controller->state().kind(), PageState::Kind::SuccessState);
            // The receiver's own project and the imported one: an import adds and does not
            // replace.
            QCOMPARE(fx->settings->projects().size(), 2);
            // What follows holds for refused files only.
            return;
        }
        QVERIFY(controller->state().isError());
        // Beyond its bound, the download itself is refused first.
        if (file.size() <= HttpClient::kMaxBodyBytes)
            QCOMPARE(controller->state().message(), message);
        // Opened anew, so the bytes are read from the disk again after the import.
        QVERIFY(box.open(QIODevice::ReadOnly));
        QVERIFY(box.readAll() == before);
        QVERIFY(fx->storeWorks());
    }

    void scannedTextStaysInOnePathSegment_data()
    {
        // Each text is "QZ-" and eight more characters, so it passes as a code and really leads to
        // a request. One of another length would be refused as invalid and test nothing here.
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
        // "Not found" instead of "invalid" shows that the request was sent and that the server
        // knew no such file.
        QCOMPARE(controller->state().message(), QStringLiteral("Código não encontrado"));

        const QList<sharesrv::SeenRequest> seen = fx->server.requests();
        // Exactly one request, so no redirect or second attempt hides behind the one examined.
        QCOMPARE(seen.size(), 1);
        QVERIFY(!seen.first().hasQuery);
        QVERIFY(!seen.first().hasFragment);
        QVERIFY(seen.first().path.startsWith(sharesrv::ShareServer::kFilesPath));
        // What remains after the folder of the shared files must be the code alone; a bare slash
        // in it would mean the text had changed the path.
        const QByteArray segment = seen.first().path.mid(sharesrv::ShareServer::kFilesPath.size());
        QVERIFY2(!segment.contains('/'), segment.constData());
        // Decoding once must give back the scanned text. For the row with percent signs this holds
        // only if these were encoded themselves, %2F travelling as %252F; passed on as they are,
        // they would decode to a slash.
        QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(segment)), scanned);
    }
};

QTEST_MAIN(tst_import_project)
#include "tst_import_project.moc"
