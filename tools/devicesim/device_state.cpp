/*
 * Holds the settings of one simulated device and turns each request line into an Outcome: reply
 * lines plus error and announce flags. handle() splits the text, looks the word up in a shared
 * handler table, checks the MAC and runs the handler. Handlers resolve the zone names, validate
 * every value and only then change m_pairs, m_groups, m_baseVolumes or m_slave, so a refused
 * request changes nothing. Each pair keeps separate stereo, left and right settings, and its mono
 * flag decides which of them requests can reach.
 */
#include "device_state.h"

#include "wire_commands.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace velanto::devicesim {

namespace {

constexpr int kDefaultVolume = 50;
constexpr int kDefaultBalance = 50;
constexpr int kDefaultBaseVolume = 30;
constexpr int kDefaultLimit = 100;
// The equaliser sliders run from -12 to +12; the device keeps ten times that.
constexpr int kEqMin = -120;
constexpr int kEqMax = 120;

// Accepts plain decimal text within min to max and leaves *value alone on failure. The pattern
// stops at six digits, so toInt() cannot overflow, and it refuses a leading plus sign and empty
// text.
bool parseInt(const QString &text, int min, int max, int *value)
{
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,6}$"));
    if (!decimal.match(text).hasMatch())
        return false;
    const int v = text.toInt();
    if (v < min || v > max)
        return false;
    *value = v;
    return true;
}

// Case does not matter. False means the text was neither word, not that the switch is off; *on is
// then unchanged.
bool parseOnOff(const QString &text, bool *on)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("on")) {
        *on = true;
        return true;
    }
    if (lower == QLatin1String("off")) {
        *on = false;
        return true;
    }
    return false;
}

QString onOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

// "B1" to "B6" become 0 to 5, ready to index ZoneState::eq; anything else, lower case included,
// gives -1.
int bandIndex(const QString &band)
{
    static const QRegularExpression bandId(QStringLiteral("^B([1-6])$"));
    const auto match = bandId.match(band);
    return match.hasMatch() ? match.captured(1).toInt() - 1 : -1;
}

ZoneState defaultZone(int input)
{
    ZoneState zone;
    zone.input = input;
    return zone;
}

} // namespace

// The MAC is kept in lower case because handle() lowers the address in a request before comparing.
// Pairs and groups get one slot per pair, base volumes one per input.
DeviceState::DeviceState(const DeviceProfile &profile)
    : m_mac(profile.macAddress.toLower()),
      m_model(profile.model),
      m_reportedModel(profile.model),
      m_firmware(profile.firmware),
      m_inputCount(profile.inputCount()),
      m_slave(profile.slave),
      m_pairs(size_t(profile.pairCount())),
      m_groups(size_t(profile.pairCount())),
      m_baseVolumes(size_t(profile.inputCount()), kDefaultBaseVolume)
{
    resetParameters();
}

// Resets all three settings of each pair, not just those in use, so no old value reappears after a
// later mode change. Mode, limits, groups and base volumes stay as they are.
void DeviceState::resetParameters()
{
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        // Pair number n starts on input n: index 2 gives 2 % 4 + 1 = 3 on a four-input device. The
        // modulo keeps the number within the existing inputs.
        const int input = int(i % size_t(m_inputCount)) + 1;
        m_pairs[i].stereo = defaultZone(input);
        m_pairs[i].left = defaultZone(input);
        m_pairs[i].right = defaultZone(input);
    }
}

// The counterpart of resetParameters(): it restores mode, limits, groups, base volumes and
// expansion mode but keeps what the zones are playing.
void DeviceState::resetConfiguration()
{
    for (PairState &pair : m_pairs) {
        // A mono pair takes its left half back into stereo, as zoneModeSet() does. This has to
        // come before the flag is cleared, or the current settings would be lost.
        if (pair.mono)
            pair.stereo = pair.left;
        pair.mono = false;
        pair.maxLeft = kDefaultLimit;
        pair.maxRight = kDefaultLimit;
    }
    for (QStringList &members : m_groups)
        members.clear();
    std::fill(m_baseVolumes.begin(), m_baseVolumes.end(), kDefaultBaseVolume);
    m_slave = false;
}

// Gives the name a client sees for a 1-based input. On a four-input slave, input 3 is "CH7" and
// input 4 is "CH8"; parseChannel() maps them back.
QString DeviceState::channelId(int input) const
{
    if (m_inputCount == 4 && m_slave && (input == 3 || input == 4))
        return QStringLiteral("CH%1").arg(input + 4);
    return QStringLiteral("CH%1").arg(input);
}

// Returns the 1-based input, or 0 when the name fits none. Lower case is accepted. On a four-input
// device "CH3" and "CH7" both give 3, whatever the expansion mode.
int DeviceState::parseChannel(const QString &id) const
{
    static const QRegularExpression channel(QStringLiteral("^CH([0-9]{1,2})$"));
    const auto match = channel.match(id.toUpper());
    if (!match.hasMatch())
        return 0;
    const int n = match.captured(1).toInt();
    if (n >= 1 && n <= m_inputCount)
        return n;
    // An expansion link names the last two inputs of a four-input device CH7 and CH8.
    if (m_inputCount == 4 && (n == 7 || n == 8))
        return n - 4;
    return 0;
}

// Returns the 1-based pair, or 0 for a malformed or too high number. "Z3L" gives 3 with side 'L';
// "Z3" gives 3 with a null side. *side is written only on success, so callers must check the
// result first.
int DeviceState::pairNumber(const QString &zoneId, QChar *side) const
{
    static const QRegularExpression zoneRe(QStringLiteral("^Z([0-9]{1,2})([LR]?)$"));
    const auto match = zoneRe.match(zoneId);
    if (!match.hasMatch())
        return 0;
    const int n = match.captured(1).toInt();
    if (n < 1 || n > pairCount())
        return 0;
    if (side)
        *side = match.captured(2).isEmpty() ? QChar() : match.captured(2).at(0);
    return n;
}

// Looks a zone up whatever the pair's mode is. The cast is sound because findZone() itself writes
// nothing.
const ZoneState *DeviceState::zone(const QString &id) const
{
    return const_cast<DeviceState *>(this)->findZone(id, false);
}

// With currentOnly set, a name that does not fit the pair's mode gives nullptr: "Z1" while pair 1
// is mono, "Z1L" while it is stereo. Callers that dereference the result at once must have taken
// the name from resolveZones().
ZoneState *DeviceState::findZone(const QString &id, bool currentOnly)
{
    QChar side;
    const int n = pairNumber(id, &side);
    if (n == 0)
        return nullptr;
    PairState &pair = m_pairs[size_t(n - 1)];
    if (side.isNull())
        return (currentOnly && pair.mono) ? nullptr : &pair.stereo;
    if (currentOnly && !pair.mono)
        return nullptr;
    return side == QLatin1Char('L') ? &pair.left : &pair.right;
}

// Lists the zones that exist in the present modes, in pair order. With pair 1 in mono and pair 2
// in stereo the list starts Z1L, Z1R, Z2.
QStringList DeviceState::currentZoneIds() const
{
    QStringList ids;
    for (int n = 1; n <= pairCount(); ++n) {
        if (pair(n).mono)
            ids << QStringLiteral("Z%1L").arg(n) << QStringLiteral("Z%1R").arg(n);
        else
            ids << QStringLiteral("Z%1").arg(n);
    }
    return ids;
}

// Every name returned here fits the current mode, which is why handlers may use findZone(id, true)
// without a null check as long as no mode changes in between. An empty or unknown target returns
// false and leaves *ids alone.
bool DeviceState::resolveZones(const QString &target, QStringList *ids) const
{
    if (target == QLatin1String("ZALL")) {
        *ids = currentZoneIds();
        return true;
    }
    if (!currentZoneIds().contains(target))
        return false;
    *ids = QStringList{target};
    return true;
}

// The name must belong to an existing pair, since the pair number is used unchecked. A stereo zone
// obeys the stricter half: limits of 80 left and 60 right give 60.
int DeviceState::volumeLimit(const QString &zoneId) const
{
    QChar side;
    const PairState &p = pair(pairNumber(zoneId, &side));
    if (side == QLatin1Char('L'))
        return p.maxLeft;
    if (side == QLatin1Char('R'))
        return p.maxRight;
    return std::min(p.maxLeft, p.maxRight);
}

// Every addressed reply has the form word, MAC, then the given fields, joined by commas.
QString DeviceState::line(const QString &word, const QStringList &rest) const
{
    return (QStringList{word, m_mac} + rest).join(QLatin1Char(','));
}

// The error text stands where a normal reply has its zone or value. The handler must return this
// outcome before it changes any state.
Outcome DeviceState::fail(const Request &request, const QString &reason) const
{
    Outcome outcome;
    outcome.lines << line(request.word, {QStringLiteral("ERROR ") + reason});
    outcome.error = true;
    return outcome;
}

Outcome DeviceState::handle(const QString &text)
{
    Request request;
    // After trimming, field 0 is the word, field 1 the MAC and field 2 the target, so values start
    // at index 3. The handlers below count on these positions.
    for (const QString &field : text.split(QLatin1Char(',')))
        request.fields << field.trimmed();
    request.word = request.fields.value(0);

    // The word is matched exactly, case included, and before the MAC. An unknown word is therefore
    // answered as such even when the address is missing or wrong.
    const auto handler = handlers().constFind(request.word);
    if (handler == handlers().constEnd()) {
        Outcome unknown;
        unknown.lines << wire::unknownCommand;
        unknown.error = true;
        return unknown;
    }
    if (request.fields.size() < 2 || request.fields[1].isEmpty())
        return fail(request, QStringLiteral("no device address"));
    if (request.fields[1].toLower() != m_mac)
        return fail(request, QStringLiteral("not this device"));
    return (*handler)(this, request);
}

// The table is built on first use and shared by all instances, so its entries must not capture a
// device; they receive it as the first argument. Most zone queries answer with the matching set
// word, so a client can read queries and confirmations alike.
const QHash<QString, DeviceState::Handler> &DeviceState::handlers()
{
    using S = DeviceState;
    static const QHash<QString, Handler> table{
        {wire::parShow, &S::parShow},
        {wire::parDefaultSet, &S::parDefault},
        {wire::cfgDefaultSet, &S::cfgDefault},
        {wire::zoneChannelGet,
         [](S *s, const Request &r) {
             return s->zoneQuery(r, wire::zoneChannelSet,
                                 [s](const ZoneState &z) { return s->channelId(z.input); });
         }},
        {wire::zoneChannelSet, &S::channelSet},
        {wire::volGet,
         [](S *s, const Request &r) {
             return s->zoneQuery(r, wire::volSet,
                                 [](const ZoneState &z) { return QString::number(z.volume); });
         }},
        {wire::volSet, &S::volumeSet},
        {wire::balGet,
         [](S *s, const Request &r) {
             return s->zoneQuery(r, wire::balSet,
                                 [](const ZoneState &z) { return QString::number(z.balance); });
         }},
        {wire::balSet, &S::balanceSet},
        {wire::eqGet, &S::eqGet},
        {wire::eqSet, &S::eqSet},
        {wire::powerGet,
         [](S *s, const Request &r) {
             return s->zoneQuery(r, wire::powerSet, [](const ZoneState &z) { return onOff(z.power); });
         }},
        {wire::powerSet, &S::powerSet},
        {wire::eqAllGet,
         [](S *s, const Request &r) {
             return s->zoneQuery(r, wire::eqAllSet, [](const ZoneState &z) {
                 QStringList levels;
                 for (int level : z.eq)
                     levels << QString::number(level);
                 return levels.join(QLatin1Char(','));
             });
         }},
        {wire::eqAllSet, &S::eqAllSet},
        {wire::eqLockGet,
         [](S *s, const Request &r) {
             // The reply repeats the query word here, unlike the other zone queries in this table.
             return s->zoneQuery(r, wire::eqLockGet, [](const ZoneState &z) { return onOff(z.eqLock); });
         }},
        {wire::eqLockSet, &S::eqLockSet},
        {wire::expModeGet, &S::expModeGet},
        {wire::expModeSet, &S::expModeSet},
        {wire::zoneModeGet, &S::zoneModeGet},
        {wire::zoneModeSet, &S::zoneModeSet},
        {wire::groupGet, &S::groupGet},
        {wire::groupSet, &S::groupSet},
        {wire::limPerGet, &S::limitGet},
        {wire::limPerSet, &S::limitSet},
        {wire::firmwareGet, &S::firmwareGet},
        {wire::ledsCfgGet, &S::modelGet},
        {wire::channelVolGet, &S::baseVolumeGet},
        {wire::channelVolSet, &S::baseVolumeSet},
    };
    return table;
}

// Answers one line per resolved zone, so "ZALL" can give many. The value callback only formats;
// nothing is changed and no announcement is asked for.
Outcome DeviceState::zoneQuery(const Request &r, const QString &setWord,
                               const std::function<QString(const ZoneState &)> &value)
{
    QStringList ids;
    if (!resolveZones(r.target(), &ids))
        return fail(r, QStringLiteral("bad zone"));
    Outcome outcome;
    for (const QString &id : ids)
        outcome.lines << line(setWord, {id, value(*findZone(id, true))});
    return outcome;
}

// The callback writes the value into the zone it is given and returns the text for the reply, or a
// null string for a bad value. It runs twice per zone, first on a copy and then on the real one,
// so it must not change anything else.
Outcome DeviceState::zoneSetting(const Request &r, int minimumValues,
                                 const std::function<QString(ZoneState &, const QString &)> &apply)
{
    QStringList ids;
    if (!resolveZones(r.target(), &ids))
        return fail(r, QStringLiteral("bad zone"));
    // With one value this needs four fields: word, MAC, zone, value. The zone is checked first, so
    // a bad zone is reported even when the value is missing too.
    if (r.fields.size() < 3 + minimumValues)
        return fail(r, QStringLiteral("missing value"));
    // Validate against a copy first so that a bad value changes no zone at all.
    for (const QString &id : ids) {
        ZoneState probe = *findZone(id, true);
        // Null, not empty, marks the refusal; a callback must return QString() to reject.
        if (apply(probe, id).isNull())
            return fail(r, QStringLiteral("bad value"));
    }
    Outcome outcome;
    outcome.announce = true;
    for (const QString &id : ids)
        outcome.lines << line(r.word, {id, apply(*findZone(id, true), id)});
    return outcome;
}

Outcome DeviceState::parShow(const Request &r)
{
    QStringList ids;
    // A missing target means all zones here, whereas the single-value queries refuse it.
    if (!resolveZones(r.target().isEmpty() ? QStringLiteral("ZALL") : r.target(), &ids))
        return fail(r, QStringLiteral("bad zone"));
    Outcome outcome;
    for (const QString &id : ids) {
        const ZoneState &z = *findZone(id, true);
        // The order is part of the reply format: zone, power, channel, volume, balance, then the
        // equaliser levels from the first band up.
        QStringList fields{id, onOff(z.power), channelId(z.input), QString::number(z.volume),
                           QString::number(z.balance)};
        for (int level : z.eq)
            fields << QString::number(level);
        outcome.lines << line(wire::parShow, fields);
    }
    return outcome;
}

// Acts on the whole device; a target in the request is ignored.
Outcome DeviceState::parDefault(const Request &r)
{
    resetParameters();
    Outcome outcome;
    outcome.announce = true;
    outcome.lines << line(r.word, {});
    return outcome;
}

// Also ignores a target. The reply carries just the word and the MAC, with no list of what
// changed.
Outcome DeviceState::cfgDefault(const Request &r)
{
    resetConfiguration();
    Outcome outcome;
    outcome.announce = true;
    outcome.lines << line(r.word, {});
    return outcome;
}

Outcome DeviceState::channelSet(const Request &r)
{
    // Parsed once for all zones, but a bad channel is refused inside the callback, so that a bad
    // zone or a missing value is reported first.
    const int input = parseChannel(r.fields.value(3));
    return zoneSetting(r, 1, [this, input](ZoneState &z, const QString &) {
        if (input == 0)
            return QString();
        z.input = input;
        // The reply uses the name for the present mode: a four-input slave asked for "CH3" stores
        // input 3 and answers "CH7".
        return channelId(input);
    });
}

Outcome DeviceState::volumeSet(const Request &r)
{
    return zoneSetting(r, 1, [this, &r](ZoneState &z, const QString &id) {
        int volume = 0;
        if (!parseInt(r.fields.value(3), 0, 100, &volume))
            return QString();
        // The per-side maximum volumes cap what a zone may play.
        z.volume = std::min(volume, volumeLimit(id));
        return QString::number(z.volume);
    });
}

// A balance outside 0 to 100 refuses the request instead of being clamped.
Outcome DeviceState::balanceSet(const Request &r)
{
    return zoneSetting(r, 1, [&r](ZoneState &z, const QString &) {
        int balance = 0;
        if (!parseInt(r.fields.value(3), 0, 100, &balance))
            return QString();
        z.balance = balance;
        return QString::number(balance);
    });
}

Outcome DeviceState::powerSet(const Request &r)
{
    return zoneSetting(r, 1, [&r](ZoneState &z, const QString &) {
        bool on = false;
        if (!parseOnOff(r.fields.value(3), &on))
            return QString();
        z.power = on;
        // The reply is normalised, so a request with "on" is confirmed as "ON".
        return onOff(on);
    });
}

Outcome DeviceState::eqGet(const Request &r)
{
    QStringList ids;
    if (!resolveZones(r.target(), &ids))
        return fail(r, QStringLiteral("bad zone"));
    // -1 stands for all bands. "B3" as the fourth field sets this to 2 and gives one line per
    // zone; without that field each zone gives a line for every band.
    int only = -1;
    if (r.fields.size() > 3 && (only = bandIndex(r.fields[3])) < 0)
        return fail(r, QStringLiteral("bad band"));
    Outcome outcome;
    for (const QString &id : ids) {
        const ZoneState &z = *findZone(id, true);
        for (int band = 0; band < kBandCount; ++band)
            if (only < 0 || only == band)
                outcome.lines << line(wire::eqSet, {id, QStringLiteral("B%1").arg(band + 1),
                                                    QString::number(z.eq[size_t(band)])});
    }
    return outcome;
}

// Band and level are checked before the lock, so a bad value on a locked zone is reported as a bad
// value.
Outcome DeviceState::eqSet(const Request &r)
{
    QStringList ids;
    if (!resolveZones(r.target(), &ids))
        return fail(r, QStringLiteral("bad zone"));
    const int band = bandIndex(r.fields.value(3));
    int level = 0;
    if (band < 0 || !parseInt(r.fields.value(4), kEqMin, kEqMax, &level))
        return fail(r, QStringLiteral("bad value"));
    return eqChange(r, ids, [band, level](ZoneState &z) {
        z.eq[size_t(band)] = level;
        // Band and level travel as one string, but its comma makes them two fields in the finished
        // line.
        return QStringLiteral("B%1,%2").arg(band + 1).arg(level);
    });
}

Outcome DeviceState::eqAllSet(const Request &r)
{
    QStringList ids;
    if (!resolveZones(r.target(), &ids))
        return fail(r, QStringLiteral("bad zone"));
    if (r.fields.size() < 3 + kBandCount)
        return fail(r, QStringLiteral("six levels needed"));
    // All levels are parsed into a local array first, so a bad last level leaves the zones as they
    // were. Fields after the last level are ignored.
    std::array<int, kBandCount> levels{};
    for (int band = 0; band < kBandCount; ++band)
        if (!parseInt(r.fields[3 + band], kEqMin, kEqMax, &levels[size_t(band)]))
            return fail(r, QStringLiteral("bad value"));
    return eqChange(r, ids, [levels](ZoneState &z) {
        z.eq = levels;
        QStringList texts;
        for (int level : levels)
            texts << QString::number(level);
        return texts.join(QLatin1Char(','));
    });
}

// Shared last step of both equaliser setters; ids must come from resolveZones() and the values
// must already be valid, as the callback has no way to refuse.
Outcome DeviceState::eqChange(const Request &r, const QStringList &ids,
                              const std::function<QString(ZoneState &)> &apply)
{
    // A locked equaliser refuses changes; the whole request is refused.
    for (const QString &id : ids) {
        if (findZone(id, true)->eqLock) {
            // Names the first locked zone only. One locked zone in a "ZALL" request is enough to
            // keep the others from changing.
            Outcome locked;
            locked.lines << line(r.word, {id, QStringLiteral("lock_error")});
            locked.error = true;
            return locked;
        }
    }
    Outcome outcome;
    outcome.announce = true;
    for (const QString &id : ids)
        outcome.lines << line(r.word, {id, apply(*findZone(id, true))});
    return outcome;
}

// Goes through zoneSetting() and not eqChange(), because the lock check there would make a locked
// zone impossible to unlock.
Outcome DeviceState::eqLockSet(const Request &r)
{
    return zoneSetting(r, 1, [&r](ZoneState &z, const QString &) {
        bool on = false;
        if (!parseOnOff(r.fields.value(3), &on))
            return QString();
        z.eqLock = on;
        return onOff(on);
    });
}

Outcome DeviceState::expModeGet(const Request &)
{
    Outcome outcome;
    outcome.lines << line(wire::expModeSet, {m_slave ? QStringLiteral("slave") : QStringLiteral("master")});
    return outcome;
}

Outcome DeviceState::expModeSet(const Request &r)
{
    // The mode concerns the whole device, so it sits in field 2, where other requests have their
    // zone.
    const QString mode = r.fields.value(2).toLower();
    if (mode != QLatin1String("master") && mode != QLatin1String("slave"))
        return fail(r, QStringLiteral("bad mode"));
    // Stored input numbers do not change with the mode; on a four-input device only the names from
    // channelId() do.
    m_slave = mode == QLatin1String("slave");
    Outcome outcome;
    outcome.announce = true;
    outcome.lines << line(wire::expModeSet, {mode});
    return outcome;
}

// Modes belong to pairs, so "Z1" is valid here even while the pair is mono and its current zones
// are Z1L and Z1R. A name with a side is refused.
Outcome DeviceState::zoneModeGet(const Request &r)
{
    QStringList pairs;
    if (r.target() == QLatin1String("ZALL")) {
        for (int n = 1; n <= pairCount(); ++n)
            pairs << QStringLiteral("Z%1").arg(n);
    } else {
        QChar side;
        if (pairNumber(r.target(), &side) == 0 || !side.isNull())
            return fail(r, QStringLiteral("bad zone"));
        pairs << r.target();
    }
    Outcome outcome;
    for (const QString &id : pairs)
        outcome.lines << line(wire::zoneModeSet,
                              {id, pair(pairNumber(id)).mono ? QStringLiteral("MONO")
                                                             : QStringLiteral("STEREO")});
    return outcome;
}

Outcome DeviceState::zoneModeSet(const Request &r)
{
    QChar side;
    const int n = pairNumber(r.target(), &side);
    const QString mode = r.fields.value(3).toLower();
    // The device's own refusal for a mode request it cannot carry out; it is
    // not an error in the protocol's sense.
    if (n == 0 || !side.isNull() || (mode != QLatin1String("stereo") && mode != QLatin1String("mono"))) {
        Outcome refused;
        refused.lines << line(wire::zoneModeSet, {r.target(), QStringLiteral("zone_mode_error")});
        return refused;
    }
    PairState &p = m_pairs[size_t(n - 1)];
    const bool mono = mode == QLatin1String("mono");
    // Each half starts as a copy of the stereo settings, and on the way back the left half wins. A
    // volume of 40 gives 40 on both sides; if the right is then set to 70, stereo returns with 40.
    // Asking for the mode already in use copies nothing, so the settings survive.
    if (mono && !p.mono) {
        p.left = p.stereo;
        p.right = p.stereo;
    } else if (!mono && p.mono) {
        p.stereo = p.left;
    }
    p.mono = mono;
    Outcome outcome;
    outcome.announce = true;
    outcome.lines << line(wire::zoneModeSet, {r.target(), mono ? QStringLiteral("MONO") : QStringLiteral("STEREO")});
    return outcome;
}

namespace {
// An empty group is written as "null", so that the reply still has a member field.
QString membersText(const QStringList &members)
{
    return members.isEmpty() ? QStringLiteral("null") : members.join(QLatin1Char(','));
}
} // namespace

Outcome DeviceState::groupGet(const Request &r)
{
    QList<int> numbers;
    // Without a number all groups are listed, one line each, including the empty ones. Group
    // numbers start at 1.
    if (r.target().isEmpty()) {
        for (int g = 1; g <= groupCount(); ++g)
            numbers << g;
    } else {
        int g = 0;
        if (!parseInt(r.target(), 1, groupCount(), &g))
            return fail(r, QStringLiteral("bad group"));
        numbers << g;
    }
    Outcome outcome;
    for (int g : numbers)
        outcome.lines << line(wire::groupSet, {QString::number(g), membersText(group(g))});
    return outcome;
}

// Replaces the whole member list; naming no members empties the group. The list is built aside
// first, so one bad name leaves the old members in place.
Outcome DeviceState::groupSet(const Request &r)
{
    int g = 0;
    if (!parseInt(r.target(), 1, groupCount(), &g))
        return fail(r, QStringLiteral("bad group"));
    QStringList members;
    for (int i = 3; i < r.fields.size(); ++i) {
        const QString &member = r.fields[i];
        if (member.isEmpty())
            continue;
        // Only the pair number is checked, not the mode, so "Z1" and "Z1L" are both accepted at
        // any time. Names are stored as sent, in order, and duplicates are kept.
        if (pairNumber(member) == 0)
            return fail(r, QStringLiteral("bad zone"));
        members << member;
    }
    m_groups[size_t(g - 1)] = members;
    Outcome outcome;
    outcome.announce = true;
    outcome.lines << line(wire::groupSet, {QString::number(g), membersText(members)});
    return outcome;
}

// "ZALL" lists both halves of each pair whatever the mode. A pair name such as "Z2" gives a single
// line with the lower of its two limits, and "Z2L" gives the left one.
Outcome DeviceState::limitGet(const Request &r)
{
    QStringList ids;
    if (r.target() == QLatin1String("ZALL")) {
        for (int n = 1; n <= pairCount(); ++n)
            ids << QStringLiteral("Z%1L").arg(n) << QStringLiteral("Z%1R").arg(n);
    } else if (pairNumber(r.target()) != 0) {
        ids << r.target();
    } else {
        return fail(r, QStringLiteral("bad zone"));
    }
    Outcome outcome;
    for (const QString &id : ids)
        outcome.lines << line(wire::limPerSet, {id, QString::number(volumeLimit(id))});
    return outcome;
}

Outcome DeviceState::limitSet(const Request &r)
{
    // Stays null for "ZALL" and for a pair name, which lets both side checks below pass. For "Z2L"
    // only the left limit is written.
    QChar side;
    QList<int> pairs;
    if (r.target() == QLatin1String("ZALL")) {
        for (int n = 1; n <= pairCount(); ++n)
            pairs << n;
    } else if (const int n = pairNumber(r.target(), &side)) {
        pairs << n;
    } else {
        return fail(r, QStringLiteral("bad zone"));
    }
    int limit = 0;
    // Checked before the loop, so a bad limit changes no pair. The limit takes effect when
    // volumeSet() next runs; stored volumes are not touched here.
    if (!parseInt(r.fields.value(3), 0, 100, &limit))
        return fail(r, QStringLiteral("bad value"));
    // The limits live on the halves whatever the mode; a pair identifier or ZALL sets both.
    for (int n : pairs) {
        PairState &p = m_pairs[size_t(n - 1)];
        if (side != QLatin1Char('R'))
            p.maxLeft = limit;
        if (side != QLatin1Char('L'))
            p.maxRight = limit;
    }
    Outcome outcome;
    outcome.announce = true;
    // One line confirms the request under the target it named, so "ZALL" is not expanded into
    // zones.
    outcome.lines << line(wire::limPerSet, {r.target(), QString::number(limit)});
    return outcome;
}

Outcome DeviceState::firmwareGet(const Request &)
{
    Outcome outcome;
    outcome.lines << line(wire::firmwareGet, {firmwareText(m_firmware)});
    return outcome;
}

// Reports m_reportedModel, which starts out equal to the profile's model but is a separate field
// from m_model.
Outcome DeviceState::modelGet(const Request &)
{
    Outcome outcome;
    outcome.lines << line(wire::ledsCfgGet, {m_reportedModel});
    return outcome;
}

Outcome DeviceState::baseVolumeGet(const Request &r)
{
    const int input = parseChannel(r.target());
    if (input == 0)
        return fail(r, QStringLiteral("bad channel"));
    Outcome outcome;
    // The channel is echoed as the client wrote it, not renamed by channelId(), so "CH3" and "CH7"
    // are each answered under their own name.
    outcome.lines << line(wire::channelVolGet, {r.target(), QString::number(baseVolume(input))});
    return outcome;
}

Outcome DeviceState::baseVolumeSet(const Request &r)
{
    const int input = parseChannel(r.target());
    int volume = 0;
    if (input == 0)
        return fail(r, QStringLiteral("bad channel"));
    if (!parseInt(r.fields.value(3), 0, 100, &volume))
        return fail(r, QStringLiteral("bad value"));
    // Inputs count from 1 and the vector from 0; parseChannel() returning 0 was refused above, so
    // the index cannot fall below the start.
    m_baseVolumes[size_t(input - 1)] = volume;
    Outcome outcome;
    outcome.announce = true;
    outcome.lines << line(wire::channelVolSet, {r.target(), QString::number(volume)});
    return outcome;
}

} // namespace velanto::devicesim
