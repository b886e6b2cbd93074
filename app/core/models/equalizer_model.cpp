/*
 * Builds the equaliser values: six bands from plain levels, whole equalisers from a name and
 * levels, and the preset list. Every preset runs through Frequency::build, which gives the bands
 * their ids, names and order, so any two presets can be compared position by position.
 * equalsFrequencies does that comparison, and reply merging uses it to recognise a preset in
 * levels a device reports.
 */
#include "core/models/equalizer_model.h"

#include "core/models/record_text.h"

namespace velanto {

namespace {
// Same order as the level arguments of Frequency::build: index k names the band with id B(k+1).
const char *const kBandNames[6] = {"60", "250", "1k", "3k", "6k", "16k"};
}

QList<Frequency> Frequency::build(int l1, int l2, int l3, int l4, int l5, int l6)
{
    const int levels[6] = {l1, l2, l3, l4, l5, l6};
    QList<Frequency> bands;
    bands.reserve(6);
    // The ids count from 1, so k = 2 gives id "B3" with name "1k" and the value of l3.
    for (int k = 0; k < 6; ++k)
        bands.append(Frequency(QStringLiteral("B%1").arg(k + 1), QString::fromLatin1(kBandNames[k]), levels[k]));
    return bands;
}

QList<Frequency> Frequency::buildFromList(const QList<int> &levels)
{
    // Elements past the sixth are ignored; {3, 5} builds the levels 3, 5, 0, 0, 0, 0.
    auto at = [&](int i) { return i < levels.size() ? levels.at(i) : 0; };
    return build(at(0), at(1), at(2), at(3), at(4), at(5));
}

Frequency Frequency::copyWith(std::optional<int> value) const
{
    // Without a value this is an equal copy.
    return Frequency(m_id, m_name, value.value_or(m_value));
}

QString Frequency::toString() const
{
    return RecordText::form("Frequency", m_id, m_name, m_value);
}

EqualizerModel EqualizerModel::builder(const QString &name)
{
    return builder(name, Levels{});
}

EqualizerModel EqualizerModel::builder(const QString &name, Levels l)
{
    return EqualizerModel(name, Frequency::build(l.v60, l.v250, l.v1k, l.v3k, l.v6k, l.v16k));
}

EqualizerModel EqualizerModel::custom(const QList<Frequency> &frequencies)
{
    return EqualizerModel(QStringLiteral("Custom"), frequencies);
}

// Not symmetric: extra bands on this side are ignored, so six bands match a list of the first two,
// but not the other way round.
bool EqualizerModel::equalsFrequencies(const EqualizerModel &other) const
{
    const auto &theirs = other.m_frequencies;
    // A shorter band list here cannot match; it is not an error worth failing on.
    if (m_frequencies.size() < theirs.size())
        return false;
    // The size check above keeps every index valid for both lists.
    for (qsizetype i = 0; i < theirs.size(); ++i)
        if (theirs.at(i).value() != m_frequencies.at(i).value())
            return false;
    return true;
}

QString EqualizerModel::toString() const
{
    return RecordText::form("EqualizerModel", m_name, m_frequencies);
}

QList<EqualizerModel> equalizerPresets()
{
    // Order matters to a search that takes the first match: "Flat" and "Custom" start with the
    // same levels, so six zeros are found as "Flat".
    return {
        EqualizerModel::builder(QStringLiteral("Rock"), {2, 0, 1, 2, 2, 1}),
        EqualizerModel::builder(QStringLiteral("Pop"), {2, 1, 2, 3, 2, 2}),
        EqualizerModel::builder(QStringLiteral("Clássico"), {1, 0, 1, 2, 1, 1}),
        EqualizerModel::builder(QStringLiteral("Jazz"), {1, 0, 2, 3, 2, 1}),
        EqualizerModel::builder(QStringLiteral("Dance Music"), {4, 2, 0, 3, 3, 2}),
        EqualizerModel::builder(QStringLiteral("Flat"), {0, 0, 0, 0, 0, 0}),
        EqualizerModel::builder(QStringLiteral("Custom"), {0, 0, 0, 0, 0, 0}),
    };
}

} // namespace velanto
