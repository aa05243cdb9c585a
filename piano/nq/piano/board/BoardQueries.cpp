/*
 * Answers calibration questions about a loaded board: levels and factors per note, partial,
 * velocity, frequency and zone. Most queries find a position on an ascending axis with locate,
 * blend the neighbouring table values linearly and, where the table is in decibels, convert to a
 * factor only afterwards. Missing note tables yield neutral values such as 1.0. The queries are
 * const and noexcept, and they trust the table lengths to match, as the reader enforces.
 */
#include "nq/piano/board/BoardData.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace nq::piano
{
namespace
{
/** Position of p on ascending x: {lower index, fraction}, held at the ends, never extrapolated. */
std::pair<std::size_t, double> locate (std::span<const double> x, double p) noexcept
{
    // Needs a non-empty axis, which the callers test first. It also catches positions before the
    // first entry.
    if (p <= x.front())
        return { 0, 0.0 };
    // Reaching j means p lies above x[j - 1], so a match implies x[j] is larger and the divisor is
    // positive, even with duplicate entries. On {21, 60, 108}, p = 40 gives index 0 and fraction
    // 19/39, about 0.49.
    for (std::size_t j = 1; j < x.size(); ++j)
        if (p <= x[j])
            return { j - 1, (p - x[j - 1]) / (x[j] - x[j - 1]) };
    return { x.size() - 1, 0.0 };
}

double lookup (std::span<const double> x, std::span<const double> y, double p) noexcept
{
    const auto [i, t] = locate (x, p);
    // At the last entry there is no right neighbour, so its value is returned as it is.
    return i + 1 < y.size() ? y[i] + t * (y[i + 1] - y[i]) : y[i];
}

double rowValue (const std::array<float, 48>& row, int partial) noexcept
{
    // Partials count from 1 and the row holds 48. Higher ones share the mean of the last eight
    // values, which smooths out the scatter of a single entry.
    if (partial <= 48)
        return row[(std::size_t)partial - 1];
    double sum = 0.0;
    for (std::size_t k = 40; k < 48; ++k)
        sum += row[k];
    return sum / 8.0;
}
} // namespace

double BoardData::couplingCalibration (int note, int partial) const noexcept
{
    // Grows linearly from 1 at the first partial up to partialLimit: with perPartial 0.1, partial
    // 11 gives 2.0 if the limit allows it.
    double factor = std::min (partialLimit, 1.0 + (partial - 1) * perPartial);
    if (couplingNotes.empty())
        return factor;
    factor *= lookup (couplingNotes, couplingFactor, note);
    if (partial == 1)
        factor *= lookup (couplingNotes, couplingFundamental, note);
    return factor;
}

double BoardData::keyModalLevel (int note) const noexcept
{
    // Interpolates in decibels and converts last, so 6 dB gives a factor of about 2.
    return levelNotes.empty() ? 1.0 : std::pow (10.0, lookup (levelNotes, modalDb, note) / 20.0);
}

double BoardData::keyZoneLevel (int note) const noexcept
{
    return levelNotes.empty() ? 1.0 : std::pow (10.0, lookup (levelNotes, keyZoneDb, note) / 20.0);
}

double BoardData::partialLevel (int note, int partial) const noexcept
{
    if (partial <= 0 || partialNotes.empty())
        return 1.0;
    const auto [i, t] = locate (partialNotes, note);
    // Blends two rows at the same partial, in decibels: 0 dB and -12 dB at half way give -6 dB, a
    // factor of about 0.5.
    double value = rowValue (partialDb[i], partial);
    if (i + 1 < partialDb.size())
        value += t * (rowValue (partialDb[i + 1], partial) - value);
    return std::pow (10.0, value / 20.0);
}

std::pair<double, double> BoardData::knockShares (int note) const noexcept
{
    if (knockNotes.empty())
        return { 1.0, 0.0 };
    return { lookup (knockNotes, knockSoft, note), lookup (knockNotes, knockWood, note) };
}

double BoardData::dynamicsSpeedFactor (int note, double velocity) const noexcept
{
    if (dynamicsNotes.empty() || dynamicsVelocities.empty())
        return 1.0;
    const auto [row, rowFraction] = locate (dynamicsNotes, note);
    // The velocity axis is in MIDI units while the argument is normalised, so 0.5 is looked up at
    // 63.5.
    const auto [column, columnFraction] = locate (dynamicsVelocities, velocity * 127.0);
    const auto along = [&, column = column, columnFraction = columnFraction] (std::size_t r)
    {
        const auto& values = dynamicsDb[r];
        return column + 1 < values.size() ? values[column] + columnFraction * (values[column + 1] - values[column])
                                          : values[column];
    };
    double db = along (row);
    if (row + 1 < dynamicsDb.size())
        db += rowFraction * (along (row + 1) - db);
    // The divisor is 24, not 20: a level change of 24 dB corresponds to ten times the speed, and
    // 12 dB to about 3.16 times.
    return std::pow (10.0, db / 24.0);
}

double BoardData::radiationCorrectionDb (double f) const noexcept
{
    // Written as a negation so that NaN also ends here, as do zero and negative values, for which
    // the logarithm has no use.
    if (!(f >= 1.0))
        return radiationDb[0];
    // Three steps per octave with 1 kHz at index 15: 2 kHz lands on 18, 31.25 Hz on 0 and 16 kHz
    // on 27.
    const double e = 15.0 + 3.0 * std::log2 (f / 1000.0);
    if (e < 0.0)
        return radiationDb[0];
    if (e > 27.0)
        return radiationDb[27];
    const auto i = (std::size_t)std::floor (e);
    const auto j = std::min<std::size_t> (i + 1, 27);
    return radiationDb[i] + (e - (double)i) * (radiationDb[j] - radiationDb[i]);
}

// Ratio of the summed far distances to the summed close ones. Both sums have eight terms, so this
// is also the ratio of the mean distances.
double BoardData::farLevelCompensation() const noexcept
{
    double close = 0.0, far = 0.0;
    for (const auto& zone : zones)
        for (std::size_t side = 0; side < 2; ++side)
        {
            close += zone.paths[0][side].distance;
            far += zone.paths[1][side].distance;
        }
    return close > 0.0 ? far / close : 1.0;
}

// Crossfades between the two zones whose centres enclose the key; the weights sum to 1. With
// centres 30 and 50, key 14 is note 35 and gets 0.75 and 0.25.
std::array<float, 4> BoardData::zoneWeights (int key) const noexcept
{
    std::array<float, 4> w {};
    const int note = key + 21;
    if (note <= zones[0].centreKey)
    {
        w[0] = 1.0f;
        return w;
    }
    if (note > zones[3].centreKey)
    {
        w[3] = 1.0f;
        return w;
    }
    for (std::size_t i = 0; i < 3; ++i)
        if (note <= zones[i + 1].centreKey)
        {
            const float t = (float)(note - zones[i].centreKey) / (float)(zones[i + 1].centreKey - zones[i].centreKey);
            w[i] = 1.0f - t;
            w[i + 1] = t;
            break;
        }
    return w;
}
} // namespace nq::piano
