// Chunks from a device are outside input in arbitrary pieces: assembly must
// never lose, duplicate or reorder text, and the buffer must stay bounded.
#include "core/device/chunk_assembler.h"
#include "core/utils/app_exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace velanto;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr qsizetype kLimit = 512;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte seeds the chunk lengths; the rest is the byte stream.
    uint8_t seed = data[0];
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    ChunkAssembler assembler(kLimit);
    QString delivered;
    QString expected;
    qsizetype offset = 0;
    while (offset < stream.size()) {
        seed = uint8_t(seed * 37 + 11);
        const qsizetype length = qMin<qsizetype>(1 + seed % 64, stream.size() - offset);
        const QString chunk = ChunkAssembler::chunkText(stream.mid(offset, length));
        offset += length;
        check(!chunk.contains(u'\r'));
        try {
            const auto complete = assembler.feed(chunk);
            expected += chunk;
            if (complete) {
                check(complete->text.endsWith(u'\n'));
                check(assembler.buffer().isEmpty());
                check(complete->isError
                      == (complete->text.toUpper().contains(QLatin1String("ERROR"))
                          && !complete->text.contains(QLatin1String("zone_mode_error"))));
                delivered += complete->text;
            }
        } catch (const AppException &) {
            // An overlong text is dropped whole, with the chunk that overflowed it.
            check(assembler.buffer().isEmpty());
            expected = delivered;
        }
        check(assembler.buffer().size() <= kLimit);
        check(delivered + assembler.buffer() == expected);
    }
    return 0;
}
