#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <typeinfo>
#include <type_traits>

#include "core/utils/app_exception.h"

namespace velanto {

// The application's service registry: each entry is keyed by the type it is
// looked up under and has one of three lifetimes. Singletons are built when
// the registry is committed, lazy singletons at their first lookup, factory
// entries anew on every lookup (the caller owns those). After the commit
// nothing more can be registered.
class Injector {
public:
    enum class Lifetime { Singleton, LazySingleton, Factory };

    Injector() = default;
    Injector(const Injector &) = delete;
    Injector &operator=(const Injector &) = delete;
    ~Injector();

    template <typename T>
    void registerSingleton(std::function<T *()> build)
    {
        add<T>(Lifetime::Singleton, std::move(build));
    }
    template <typename T>
    void registerLazySingleton(std::function<T *()> build)
    {
        add<T>(Lifetime::LazySingleton, std::move(build));
    }
    template <typename T>
    void registerFactory(std::function<T *()> build)
    {
        add<T>(Lifetime::Factory, std::move(build));
    }

    // Builds the singletons; registrations are refused from then on.
    void commit();
    bool isCommitted() const { return m_committed; }

    // The registered instance, or a new one for a factory entry (then owned by
    // the caller). An unknown type fails.
    template <typename T>
    T *get()
    {
        return static_cast<T *>(resolve(std::type_index(typeid(T))));
    }

private:
    struct Entry {
        QString name;
        Lifetime lifetime = Lifetime::Factory;
        std::function<void *()> build;
        // Takes ownership of a built singleton.
        std::function<std::shared_ptr<void>(void *)> own;
        std::shared_ptr<void> instance;              // singletons, once built
    };

    template <typename T>
    void add(Lifetime lifetime, std::function<T *()> build)
    {
        Entry entry;
        entry.name = typeName<T>();
        entry.lifetime = lifetime;
        entry.build = [build = std::move(build)]() -> void * { return build(); };
        if constexpr (std::is_base_of_v<QObject, T>) {
            entry.own = [](void *p) { return ownQObject(static_cast<T *>(p)); };
        } else {
            entry.own = [](void *p) { return std::shared_ptr<void>(static_cast<T *>(p)); };
        }
        insert(std::type_index(typeid(T)), std::move(entry));
    }

    template <typename T>
    static QString typeName()
    {
        if constexpr (std::is_base_of_v<QObject, T>) {
            const QString full = QString::fromLatin1(T::staticMetaObject.className());
            return full.mid(full.lastIndexOf(u':') + 1);
        } else {
            return QString::fromLatin1(typeid(T).name());
        }
    }

    static std::shared_ptr<void> ownQObject(QObject *object);
    void insert(std::type_index key, Entry entry);
    void *resolve(std::type_index key, Lifetime *lifetime = nullptr);
    void *instanceOf(Entry &entry);

    std::unordered_map<std::type_index, Entry> m_entries;
    QList<std::type_index> m_order;
    bool m_committed = false;
};

} // namespace velanto
