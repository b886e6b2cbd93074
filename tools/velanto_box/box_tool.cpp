#include "box_tool.h"

#include "core/box/box_json.h"
#include "core/box/box_store.h"
#include "core/box/frame_codec.h"
#include "core/utils/app_exception.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace velanto::BoxTool {

namespace {
void printError(const QString &message)
{
    std::fprintf(stderr, "velanto-box: %s\n", message.toLocal8Bit().constData());
}

bool readFile(const QString &path, QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    data = file.readAll();
    return true;
}
QCoro::Task<QString> writeBox(BoxStore &store, const QList<QPair<BoxKey, QVariant>> &entries)
{
    try {
        BoxPtr box = co_await store.openBox(QStringLiteral("load"));
        std::vector<QCoro::Task<void>> writes;
        for (const auto &entry : entries)
            writes.push_back(box->put(entry.first, entry.second));
        for (auto &write : writes)
            co_await write;
        co_await box->close();
    } catch (const AppException &error) {
        co_return error.message();
    }
    co_return QString();
}
} // namespace

int dump(const QString &path, const BoxStore &store)
{
    QByteArray data;
    if (!readFile(path, data))
        return UsageOrFile;
    try {
        const BoxJson::Dump result = BoxJson::dumpFile(data, store.registry());
        std::fwrite(result.json.constData(), 1, result.json.size(), stdout);
        return result.complete ? Success : Incomplete;
    } catch (const AppException &error) {
        printError(error.message());
        return Unreadable;
    }
}

int load(const QString &jsonPath, const QString &outPath, BoxStore &store)
{
    QByteArray json;
    if (!readFile(jsonPath, json))
        return UsageOrFile;

    QList<QPair<BoxKey, QVariant>> entries;
    try {
        entries = BoxJson::parseEntries(json, store.registry());
        // Every frame must encode before the first one is written.
        for (const auto &entry : entries)
            FrameCodec::encode(entry.first, entry.second, store.registry());
    } catch (const AppException &error) {
        printError(error.message());
        return Unreadable;
    }

    // The box is built beside the target and renamed over it once complete,
    // so a failure leaves no file behind and an old file stays whole.
    const QFileInfo target(outPath);
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.velanto-box-XXXXXX"));
    if (!work.isValid()) {
        printError(QStringLiteral("cannot write into %1: %2").arg(target.absolutePath(), work.errorString()));
        return UsageOrFile;
    }
    store.setHomeDirectory(work.path());
    // waitFor() cannot carry a failure out of a task, so the task reports it as text.
    const QString failure = QCoro::waitFor(writeBox(store, entries));
    if (!failure.isEmpty()) {
        printError(failure);
        return UsageOrFile;
    }
    if (::rename(QFile::encodeName(store.boxFilePath(QStringLiteral("load"))).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        printError(QStringLiteral("cannot create %1").arg(target.absoluteFilePath()));
        return UsageOrFile;
    }
    return Success;
}

} // namespace velanto::BoxTool
