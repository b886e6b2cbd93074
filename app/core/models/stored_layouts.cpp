#include "core/models/stored_layouts.h"

#include "core/box/box_store.h"

namespace velanto {

void registerStoredLayouts(BoxStore &store)
{
    // The record layouts are added here as the records are built.
    Q_UNUSED(store);
}

} // namespace velanto
