#pragma once

#include "core/box/box_key.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QVariant>

namespace velanto {

class TypeRegistry;

// The box inspection format: one JSON object with the live entries in file
// order, the stale-frame count, the length of the decodable prefix and the file
// size. Records are objects led by "$type", enumerations their value names,
// maps {"$map": [[key, value], …]}.
namespace BoxJson {

struct Dump {
    QByteArray json;
    // False when decoding stopped before the end of the file.
    bool complete = true;
};

// Decodes a box file's bytes without repairing anything. Throws the store's
// failure when a sound frame cannot be read.
Dump dumpFile(QByteArrayView fileData, const TypeRegistry &registry);

QByteArray valueToJson(const QVariant &value, const TypeRegistry &registry);

// Reads the "entries" of a dump back into keys and values. Throws an
// AppException naming the first thing that is wrong.
QList<QPair<BoxKey, QVariant>> parseEntries(const QByteArray &json, const TypeRegistry &registry);

} // namespace BoxJson
} // namespace velanto
