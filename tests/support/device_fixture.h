/*
 * Gives tests a controller with its own exchange channel and a way to start one simulated device.
 * startDevice turns an address and a model into a profile, adds it to a new simulator and returns
 * the simulator to the caller, while the device pointer comes back through a parameter.
 */
#pragma once

#include "device_simulator.h"

#include <QHostAddress>
#include <QString>

#include <memory>

#include "core/interactor/controllers/base_controller.h"
#include "core/device/socket_mixin.h"

namespace testsupport {

// A controller that owns a request/response channel,
// as the application's controllers do.
class ChannelController : public velanto::BaseController, public velanto::SocketMixin {
public:
    explicit ChannelController(quint16 port = velanto::kDeviceCommandPort,
                               std::shared_ptr<velanto::ExchangeQueues> queues = {})
        : velanto::SocketMixin(this, port, {}, std::move(queues))
    {
        setExchangeInProgress(false);
    }
};

// One simulated device on a loopback address, announcements off.
inline std::unique_ptr<velanto::devicesim::DeviceSimulator> startDevice(const QString &address,
                                                                        velanto::devicesim::SimulatedDevice **device,
                                                                        const QString &model = QStringLiteral("RE8r8"))
{
    auto simulator = std::make_unique<velanto::devicesim::DeviceSimulator>();
    velanto::devicesim::DeviceProfile profile;
    QString error;
    if (!velanto::devicesim::parseDeviceOption(address + u',' + model, profile, &error))
        return nullptr;
    *device = simulator->addDevice(profile, &error);
    if (!*device)
        return nullptr;
    (*device)->setAnnouncing(false);
    return simulator;
}

} // namespace testsupport
