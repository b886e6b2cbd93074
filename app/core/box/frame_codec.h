#pragma once

#include "core/box/box_key.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVariant>

namespace velanto {

class TypeRegistry;

struct DecodedFrame {
    BoxKey key;
    QVariant value;
    bool deleted = false;
    qint64 offset = 0;
    qint64 length = 0;
};

struct FrameScan {
    QList<DecodedFrame> frames;
    // Length of the prefix made of whole, sound frames.
    qint64 validBytes = 0;
};

namespace FrameCodec {

// A frame is length, key, value, CRC-32 of everything before the checksum.
QByteArray encode(const BoxKey &key, const QVariant &value, const TypeRegistry &registry);

// Decodes frames from the start of `data` and stops at the first one that is
// short, has an impossible length or a wrong checksum: that is a damaged tail.
// A frame with a sound checksum that still cannot be decoded throws.
FrameScan decodeAll(QByteArrayView data, const TypeRegistry &registry);

quint32 checksum(QByteArrayView bytes);

} // namespace FrameCodec
} // namespace velanto
