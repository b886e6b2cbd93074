#pragma once

namespace velanto {

class BoxStore;

// Registers the stored layouts of the application's records, in type-number
// order. Runs once, before the first box is opened; the box tool runs it too so
// that it reads the same files.
void registerStoredLayouts(BoxStore &store);

} // namespace velanto
