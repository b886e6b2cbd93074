#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/device/socket_mixin.h"
#include "core/models/parsed_response.h"
#include "modules/cli/zone_command.h"

namespace velanto {

class SettingsContract;

// Carries out one command of the command line: checks it against the stored
// project before anything is sent, sends each setting over a request/response
// channel and waits for the device's own confirmation, and stores what the
// devices confirmed through the settings store. The same runner serves a
// start without a window (over a store of its own) and the running program
// (over the program's store and exchange queues, so that its exchanges never
// overlap the screens'; its home page follows the devices' confirmations as
// it follows any other controller's).
class ZoneCommandRunner : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = ZoneCommand::Done;
        QString out; // for standard output, each line ending in a line break
        QString err; // for standard error, likewise
    };

    ZoneCommandRunner(SettingsContract *settings, std::shared_ptr<ExchangeQueues> queues,
                      quint16 port = kDeviceCommandPort, SocketMixinTimeouts timeouts = {}, QObject *parent = nullptr);

    [[nodiscard]] QCoro::Task<Answer> perform(QStringList arguments);
    [[nodiscard]] QCoro::Task<Answer> perform(ZoneCommand::Request request);

    static Answer failed(const ZoneCommand::Failure &failure);

signals:
    // A device's turn ended (see waitTurn).
    void turnEnded();

private:
    // Changes of one device run one after the other in this program: a
    // relative volume is computed from what the device has when its turn
    // comes, so parallel "+5"s add up instead of all starting from one value.
    [[nodiscard]] QCoro::Task<void> waitTurn(QString mac);
    void endTurn(const QString &mac);
    [[nodiscard]] QCoro::Task<Answer> changeZone(ZoneCommand::Request request, ProjectModel project);
    [[nodiscard]] QCoro::Task<Answer> allOff(ZoneCommand::Request request, ProjectModel project);
    // Each device's lines that change a zone, each confirmed; a line refused
    // or unanswered is told and the rest still goes.
    [[nodiscard]] QCoro::Task<Answer> recallScene(ZoneCommand::Request request, ProjectModel project);
    Answer list(const ZoneCommand::Request &request, const ProjectModel &project) const;
    // The zones as the devices report them now; a device that does not
    // answer in time has its zones listed as stored, marked offline.
    [[nodiscard]] QCoro::Task<Answer> askedList(ZoneCommand::Request request, ProjectModel project);
    struct DeviceRead {
        AllZonesParsedResponse confirmed;
        bool answered = false;
    };
    [[nodiscard]] QCoro::Task<DeviceRead> readDevice(DeviceModel device);
    static constexpr std::chrono::milliseconds kListConnectTimeout{1500};
    static constexpr std::chrono::milliseconds kListReadTimeout{1500};
    // Stores what the devices confirmed and returns the project with it;
    // `answer` becomes a store problem when that fails.
    [[nodiscard]] QCoro::Task<ProjectModel> store(ProjectModel project, AllZonesParsedResponse confirmed, Answer *answer);

    SettingsContract *m_settings;
    std::shared_ptr<ExchangeQueues> m_queues;
    quint16 m_port;
    SocketMixinTimeouts m_timeouts;
    // Devices (MAC, lower case) whose turn is taken.
    QSet<QString> m_turns;
};

} // namespace velanto
