#include "box_tool.h"

#include "core/box/box_error.h"
#include "core/box/box_json.h"
#include "core/box/box_lock_file.h"
#include "core/box/box_store.h"
#include "core/box/frame_codec.h"
#include "core/utils/app_exception.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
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
        QCoro::Task<BoxPtr> opening = store.openBox(QStringLiteral("load"));
        BoxPtr box = co_await opening;
        std::vector<QCoro::Task<void>> writes;
        for (const auto &entry : entries)
            writes.push_back(box->put(entry.first, entry.second));
        for (auto &write : writes)
            co_await write;
        QCoro::Task<void> closing = box->close();
        co_await closing;
    } catch (const AppException &error) {
        co_return error.message();
    }
    co_return QString();
}

// The written file goes through the decoder and the checks that the program
// uses when it opens a box, so that `load` never leaves a box behind that the
// program would refuse or cut short.
QString checkOpens(const QString &path, const TypeRegistry &registry)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read back %1: %2").arg(path, file.errorString());
    const QByteArray data = file.readAll();
    try {
        const FrameScan scan = FrameCodec::decodeAll(data, registry);
        if (scan.validBytes != data.size())
            return QStringLiteral("the written box would be cut at byte %1 of %2 when opened")
                .arg(scan.validBytes)
                .arg(data.size());
    } catch (const AppException &error) {
        return QStringLiteral("the written box cannot be opened: ") + error.message();
    }
    return {};
}

// The lock a program holds while it has the box at `boxPath` open: the one
// BoxStore takes beside the file, named after the box without its extension.
QString lockFilePathOf(const QFileInfo &boxPath)
{
    QString name = boxPath.fileName();
    if (name.endsWith(QLatin1String(BoxStore::BoxFileExtension)))
        name.chop(qsizetype(qstrlen(BoxStore::BoxFileExtension)));
    return boxPath.absolutePath() + u'/' + name + QLatin1String(BoxStore::LockFileExtension);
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
    qsizetype encoding = -1;
    try {
        entries = BoxJson::parseEntries(json, store.registry());
        // Every frame must encode before the first one is written.
        for (encoding = 0; encoding < entries.size(); ++encoding)
            FrameCodec::encode(entries[encoding].first, entries[encoding].second, store.registry());
    } catch (const AppException &error) {
        printError(encoding < 0 ? error.message()
                                : QStringLiteral("entries[%1].value cannot be stored: %2").arg(encoding).arg(error.message()));
        return Unreadable;
    }

    // A running program appends to the file it opened: replaced under it, its
    // next writes would go to a file nobody reads again. Held until the new
    // file is in place, so the program cannot open the old one meanwhile.
    const QFileInfo target(outPath);
    BoxLockFile lock;
    try {
        lock.acquire(lockFilePathOf(target));
    } catch (const BoxError &error) {
        if (error.fault() == BoxFault::HeldElsewhere) {
            printError(QStringLiteral("%1 is open in a running program; close it and load again")
                           .arg(target.absoluteFilePath()));
            return HeldByProgram;
        }
        printError(error.message());
        return UsageOrFile;
    }
    // The lock file goes with the lock, as when a program closes the box.
    const auto unlock = qScopeGuard([&lock] { lock.release(); });

    // The box is built beside the target and renamed over it once complete,
    // so a failure leaves no file behind and an old file stays whole.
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
    const QString unopenable = checkOpens(store.boxFilePath(QStringLiteral("load")), store.registry());
    if (!unopenable.isEmpty()) {
        printError(unopenable);
        return Unreadable;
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
