// Feeds arbitrary bytes to the box file decoder, the typed-value reader and the
// JSON dump, the paths every downloaded shared project goes through. A failure
// must be an AppException; anything else (crash, sanitizer report, hang, huge
// allocation) is a bug.

#include "core/box/binary_reader.h"
#include "core/box/box_json.h"
#include "core/box/box_store.h"
#include "core/box/enum_adapter.h"
#include "core/box/frame_codec.h"
#include "core/box/record_adapter.h"
#include "core/models/stored_layouts.h"
#include "core/utils/app_exception.h"

#include <cstddef>
#include <cstdint>

namespace {

enum class Mode { one, two };

struct Leaf {
    QString name;
    qint64 level = 0;
    bool on = false;
    Mode mode = Mode::one;
    friend bool operator==(const Leaf &, const Leaf &) = default;
};

struct Node {
    QString id;
    QList<Leaf> leaves;
    Leaf first;
    friend bool operator==(const Node &, const Node &) = default;
};

class LeafLayout : public velanto::RecordLayout<Leaf> {
public:
    LeafLayout()
        : RecordLayout(200, QStringLiteral("Leaf"),
                       {velanto::field<QString>(0, QStringLiteral("name")),
                        velanto::field<qint64>(1, QStringLiteral("level")),
                        velanto::field<bool>(2, QStringLiteral("on")),
                        velanto::field<Mode>(3, QStringLiteral("mode"))})
    {
    }

protected:
    QVariantList values(const Leaf &leaf) const override
    {
        return {leaf.name, leaf.level, leaf.on, QVariant::fromValue(leaf.mode)};
    }
    Leaf make(const velanto::RecordFields &fields) const override
    {
        return {fields.textOr(0, QString()), fields.integerOr(1, 100), fields.boolean(2), fields.record<Mode>(3)};
    }
};

class NodeLayout : public velanto::RecordLayout<Node> {
public:
    NodeLayout()
        : RecordLayout(201, QStringLiteral("Node"),
                       {velanto::field<QString>(0, QStringLiteral("id")),
                        velanto::listField<Leaf>(1, QStringLiteral("leaves")),
                        velanto::field<Leaf>(2, QStringLiteral("first"))})
    {
    }

protected:
    QVariantList values(const Node &node) const override
    {
        return {node.id, velanto::toVariantList(node.leaves), QVariant::fromValue(node.first)};
    }
    Node make(const velanto::RecordFields &fields) const override
    {
        return {fields.text(0), fields.records<Leaf>(1), fields.record<Leaf>(2)};
    }
};

velanto::BoxStore &store()
{
    static velanto::BoxStore *instance = [] {
        auto *s = new velanto::BoxStore;
        velanto::registerStoredLayouts(*s);
        s->registerAdapter(std::make_shared<LeafLayout>());
        s->registerAdapter(std::make_shared<NodeLayout>());
        using ModeLayout = velanto::EnumLayout<Mode>;
        s->registerAdapter(std::make_shared<ModeLayout>(
            202, QStringLiteral("Mode"),
            QList<ModeLayout::Value>{{Mode::one, 0, QStringLiteral("one")}, {Mode::two, 1, QStringLiteral("two")}},
            Mode::one));
        return s;
    }();
    return *instance;
}

const QString kTooMuchMemory = QStringLiteral("Values would take more memory than the file size allows.");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const velanto::TypeRegistry &registry = store().registry();
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    try {
        const velanto::FrameScan scan = velanto::FrameCodec::decodeAll(bytes, registry);
        if (scan.validBytes > bytes.size())
            __builtin_trap();
        for (const velanto::DecodedFrame &frame : scan.frames) {
            if (frame.deleted || frame.superseded)
                continue;
            // A key of invalid UTF-8 reads with replacement characters that
            // may no longer fit a key; the application never writes such keys.
            if (frame.key.isText() && frame.key.text().toUtf8().size() > 255)
                continue;
            // What was read must write back and read back the same: reader
            // and writer agree on every limit. The memory a rewrite may take
            // is earned by its own size, so one that lost bytes the reader
            // skipped (other frames, unknown fields, padding) may exceed it.
            QByteArray again;
            try {
                again = velanto::FrameCodec::encode(frame.key, frame.value, registry);
                const velanto::FrameScan rescan = velanto::FrameCodec::decodeAll(again, registry);
                if (rescan.frames.size() != 1 || rescan.validBytes != again.size())
                    __builtin_trap();
            } catch (const velanto::AppException &e) {
                if (again.isEmpty() || again.size() >= bytes.size() || e.message() != kTooMuchMemory)
                    __builtin_trap();
            }
        }
        velanto::BoxJson::dumpFile(bytes, registry);
    } catch (const velanto::AppException &) {
    }

    // The checksum keeps most inputs away from the value reader; feed it directly too.
    try {
        velanto::BinaryReader reader(bytes, &registry);
        while (reader.remaining() > 0) {
            const QVariant value = reader.readValue();
            velanto::BoxJson::valueToJson(value, registry);
        }
    } catch (const velanto::AppException &) {
    }
    return 0;
}
