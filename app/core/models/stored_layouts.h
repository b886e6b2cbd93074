#pragma once

namespace velanto {

class BoxStore;

// Registers the stored layouts of the application's records, in type-number
// order, before the first box is opened; the box tool runs it too so that it
// reads the same files. Running it again changes nothing.
void registerStoredLayouts(BoxStore &store);

} // namespace velanto
