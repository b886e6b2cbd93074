/*
 * Writes a network device as text, in the order IP, firmware, serial number, MAC address.
 */
#include "core/models/network_device_model.h"

#include "core/models/record_text.h"

namespace velanto {

QString NetworkDeviceModel::toString() const
{
    return RecordText::form("NetworkDeviceModel", m_ip, m_firmware, m_serialNumber, m_macAddress);
}

} // namespace velanto
