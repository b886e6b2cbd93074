/*
 * Gives the box tests two small value types, an enum, the adapters that turn them into box fields
 * and back, and helpers for building raw bytes. A value goes through its layout's values() on the
 * way out and through make() on the way in, so both must follow the same field positions. The
 * adapters have to be registered first, in a store or through the shared registry. The byte and
 * file helpers let a test build a frame by hand and compare it with file contents.
 */
#pragma once

// Small records with layouts in the application's style, for the box tests.

#include "core/box/box_store.h"
#include "core/box/enum_adapter.h"
#include "core/box/frame_codec.h"
#include "core/box/record_adapter.h"
#include "support/await_task.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QtEndian>

namespace boxtest {

// Moves the task out of the caller's variable, so that variable must not be awaited again. Waiting
// runs a nested event loop, and test::TaskTimedOut is thrown once the limit passes.
template <typename T>
T await(QCoro::Task<T> &task, int timeoutMs = 20000)
{
    return test::awaitTask(task, timeoutMs);
}

template <typename T>
T await(QCoro::Task<T> &&task, int timeoutMs = 20000)
{
    return test::awaitTask(std::move(task), timeoutMs);
}


enum class Side { undefined, left, right };

struct Band {
    QString id;
    QString name;
    qint64 value = 0;
    friend bool operator==(const Band &, const Band &) = default;
};

// Equality compares every member, and the bands in order, so one comparison checks a whole round
// trip.
struct Zone {
    QString id;
    bool active = false;
    Side side = Side::undefined;
    QList<Band> bands;
    qint64 maxVolume = 100;
    friend bool operator==(const Zone &, const Zone &) = default;
};

class BandLayout : public velanto::RecordLayout<Band> {
public:
    BandLayout()
        : RecordLayout(3, QStringLiteral("Band"),
                       {velanto::field<QString>(0, QStringLiteral("id")),
                        velanto::field<QString>(1, QStringLiteral("name")),
                        velanto::field<qint64>(2, QStringLiteral("value"))})
    {
    }

protected:
    // The order here must match the field positions in the constructor and in make(): 0 is id, 1
    // name, 2 value.
    QVariantList values(const Band &band) const override { return {band.id, band.name, band.value}; }
    Band make(const velanto::RecordFields &fields) const override
    {
        return {fields.text(0), fields.text(1), fields.integer(2)};
    }
};

class ZoneLayout : public velanto::RecordLayout<Zone> {
public:
    ZoneLayout()
        : RecordLayout(6, QStringLiteral("Zone"),
                       {velanto::field<QString>(0, QStringLiteral("id")),
                        velanto::field<bool>(1, QStringLiteral("active")),
                        velanto::field<Side>(2, QStringLiteral("side")),
                        velanto::listField<Band>(3, QStringLiteral("bands")),
                        velanto::field<qint64>(4, QStringLiteral("maxVolume"))})
    {
    }

protected:
    QVariantList values(const Zone &zone) const override
    {
        // Side has no implicit conversion to QVariant, so it is wrapped explicitly, and the bands
        // are converted to a list of variants.
        return {zone.id, zone.active, QVariant::fromValue(zone.side), velanto::toVariantList(zone.bands),
                zone.maxVolume};
    }
    Zone make(const velanto::RecordFields &fields) const override
    {
        // The 100 passed for field 4 repeats the default of Zone::maxVolume; change both together.
        return {fields.text(0), fields.boolean(1), fields.record<Side>(2), fields.records<Band>(3),
                fields.integerOr(4, 100)};
    }
};

inline std::shared_ptr<velanto::TypeAdapter> sideLayout()
{
    using Layout = velanto::EnumLayout<Side>;
    // The numbers are spelled out for each enumerator, so reordering Side does not change them.
    return std::make_shared<Layout>(9, QStringLiteral("Side"),
                                    QList<Layout::Value>{{Side::undefined, 0, QStringLiteral("undefined")},
                                                         {Side::left, 1, QStringLiteral("left")},
                                                         {Side::right, 2, QStringLiteral("right")}},
                                    Side::undefined);
}

// Registers the same three adapters as testRegistry(); a new layout belongs in both.
inline void registerLayouts(velanto::BoxStore &store)
{
    store.registerAdapter(std::make_shared<BandLayout>());
    store.registerAdapter(std::make_shared<ZoneLayout>());
    store.registerAdapter(sideLayout());
}

inline const velanto::TypeRegistry &testRegistry()
{
    // Built on the first call and shared, read-only, by later callers.
    static const velanto::TypeRegistry registry = [] {
        velanto::TypeRegistry r;
        r.registerAdapter(std::make_shared<BandLayout>());
        r.registerAdapter(std::make_shared<ZoneLayout>());
        r.registerAdapter(sideLayout());
        return r;
    }();
    return registry;
}

// The active flag, side and maximum volume differ from their defaults, so a field lost on the way
// shows up in a comparison; -4 covers a negative number.
inline Zone sampleZone()
{
    return {QStringLiteral("Z1L"), true, Side::left,
            {{QStringLiteral("B1"), QStringLiteral("60"), 2}, {QStringLiteral("B2"), QStringLiteral("250"), -4}},
            80};
}

// A frame around raw key-and-value bytes, with its length and checksum.
inline QByteArray frame(const QByteArray &keyAndValue)
{
    QByteArray bytes(4, '\0');
    // The length counts the whole frame: 4 bytes of length, the payload and 4 of checksum. A
    // 10-byte payload gives 18.
    qToLittleEndian<quint32>(quint32(keyAndValue.size() + 8), bytes.data());
    bytes += keyAndValue;
    QByteArray crc(4, '\0');
    // Taken after the payload is appended, so it covers the length prefix too.
    qToLittleEndian<quint32>(velanto::FrameCodec::checksum(bytes), crc.data());
    return bytes + crc;
}

inline QByteArray textKey(const QByteArray &key)
{
    // A byte of 1, one length byte, then the key: "Z1L" becomes 01 03 5A 31 4C. The single length
    // byte limits keys to 255 bytes.
    return QByteArray(1, '\1') + char(key.size()) + key;
}

inline velanto::BoxPtr open(velanto::BoxStore &store, const QString &name)
{
    return await(store.openBox(name));
}

inline QByteArray readAll(const QString &path)
{
    // A file that can't be opened gives the same empty result as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace boxtest
