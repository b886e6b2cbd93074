// Renaming zones, groups and inputs: what the two renaming controllers store,
// read back from the box file.
#include <QtTest>

#include <QTemporaryDir>

#include "support/test_box_store.h"
#include "support/await_task.h"

#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "modules/home/controllers/edit_channels_bottom_sheet_controller.h"
#include "modules/home/controllers/edit_zones_page_controller.h"

using namespace velanto;

namespace {

const QString kProjectId = QStringLiteral("P1700000000000");

// A four-input master with its first pair mono, and an eight-input slave with
// the group "Sala" of Z2 and Z3, stored as the last project.
class RenamingFixture {
public:
    RenamingFixture()
    {
        test::boxStore().setHomeDirectory(m_dir.path());
        settings = std::make_unique<BoxSettings>(test::awaitTask(BoxUtils::init(test::boxStore())));
        DeviceModel master = DeviceModel::builder({.ip = QStringLiteral("127.0.0.2"),
                                                   .macAddress = QStringLiteral("a1b2c3"),
                                                   .name = QStringLiteral("Master"),
                                                   .projectId = kProjectId,
                                                   .projectName = QStringLiteral("Casa"),
                                                   .zoneCount = 4,
                                                   .serialNumber = QStringLiteral("SERIAL-M"),
                                                   .type = DeviceType::master});
        QList<ZoneWrapperModel> wrappers = master.zoneWrappers();
        wrappers[0] = wrappers[0].copyWith({.mode = ZoneMode::mono});
        // Every input on a base volume other than the default, so that the
        // reset to 30 shows.
        QList<ChannelModel> channels = master.channels();
        for (ChannelModel &channel : channels)
            channel = channel.copyWith({.volbase = 55});
        master = master.copyWith({.channels = channels, .zoneWrappers = wrappers});

        DeviceModel slave = DeviceModel::builder({.ip = QStringLiteral("127.0.0.3"),
                                                  .macAddress = QStringLiteral("d4e5f6"),
                                                  .name = QStringLiteral("Slave"),
                                                  .projectId = kProjectId,
                                                  .projectName = QStringLiteral("Casa"),
                                                  .zoneCount = 8,
                                                  .serialNumber = QStringLiteral("SERIAL-S"),
                                                  .type = DeviceType::slave});
        QList<ZoneGroupModel> groups = slave.groups();
        const QList<ZoneModel> zones = slave.zones();
        groups[0] = groups[0].copyWith(QStringLiteral("Sala"), QList<ZoneModel>{zones[1], zones[2]});
        slave = slave.copyWith({.groups = groups});

        project = ProjectModel(kProjectId, QStringLiteral("Casa"), {master, slave});
        test::awaitTask(settings->saveProjects({project}));
        test::awaitTask(settings->setLastProjectId(kProjectId));
    }
    ~RenamingFixture() { test::awaitTask(BoxUtils::closeBox(test::boxStore())); }

    // The project as the box file holds it: every write finished, read anew.
    ProjectModel stored()
    {
        settings->updateReference(test::awaitTask(BoxUtils::loadBox(test::boxStore())));
        const QList<ProjectModel> projects = settings->projects();
        return projects.isEmpty() ? ProjectModel() : projects.first();
    }
    static DeviceModel device(const ProjectModel &project, int index) { return project.devices().at(index); }
    static ZoneModel zone(const DeviceModel &device, const QString &id)
    {
        return ZoneListExt::getZoneById(device.zones(), id).value_or(ZoneModel());
    }

    std::unique_ptr<BoxSettings> settings;
    ProjectModel project;

private:
    QTemporaryDir m_dir;
};

} // namespace

class tst_edit_renaming : public QObject {
    Q_OBJECT

private slots:
    void renamesOneRowOfTheRightDevice_data();
    void renamesOneRowOfTheRightDevice();
    void pencilOfAnotherRowMovesEditingWithoutSaving();
    void inputNamesReachEveryDeviceOfTheProject();
    void leavingEditModeWithoutTypingRewritesTheInputs();
    void noLastProjectSavesNothing();
    void deviceWithoutTheZoneStillGetsItsInputsRenamed();
};

void tst_edit_renaming::renamesOneRowOfTheRightDevice_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("row");
    // Each changed (device index, zone id, expected name); every other zone
    // of the project keeps its name.
    QTest::addColumn<QString>("expectedGroupName");
    QTest::addColumn<QStringList>("renamedZones");

    QTest::newRow("stereo zone") << 1 << "Z5" << "Sala" << QStringList{"1/Z5"};
    QTest::newRow("mono half alone") << 0 << "Z1R" << "" << QStringList{"0/Z1R"};
    QTest::newRow("group row renames the group, not its zones") << 1 << "Z2" << "Nova" << QStringList{};
}

void tst_edit_renaming::renamesOneRowOfTheRightDevice()
{
    QFETCH(int, device);
    QFETCH(QString, row);
    QFETCH(QString, expectedGroupName);
    QFETCH(QStringList, renamedZones);

    RenamingFixture f;
    EditZonesPageController controller(f.settings.get());
    controller.init(f.project);
    const DeviceModel target = RenamingFixture::device(f.project, device);
    const ZoneModel entry = ZoneListExt::getZoneById(ZoneListExt::grouped(target.zones(), target.groups()), row).value();

    controller.toggleEditing(target, entry);
    QVERIFY(controller.isEditing());
    QCOMPARE(controller.editingZoneName(), entry.name());
    controller.onChangeZoneName(row, QStringLiteral("Nova"));
    controller.toggleEditing(target, entry);
    QVERIFY(!controller.isEditing());
    QCOMPARE(controller.editingZoneId(), QString());

    const ProjectModel stored = f.stored();
    const QList<DeviceModel> before = f.project.devices();
    for (int d = 0; d < before.size(); ++d) {
        for (const ZoneModel &zone : before.at(d).zones()) {
            const bool renamed = renamedZones.contains(QString::number(d) + u'/' + zone.id());
            QCOMPARE(RenamingFixture::zone(stored.devices().at(d), zone.id()).name(),
                     renamed ? QStringLiteral("Nova") : zone.name());
        }
    }
    if (!expectedGroupName.isEmpty())
        QCOMPARE(RenamingFixture::device(stored, 1).groups().first().name(), expectedGroupName);
    // The page shows what it saved.
    QCOMPARE(controller.project().devices().at(device).zones(), RenamingFixture::device(stored, device).zones());
}

void tst_edit_renaming::pencilOfAnotherRowMovesEditingWithoutSaving()
{
    RenamingFixture f;
    EditZonesPageController controller(f.settings.get());
    controller.init(f.project);
    const DeviceModel master = RenamingFixture::device(f.project, 0);
    const ZoneModel z3 = RenamingFixture::zone(master, QStringLiteral("Z3"));
    const ZoneModel z4 = RenamingFixture::zone(master, QStringLiteral("Z4"));

    controller.toggleEditing(master, z3);
    controller.onChangeZoneName(z3.id(), QStringLiteral("Typed"));
    controller.toggleEditing(master, z4);
    QVERIFY(controller.isEditing());
    QCOMPARE(controller.editingZoneId(), z4.id());
    QCOMPARE(controller.editingZoneName(), z4.name());

    // The same zone id on another device is another row.
    const DeviceModel slave = RenamingFixture::device(f.project, 1);
    controller.toggleEditing(slave, RenamingFixture::zone(slave, QStringLiteral("Z4")));
    QVERIFY(controller.isEditing());
    QCOMPARE(controller.editingDeviceSerial(), slave.serialNumber());

    const ProjectModel stored = f.stored();
    QCOMPARE(RenamingFixture::zone(RenamingFixture::device(stored, 0), z3.id()).name(), z3.name());
    QCOMPARE(RenamingFixture::zone(RenamingFixture::device(stored, 0), z4.id()).name(), z4.name());
}

void tst_edit_renaming::inputNamesReachEveryDeviceOfTheProject()
{
    RenamingFixture f;
    EditChannelsBottomSheetController sheet(f.settings.get());
    const DeviceModel master = RenamingFixture::device(f.project, 0);
    // Z2 plays CH2 on both devices.
    sheet.init(master, RenamingFixture::zone(master, QStringLiteral("Z2")));
    sheet.toggleEditMode();
    QVERIFY(sheet.isEditMode());
    QCOMPARE(sheet.channelNames().value(QStringLiteral("CH3")).toString(), master.channels().at(2).name());
    sheet.onChangeChannelName(QStringLiteral("CH2"), QStringLiteral("TV"));
    sheet.toggleEditMode();
    QVERIFY(!sheet.isEditMode());

    const ProjectModel stored = f.stored();
    for (const DeviceModel &device : stored.devices()) {
        for (const ChannelModel &channel : device.channels()) {
            QCOMPARE(channel.volbase(), 30);
            QCOMPARE(channel.flag(), false);
            if (channel.id() == QStringLiteral("CH2"))
                QCOMPARE(channel.name(), QStringLiteral("TV"));
            else
                QVERIFY(channel.name() != QStringLiteral("TV"));
        }
        // The sheet's zone plays the renamed input record.
        QCOMPARE(RenamingFixture::zone(device, QStringLiteral("Z2")).channel().name(), QStringLiteral("TV"));
    }
    // Z3 is grouped on the slave; its copy of the input is left for the next
    // sync, but the group's copy of Z2 follows (it is the group's first member).
    QCOMPARE(RenamingFixture::device(stored, 1).groups().first().zones().first().channel().name(),
             QStringLiteral("TV"));
    // The sheet goes on with its own device, renamed.
    QCOMPARE(sheet.device().serialNumber(), master.serialNumber());
    QCOMPARE(sheet.zone().channel().name(), QStringLiteral("TV"));
}

void tst_edit_renaming::leavingEditModeWithoutTypingRewritesTheInputs()
{
    RenamingFixture f;
    EditChannelsBottomSheetController sheet(f.settings.get());
    const DeviceModel master = RenamingFixture::device(f.project, 0);
    sheet.init(master, RenamingFixture::zone(master, QStringLiteral("Z2")));
    sheet.toggleEditMode();
    sheet.toggleEditMode();

    const ProjectModel stored = f.stored();
    for (int d = 0; d < 2; ++d) {
        const QList<ChannelModel> before = RenamingFixture::device(f.project, d).channels();
        const QList<ChannelModel> after = RenamingFixture::device(stored, d).channels();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(after.at(i).name(), before.at(i).name());
            QCOMPARE(after.at(i).volbase(), 30);
        }
    }
}

void tst_edit_renaming::noLastProjectSavesNothing()
{
    RenamingFixture f;
    test::awaitTask(f.settings->setLastProjectId(QString()));
    EditChannelsBottomSheetController sheet(f.settings.get());
    const DeviceModel master = RenamingFixture::device(f.project, 0);
    sheet.init(master, RenamingFixture::zone(master, QStringLiteral("Z2")));
    sheet.toggleEditMode();
    sheet.onChangeChannelName(QStringLiteral("CH2"), QStringLiteral("TV"));
    sheet.toggleEditMode();

    const ProjectModel stored = f.stored();
    QCOMPARE(RenamingFixture::device(stored, 0).channels().at(1).name(), master.channels().at(1).name());
    QCOMPARE(RenamingFixture::device(stored, 0).channels().at(1).volbase(), 55);
}

// A zone id only the eight-input slave has: the master keeps its zones and
// still gets the new input names.
void tst_edit_renaming::deviceWithoutTheZoneStillGetsItsInputsRenamed()
{
    RenamingFixture f;
    EditChannelsBottomSheetController sheet(f.settings.get());
    const DeviceModel slave = RenamingFixture::device(f.project, 1);
    sheet.init(slave, RenamingFixture::zone(slave, QStringLiteral("Z7")));
    sheet.toggleEditMode();
    sheet.onChangeChannelName(QStringLiteral("CH1"), QStringLiteral("Rádio"));
    sheet.toggleEditMode();

    const ProjectModel stored = f.stored();
    QCOMPARE(RenamingFixture::device(stored, 0).channels().at(0).name(), QStringLiteral("Rádio"));
    QCOMPARE(RenamingFixture::device(stored, 1).channels().at(0).name(), QStringLiteral("Rádio"));
    QCOMPARE(RenamingFixture::device(stored, 0).zones(), RenamingFixture::device(f.project, 0).zones());
}

QTEST_MAIN(tst_edit_renaming)
#include "tst_edit_renaming.moc"
