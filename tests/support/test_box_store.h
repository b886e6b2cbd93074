#pragma once

#include "core/box/box_store.h"
#include "core/models/stored_layouts.h"

namespace test {

// The box store of a test program, with the stored layouts, as the
// application builds its own: one per program, so that a fixture may close a
// box and open it again in the same store.
inline velanto::BoxStore &boxStore()
{
    static velanto::BoxStore store;
    static const bool registered = [] {
        velanto::registerStoredLayouts(store);
        return true;
    }();
    (void)registered;
    return store;
}

} // namespace test
