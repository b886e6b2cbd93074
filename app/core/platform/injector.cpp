/*
 * Registrations enter through insert(), which records each entry by type and its place in the
 * order. commit() closes the registry and builds the eager singletons in that order. Lookups go
 * through resolve() to instanceOf(), which builds or reuses, and the destructor releases in
 * reverse.
 */
#include "core/platform/injector.h"

#include <QCoreApplication>
#include <QPointer>

namespace velanto {

Injector::~Injector()
{
    // Later registrations may use earlier ones: release in reverse order.
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it)
        m_entries.at(*it).instance.reset();
}

std::shared_ptr<void> Injector::ownQObject(QObject *object)
{
    // Singletons live as long as the application object: their sockets and
    // timers must go before the event loop's own state does.
    if (auto *app = QCoreApplication::instance(); app && !object->parent())
        object->setParent(app);
    // The application object may delete its child first; the guard then reads null and the deleter
    // does not delete it a second time.
    QPointer<QObject> guard(object);
    return std::shared_ptr<void>(object, [guard](void *) {
        if (guard)
            delete guard.data();
    });
}

void Injector::insert(std::type_index key, Entry entry)
{
    // Both checks come before either container changes, so a refused entry leaves the map and the
    // order in step.
    if (m_committed)
        throw AppException(QStringLiteral("Registro fechado: %1 não pode ser registrado").arg(entry.name));
    if (m_entries.count(key))
        throw AppException(QStringLiteral("Tipo já registrado: %1").arg(entry.name));
    m_order.append(key);
    m_entries.emplace(key, std::move(entry));
}

void Injector::commit()
{
    if (m_committed)
        throw AppException(QStringLiteral("Registro já fechado"));
    // Set before the loop, so a builder that tries to register is refused and m_order cannot grow
    // while it is being walked.
    m_committed = true;
    for (const std::type_index &key : std::as_const(m_order)) {
        Entry &entry = m_entries.at(key);
        // A singleton that an earlier builder already looked up is reused here, not built twice.
        if (entry.lifetime == Lifetime::Singleton)
            instanceOf(entry);
    }
}

void *Injector::instanceOf(Entry &entry)
{
    if (entry.lifetime == Lifetime::Factory)
        return entry.build();
    // The instance is stored only after build() returns, so builders of singletons must not look
    // each other up in a circle.
    if (!entry.instance)
        entry.instance = entry.own(entry.build());
    return entry.instance.get();
}

void *Injector::resolve(std::type_index key, Lifetime *lifetime)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        throw AppException(QStringLiteral("Tipo não registrado: %1").arg(QString::fromLatin1(key.name())));
    if (lifetime)
        *lifetime = it->second.lifetime;
    return instanceOf(it->second);
}

} // namespace velanto
