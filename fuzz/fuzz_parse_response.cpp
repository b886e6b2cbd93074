// Device replies are outside input: no reply may crash the parser, and every
// accepted record must come out cleaned.
#include "core/models/zone_data.h"
#include "core/utils/app_exception.h"
#include "core/utils/qz_reply_parser.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace velanto;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isClean(const QString &field)
{
    return !field.contains(u'\r') && !field.contains(u'\n') && !field.contains(u'\t');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Latin-1 turns each byte into exactly one character, so the parser sees every input byte and
    // none is rejected or replaced beforehand.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));

    // Called outside a try block: this form must take text of any shape without throwing, while
    // the ones further down may refuse.
    const AllZonesParsedResponse records = QzCmdBuilder::parseResponse(text);
    for (const ParsedResponse &record : records) {
        check(isClean(record.macAddress) && isClean(record.zoneId) && isClean(record.data));
        check(record.macAddress == record.macAddress.toLower());
        (void)ZoneData::fromResponse(record);
    }
    // Grouping may merge records but not add to them: three records give at most three groups.
    const QList<OrvanaCommands> commands = QzCmdBuilder::groupedByCmd(records);
    check(commands.size() <= records.size());

    for (bool single : {true, false}) {
        try {
            const MrResponse reply = QzCmdBuilder::_parseMrResponse(text, single);
            check(isClean(reply.command) && isClean(reply.macAddress) && isClean(reply.target)
                  && isClean(reply.value));
        } catch (const AppException &) {
            // Refusal is accepted only for text without a comma, so an AppException for "a,b"
            // aborts here.
            check(!text.contains(u','));
        }
    }
    try {
        check(isClean(QzCmdBuilder::parseResponseSingle(text)));
    } catch (const AppException &) {
        check(!text.contains(u','));
    }
    try {
        // Text containing "Unknown command!" is exempt: its result may keep line breaks or tabs.
        check(isClean(QzCmdBuilder::parseResponseModel(text)) || text.contains(QLatin1String("Unknown command!")));
    } catch (const AppException &) {
        check(!text.contains(u','));
    }
    return 0;
}
