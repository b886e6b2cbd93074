#pragma once

#include "core/box/box_key.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVariant>

#include <exception>

namespace velanto {

class ReadAllowance;
class TypeRegistry;

struct DecodedFrame {
    BoxKey key;
    QVariant value;
    bool deleted = false;
    // A later frame replaces this one: its value was checked but not built.
    bool superseded = false;
    qint64 offset = 0;
    qint64 length = 0;
};

struct FrameScan {
    QList<DecodedFrame> frames;
    // Length of the prefix made of whole, sound frames.
    qint64 validBytes = 0;
};

// A sound frame whose key is read and whose value is left undecoded.
struct FrameSpan {
    BoxKey key;
    // The value's bytes; empty in a deletion frame.
    QByteArrayView value;
    qint64 offset = 0;
    qint64 length = 0;
};

struct FrameSpans {
    QList<FrameSpan> frames;
    qint64 validBytes = 0;
    // The frame after the last one has a sound checksum but no readable key.
    std::exception_ptr keyFailure;
};

namespace FrameCodec {

// A frame is length, key, value, CRC-32 of everything before the checksum.
QByteArray encode(const BoxKey &key, const QVariant &value, const TypeRegistry &registry);

// Decodes frames from the start of `data` and stops at the first one that is
// short, has an impossible length or a wrong checksum: that is a damaged tail.
// A frame with a sound checksum that still cannot be decoded throws. Values of
// frames that a later frame replaces are walked for soundness but not built.
// What the values take in memory is charged to an allowance earned by the
// size of `data` (see ReadAllowance).
FrameScan decodeAll(QByteArrayView data, const TypeRegistry &registry);

// The sound frames at the start of `data`, as decodeAll finds them, without
// their values; each frame's bookkeeping is charged to `allowance`.
FrameSpans spans(QByteArrayView data, ReadAllowance &allowance);

quint32 checksum(QByteArrayView bytes);

} // namespace FrameCodec
} // namespace velanto
