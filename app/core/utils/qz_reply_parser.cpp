#include "core/utils/qz_reply_parser.h"

#include "core/extensions/string_ext.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

#include <QStringList>

#include <algorithm>

namespace velanto::QzCmdBuilder {

namespace {

QString clean(const QString &field) { return StringExt::removeSpecialChars(field); }

QStringList cleaned(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out.append(clean(field));
    return out;
}

[[noreturn]] void failNoFields(const QString &text)
{
    // The reply is cut to keep a runaway device from flooding the log line.
    throw AppException(QStringLiteral("Resposta inválida"), loggedText(text.left(200)));
}

} // namespace

AllZonesParsedResponse parseResponse(const QString &text)
{
    AllZonesParsedResponse records;
    const QStringList lines = StringExt::splitLines(text);
    for (const QString &line : lines) {
        if (line.isEmpty() || !line.startsWith(QLatin1String("qz_")) || !line.contains(u','))
            continue;
        if (!OrvanaCommandsExt::fromString(line))
            continue;
        const QStringList fields = line.split(u',');
        // Looked up again from the cleaned word: a tab glued to the word would
        // already have failed the check above, so this is the same command.
        const auto cmd = OrvanaCommandsExt::fromString(clean(fields.at(0)));
        if (!cmd)
            continue;
        ParsedResponse record;
        record.cmd = *cmd;
        record.macAddress = clean(fields.at(1)).toLower();
        record.zoneId = fields.size() > 2 ? clean(fields.at(2)) : QString();
        record.data = fields.size() > 3 ? cleaned(fields.mid(3)).join(u',') : QString();
        records.append(record);
    }
    return records;
}

MrResponse _parseMrResponse(const QString &text, bool single)
{
    const QStringList fields = text.split(u',');
    if (fields.size() < 2)
        failNoFields(text);
    MrResponse reply;
    reply.command = clean(fields.at(0));
    reply.macAddress = clean(fields.at(1)).toLower();
    if (fields.size() >= 3) {
        reply.target = clean(fields.at(2));
        if (single)
            reply.value = clean(fields.last());
        else
            reply.value = cleaned(fields.mid(3)).join(u',');
    }
    return reply;
}

QString parseResponseSingle(const QString &text)
{
    return _parseMrResponse(text, true).value;
}

QString parseResponseModel(const QString &text)
{
    const QStringList fields = text.split(u',');
    if (fields.at(0).contains(QLatin1String("Unknown command!")))
        return QStringLiteral("RE8r8");
    if (fields.size() < 2)
        failNoFields(text);
    if (fields.size() == 2)
        return QString();
    return clean(fields.at(2));
}

QList<OrvanaCommands> groupedByCmd(const AllZonesParsedResponse &records)
{
    QList<OrvanaCommands> commands;
    for (const ParsedResponse &record : records)
        if (!commands.contains(record.cmd))
            commands.append(record.cmd);
    return commands;
}

bool answersRequest(const QString &request, const QString &line)
{
    if (line.contains(QLatin1String("Unknown command!")))
        return true;
    // "zone_mode_error" reports a mode, not a failure: it answers only its own
    // request, like any state line.
    if (line.contains(QLatin1String("error"), Qt::CaseInsensitive) && !line.contains(QLatin1String("zone_mode_error")))
        return true;
    const QStringList asked = request.split(u',');
    const auto askedWord = OrvanaCommandsExt::fromString(asked.at(0));
    // A word the channel cannot recognise has nothing to match it by: the
    // first line that comes is its answer.
    if (!askedWord)
        return true;
    const QStringList fields = line.split(u',');
    const auto word = OrvanaCommandsExt::fromString(clean(fields.at(0)));
    if (!word || OrvanaCommandsExt::asSet(*word) != OrvanaCommandsExt::asSet(*askedWord))
        return false;
    const QString target = asked.size() > 2 ? asked.at(2) : QString();
    // The model query names no target and is answered with the model in the
    // target's place.
    if (target.isEmpty() || target == QLatin1String("ZALL"))
        return true;
    return fields.size() > 2 && clean(fields.at(2)) == target;
}

std::optional<int> readInteger(const QString &text)
{
    // Digits only, after an optional sign: toInt alone would also take blanks
    // around the number.
    const qsizetype first = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == first
        || !std::all_of(text.begin() + first, text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace velanto::QzCmdBuilder
