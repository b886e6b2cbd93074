#pragma once

#include "core/box/box.h"
#include "core/box/type_registry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>

namespace velanto {

// The set of open boxes, the registered layouts and the home directory. The
// application builds one and hands it to whoever opens boxes.
class BoxStore {
public:
    static constexpr const char *BoxFileExtension = ".box";
    static constexpr const char *CompactionFileExtension = ".boxc";
    static constexpr const char *LockFileExtension = ".lock";

    BoxStore() = default;
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;
    // Writes what is still queued and releases the files of every open box.
    ~BoxStore();

    // Where boxes are opened from now on; touches no file.
    void setHomeDirectory(const QString &path);
    QString homeDirectory() const { return m_home; }
    // The box file of `name` in the home directory.
    QString boxFilePath(const QString &name) const;

    // Fails on a type number outside 0 … 223 or one already bound.
    void registerAdapter(std::shared_ptr<const TypeAdapter> adapter);
    const TypeRegistry &registry() const { return m_registry; }

    // Returns the open box of that name, or opens it: the file is created when
    // missing, a damaged tail is cut off, and the open fails when the file holds
    // a frame that cannot be read or another process has the box open.
    [[nodiscard]] QCoro::Task<BoxPtr> openBox(const QString &name);
    bool isBoxOpen(const QString &name) const;
    // The open box of that name, or null.
    BoxPtr box(const QString &name) const;
    [[nodiscard]] QCoro::Task<void> closeAll();

private:
    friend class Box;
    void forget(const Box *box);

    QString m_home;
    TypeRegistry m_registry;
    QHash<QString, BoxPtr> m_open;
};

} // namespace velanto
