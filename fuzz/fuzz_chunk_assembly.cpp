// Chunks from a device are outside input in arbitrary pieces: assembly into
// lines must never lose, duplicate or reorder text, and the buffer must stay
// bounded.
#include "core/device/chunk_assembler.h"
#include "core/utils/app_exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
    QStringList delivered;
    QString expected;
    qsizetype offset = 0;
    while (offset < stream.size()) {
        seed = uint8_t(seed * 37 + 11);
        const qsizetype length = qMin<qsizetype>(1 + seed % 64, stream.size() - offset);
        const QString chunk = ChunkAssembler::chunkText(stream.mid(offset, length));
        offset += length;
        check(!chunk.contains(u'\r'));
        try {
            const QStringList lines = assembler.feed(chunk);
            expected += chunk;
            for (const QString &line : lines) {
                check(!line.isEmpty() && !line.contains(u'\n'));
                delivered.append(line);
            }
        } catch (const AppException &) {
            // An overlong line is dropped whole, with the chunk that overflowed it.
            check(assembler.buffer().isEmpty());
            expected.clear();
            delivered.clear();
        }
        check(assembler.buffer().size() <= kLimit);
        // Every line is delivered once, in order, and only the unfinished one waits.
        QStringList parts = expected.split(u'\n');
        check(parts.takeLast() == assembler.buffer());
        parts.removeAll(QString());
        check(parts == delivered);
    }
    return 0;
}
