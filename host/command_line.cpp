/*
 * Sorts the program's arguments into one kind of start and builds the texts for the kinds answered
 * without the library. Only the C and C++ standard libraries are used, so main can call this
 * before it creates any Qt application object. The arguments are read and left unchanged, since
 * the library later parses the same list itself. The command words stand in the matching list, in
 * the error text and in the help, and the three have to be kept in step.
 */
#include "command_line.h"

#include <cstring>

namespace {

// Matches whole words, so "zones2" is no command. The one prefix test covers the joined form: its
// 10 characters include the equals sign, so "--project=Loja" matches and "--projects" does not.
bool startsCommand(const char *first)
{
    for (const char *word : {"zones", "zone", "all-off", "scene", "--project", "--json"})
        if (std::strcmp(first, word) == 0)
            return true;
    return std::strncmp(first, "--project=", 10) == 0;
}

} // namespace

// Help and version are looked for in the whole list first, so "zones --help" shows the help
// instead of running the command. When both are given, the earlier one wins.
CommandLine::Request CommandLine::requestOf(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // Whatever follows "--" belongs to the library.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        // Compared at every position up to "--": "zones -- --help" leaves the loop at the second
        // argument and counts as a command.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Request::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return Request::Version;
    }
    // Only the first argument can make this a command line; "-platform offscreen zones" starts
    // with an option and therefore opens the window.
    if (argc > 1 && startsCommand(argv[1]))
        return Request::Command;
    // An empty first argument also lands here, as its first character is the terminating zero and
    // not a dash.
    if (argc > 1 && argv[1][0] != '-')
        return Request::UnknownCommand;
    return Request::Run;
}

// Control characters become question marks, one for one, and at most 80 bytes of the word are
// shown. The cast to unsigned matters where char is signed: without it the bytes of an accented
// UTF-8 letter would be negative, fall below 0x20 and be replaced as well.
std::string CommandLine::unknownCommandText(const char *word)
{
    std::string shown;
    // Only what a terminal shows as it is: the word came from anywhere.
    for (const char *c = word; *c && shown.size() < 80; ++c)
        shown += (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) ? '?' : *c;
    return "velanto: unknown command \"" + shown
           + "\"; commands: zones, zone, all-off, scene (see velanto --help)\n";
}

std::string CommandLine::versionText()
{
    // The pieces are joined at compile time, so VELANTO_VERSION has to be defined as a string
    // literal.
    return "Velanto " VELANTO_VERSION "\n";
}

std::string CommandLine::helpText()
{
    // The accented letter is written as its two UTF-8 bytes, which keeps the text independent of
    // the compiler's source encoding. A hex escape runs on as long as hex digits follow; here the
    // next letter is an "s", which ends it.
    return "Usage: velanto [options]\n"
           "       velanto [--project NAME] [--json] COMMAND ...\n"
           "\n"
           "Controls the zones of Orvana audio amplifiers on the local network.\n"
           "\n"
           "Commands (no window is opened; a running velanto on the same documents\n"
           "folder carries them out when there is one):\n"
           "  zones                 List the project's zones: device, id, name, power,\n"
           "                        volume, input, as each device reports them now\n"
           "                        (a device silent for about 3 s is marked offline,\n"
           "                        with exit status 1). --stored: as last stored,\n"
           "                        without asking the devices.\n"
           "  zone ZONE SETTING...  Change one zone and wait for its device to confirm.\n"
           "                        ZONE is the zone's name (any letter case) or\n"
           "                        ID@DEVICE, such as Z3@Master1. Settings:\n"
           "      --power on|off\n"
           "      --volume N|+N|-N  0-100; +N and -N change the volume by N\n"
           "      --balance N       0-100, stereo zones only\n"
           "      --input INPUT     the input's name or its id (CH1 ...)\n"
           "      --preset NAME     an equaliser preset: Rock, Pop, Cl\xc3\xa1ssico, Jazz,\n"
           "                        Dance Music, Flat\n"
           "  all-off               Switch every zone of the project off.\n"
           "  scene NAME            Recall a scene saved on the home page: each device\n"
           "                        gets only what differs, and confirms it.\n"
           "  --project NAME        Use the stored project NAME (or its id) instead of\n"
           "                        the one the window shows.\n"
           "  --json                Print JSON: an array of zone objects for zones and\n"
           "                        all-off, one zone object for zone; zones adds\n"
           "                        \"online\" unless --stored.\n"
           "Exit status: 0 done and confirmed; 1 a device refused, did not answer or is\n"
           "offline; 2 a wrong command or value (nothing was sent); 3 no project, or the\n"
           "store cannot be read or written.\n"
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
