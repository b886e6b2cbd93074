/*
 * Picks dump or load from the command line, runs it on one store and returns its result as the
 * exit code.
 */
#include "box_tool.h"

#include "core/box/box_store.h"
#include "core/models/stored_layouts.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    velanto::BoxStore store;
    // Done before either command runs, as both pass this store's registry to the decoding and
    // encoding code.
    velanto::registerStoredLayouts(store);

    // The count includes the program name, so 3 means one operand; testing it first keeps args[2]
    // in range.
    if (args.size() == 3 && args[1] == QLatin1String("dump"))
        return velanto::BoxTool::dump(args[2], store);
    if (args.size() == 4 && args[1] == QLatin1String("load"))
        return velanto::BoxTool::load(args[2], args[3], store);

    // A wrong operand count also ends here; stderr keeps stdout for the JSON.
    std::fprintf(stderr,
                 "usage: velanto-box dump FILE\n"
                 "       velanto-box load JSON OUT\n"
                 "dump prints a box file as JSON (exit 0: whole file read, 1: damaged tail,\n"
                 "2: the file cannot be read as a box, 3: usage or file error);\n"
                 "load writes a fresh box file OUT from the \"entries\" of such a JSON\n"
                 "(exit 2 also while a running program has OUT open).\n");
    return velanto::BoxTool::UsageOrFile;
}
