// The JSON that `velanto-box load` reads is outside input: whatever it accepts
// and encodes must decode again, whole, with the decoder that opens a box,
// under the application's own layouts.
#include "core/box/box_json.h"
#include "core/box/box_store.h"
#include "core/box/frame_codec.h"
#include "core/models/stored_layouts.h"
#include "core/utils/app_exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

velanto::BoxStore &store()
{
    static velanto::BoxStore *instance = [] {
        auto *s = new velanto::BoxStore;
        velanto::registerStoredLayouts(*s);
        return s;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const velanto::TypeRegistry &registry = store().registry();
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray file;
    qsizetype count = 0;
    try {
        const auto entries = velanto::BoxJson::parseEntries(json, registry);
        for (const auto &entry : entries)
            file += velanto::FrameCodec::encode(entry.first, entry.second, registry);
        count = entries.size();
    } catch (const velanto::AppException &) {
        return 0;
    }
    try {
        const velanto::FrameScan scan = velanto::FrameCodec::decodeAll(file, registry);
        check(scan.validBytes == file.size());
        check(scan.frames.size() == count);
    } catch (const velanto::AppException &) {
        // Accepted by the writer, refused by the reader: a box the program cannot open.
        std::abort();
    }
    return 0;
}
