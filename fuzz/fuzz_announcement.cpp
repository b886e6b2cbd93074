// Any datagram on the announcement port is outside input: the parser either
// refuses it as the application's own failure (too short) or gives well-formed
// texts, and its log line stays bounded.
#include "core/utils/app_exception.h"
#include "core/utils/datagram_data_parser.h"
#include "core/utils/log.h"
#include "core/utils/udp_log_text.h"

#include <QByteArray>
#include <QHostAddress>

#include <cstdint>
#include <cstdlib>

using namespace velanto;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isLowerHex(const QString &text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const auto [serial, firmware, mac] = DatagramDataParser::getSerialMacAndFirmware(payload);
        check(payload.size() >= DatagramDataParser::kMinimumAnnouncementSize);
        check(serial.size() == 16);
        check(mac.size() == 6 && isLowerHex(mac));
        check(firmware.size() >= 2 && firmware.size() <= 6 && firmware.at(1) == u'.');
    } catch (const AppException &) {
        check(payload.size() < DatagramDataParser::kMinimumAnnouncementSize);
    }
    const QString line = UdpLogText::datagram(payload, QHostAddress(QStringLiteral("127.0.0.2")), 40001);
    check(line.size() <= 64 + kLoggedTextLimit);
    return 0;
}
