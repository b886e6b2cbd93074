#pragma once

#include "core/box/type_adapter.h"

#include "core/box/value_tags.h"

#include <QList>

#include <array>
#include <memory>

namespace velanto {

// The layouts known to one box store, in registration order.
class TypeRegistry {
public:
    // Fails on a type number outside 0 … 223 or one already bound.
    void registerAdapter(std::shared_ptr<const TypeAdapter> adapter);

    const TypeAdapter *adapterForTypeId(int typeId) const;
    // The layout whose kind is exactly `type`.
    const TypeAdapter *adapterForType(QMetaType type) const;
    const TypeAdapter *adapterForName(const QString &typeName) const;
    QList<const TypeAdapter *> adapters() const;

private:
    QList<std::shared_ptr<const TypeAdapter>> m_adapters;
    // Every record read looks its layout up by number.
    std::array<const TypeAdapter *, ValueTag::MaxTypeId + 1> m_byTypeId{};
};

} // namespace velanto
