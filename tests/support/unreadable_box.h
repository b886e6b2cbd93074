#pragma once

#include <QByteArray>

#include <zlib.h>

namespace testsupport {

// One frame with a sound checksum whose key kind no reader knows: the store
// refuses to open it instead of cutting the file, as it must for a file it
// cannot trust.
inline QByteArray unreadableBox()
{
    QByteArray frame;
    const quint32 length = 10;
    frame.append(reinterpret_cast<const char *>(&length), 4);
    frame.append('\x02').append('\x00');
    const quint32 crc = crc32(0, reinterpret_cast<const Bytef *>(frame.constData()), uInt(frame.size()));
    frame.append(reinterpret_cast<const char *>(&crc), 4);
    return frame;
}

} // namespace testsupport
