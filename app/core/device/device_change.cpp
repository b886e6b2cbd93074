#include "core/device/device_change.h"

#include <QStringList>

namespace velanto::DeviceLines {

namespace {

// Words whose third field is a value, not what the line is about.
bool hasTarget(OrvanaCommands word)
{
    switch (OrvanaCommandsExt::asSet(word)) {
    case OrvanaCommands::qzParDefaultSet:
    case OrvanaCommands::qzCfgDefaultSet:
    case OrvanaCommands::qzExpModeSet:
    case OrvanaCommands::qzLedsCfgGet:
    case OrvanaCommands::qzFirmwareGet:
        return false;
    default:
        return true;
    }
}

bool isRefusal(const QString &line)
{
    return line.contains(QLatin1String("error"), Qt::CaseInsensitive)
           && !line.contains(QLatin1String("zone_mode_error"));
}

// How many fields after word and device name what the line is about.
qsizetype targetFields(OrvanaCommands word, const QStringList &fields, qsizetype valueFields)
{
    if (!hasTarget(word) || fields.size() < 3)
        return 0;
    // A band line names its band after the zone; a band query without a
    // band asks for all six.
    const bool band = OrvanaCommandsExt::asSet(word) == OrvanaCommands::qzEqSet && fields.size() >= 4 + valueFields;
    return band ? 2 : 1;
}

QString targetText(const QStringList &fields, qsizetype count)
{
    if (count == 0 || fields.at(2).compare(QLatin1String("ZALL"), Qt::CaseInsensitive) == 0)
        return {};
    return fields.mid(2, count).join(u',');
}

} // namespace

std::optional<DeviceChange> read(const QString &line)
{
    const QStringList fields = line.split(u',');
    if (fields.size() < 2)
        return std::nullopt;
    const std::optional<OrvanaCommands> word = OrvanaCommandsExt::fromString(fields.first());
    if (!word)
        return std::nullopt;
    DeviceChange change;
    change.word = *word;
    change.device = fields.at(1).toLower();
    change.refusal = isRefusal(line);
    if (change.refusal) {
        // "word,MAC,ERROR reason" names nothing; "word,MAC,Z1,lock_error" its zone.
        if (hasTarget(*word) && fields.size() >= 4 && !isRefusal(fields.at(2)))
            change.target = fields.at(2);
        change.value = fields.last();
        return change;
    }
    const qsizetype count = targetFields(*word, fields, 1);
    change.target = targetText(fields, count);
    change.value = fields.mid(2 + count).join(u',');
    return change;
}

std::optional<DeviceChange> request(const QString &line)
{
    const QStringList fields = line.split(u',');
    const std::optional<OrvanaCommands> word = OrvanaCommandsExt::fromString(fields.first());
    if (!word)
        return std::nullopt;
    DeviceChange change;
    change.word = *word;
    change.device = fields.value(1).toLower();
    // A band setting carries its level after the band: zone and band are
    // the target. A band query may carry the band alone.
    const bool setting = OrvanaCommandsExt::asSet(*word) == *word;
    change.target = targetText(fields, targetFields(*word, fields, setting ? 1 : 0));
    return change;
}

bool answers(const QString &requestTarget, const QString &lineTarget)
{
    if (requestTarget.isEmpty())
        return true;
    if (lineTarget.compare(requestTarget, Qt::CaseInsensitive) == 0)
        return true;
    return lineTarget.size() > requestTarget.size() && lineTarget.at(requestTarget.size()) == u','
           && lineTarget.startsWith(requestTarget, Qt::CaseInsensitive);
}

} // namespace velanto::DeviceLines
