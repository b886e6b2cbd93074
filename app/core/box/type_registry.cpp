/*
 * Keeps the registered layouts alive and finds them by type number, kind or name. Numbers go
 * through a direct table, while kinds and names are searched in registration order, so the first
 * match wins. Lookups return null when nothing fits, and their pointers are valid as long as the
 * registry.
 */
#include "core/box/type_registry.h"

#include "core/utils/app_exception.h"

namespace velanto {

void TypeRegistry::registerAdapter(std::shared_ptr<const TypeAdapter> adapter)
{
    const int typeId = adapter->typeId();
    if (typeId < 0 || typeId > ValueTag::MaxTypeId)
        throw AppException(QStringLiteral("TypeId %1 not allowed.").arg(typeId));
    if (adapterForTypeId(typeId))
        throw AppException(QStringLiteral("There is already a TypeAdapter for typeId %1.").arg(typeId));
    // The raw pointer must be taken before the move on the next line empties `adapter`.
    m_byTypeId[typeId] = adapter.get();
    m_adapters.append(std::move(adapter));
}

const TypeAdapter *TypeRegistry::adapterForTypeId(int typeId) const
{
    // The range check makes any int acceptable here, including negative ones.
    return typeId >= 0 && typeId <= ValueTag::MaxTypeId ? m_byTypeId[typeId] : nullptr;
}

const TypeAdapter *TypeRegistry::adapterForType(QMetaType type) const
{
    for (const auto &adapter : m_adapters) {
        if (adapter->kind() == type)
            return adapter.get();
    }
    return nullptr;
}

const TypeAdapter *TypeRegistry::adapterForName(const QString &typeName) const
{
    for (const auto &adapter : m_adapters) {
        if (adapter->typeName() == typeName)
            return adapter.get();
    }
    return nullptr;
}

QList<const TypeAdapter *> TypeRegistry::adapters() const
{
    QList<const TypeAdapter *> result;
    for (const auto &adapter : m_adapters)
        result.append(adapter.get());
    return result;
}

} // namespace velanto
