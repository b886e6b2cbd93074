#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace velanto {

class BinaryReader;
class BinaryWriter;

// A stored layout: binds a type number (the file tag minus 32) to one C++ kind
// and reads / writes the body that follows the tag. The tag itself is written
// and read by the generic value codec.
class TypeAdapter {
public:
    virtual ~TypeAdapter() = default;

    virtual int typeId() const = 0;
    // The exact QMetaType of the values this layout writes.
    virtual QMetaType kind() const = 0;
    // The record or enumeration name, e.g. "ZoneModel" or "DeviceType".
    virtual QString typeName() const = 0;

    virtual QVariant read(BinaryReader &reader) const = 0;
    virtual void write(BinaryWriter &writer, const QVariant &value) const = 0;
};

} // namespace velanto
