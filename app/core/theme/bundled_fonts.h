#pragma once

#include <QString>

// The text and icon fonts travel inside the library, so the program does not
// depend on fonts being installed where it runs.
namespace velanto::BundledFonts {

// Adds the bundled fonts to the application's font database (once) and makes
// the text font the application's default.
void load();
QString textFamily();
QString iconFamily();

} // namespace velanto::BundledFonts
