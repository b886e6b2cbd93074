#include "command_line.h"

#include <cstring>

CommandLine::Request CommandLine::requestOf(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // Whatever follows "--" belongs to the library.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Request::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return Request::Version;
    }
    return Request::Run;
}

std::string CommandLine::versionText()
{
    return "Velanto " VELANTO_VERSION "\n";
}

std::string CommandLine::helpText()
{
    return "Usage: velanto [options]\n"
           "\n"
           "Controls the zones of Orvana audio amplifiers on the local network.\n"
           "\n"
           "Options:\n"
           "  -h, --help     Show this help and exit.\n"
           "  --version      Show the name and version and exit.\n"
           "Qt's own options (such as -platform or -qwindowgeometry) are accepted as\n"
           "in every Qt program.\n"
           "\n"
           "Settings read from the environment:\n"
           "  VELANTO_DOCUMENTS_DIR       folder of the store orvana_db.box\n"
           "                              (default: the user's documents folder)\n"
           "  VELANTO_LOG_DIR             folder of the log file velanto.log\n"
           "                              (default: $XDG_STATE_HOME/velanto, else\n"
           "                              ~/.local/state/velanto)\n"
           "  VELANTO_TECH_ACCESS_DIGEST  MD5 digest (hexadecimal) of the technician\n"
           "                              access code\n"
           "  VELANTO_UPLOAD_URL          address that shared projects are uploaded to\n"
           "  VELANTO_SHARE_BASE_URL      address that shared projects are fetched from,\n"
           "                              followed by their code\n";
}
