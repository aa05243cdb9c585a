/*
 * Turns the JSON text of a measured piece into a MeasuredPiece in two stages. Parsing is lenient:
 * number, floats and signalFrom replace malformed values by 0 or empty, and hits and zones without
 * usable content are dropped. checkRanges then walks what is left and refuses the whole piece at
 * the first number out of range. List lengths of zones and hits are tested earlier, before their
 * entries are built. One RangeCheck serves both stages and supplies the refusal text.
 */
#include "nq/drums/content/MeasuredPiece.h"

#include "nq/drums/content/ContentRanges.h"

#include "nq/files/GuardedParse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nq::drums
{
namespace
{
// Objects, arrays and missing values give 0; other kinds go through juce::var's own conversion, so
// the text "0.5" counts as 0.5.
float number (const juce::var& value) noexcept
{
    if (value.isVoid() || value.isObject() || value.isArray())
        return 0.0f;
    const auto x = static_cast<double> (value);
    // Kept finite in float too: a value beyond float's range would become infinite.
    return std::isfinite (x) && std::abs (x) <= std::numeric_limits<float>::max() ? static_cast<float> (x) : 0.0f;
}

std::vector<float> floats (const juce::var& value)
{
    std::vector<float> result;
    if (const auto* list = value.getArray())
    {
        result.reserve (static_cast<std::size_t> (list->size()));
        // A malformed element becomes 0 instead of being skipped, so the list keeps its length and
        // its positions still match the other lists.
        for (const auto& element : *list)
            result.push_back (number (element));
    }
    return result;
}

// Reads one microphone's signal; a value that is not an object gives an empty signal, which is how
// an absent "second" or "far" comes out.
MeasuredSignal signalFrom (const juce::var& value)
{
    MeasuredSignal signal;
    if (!value.isObject())
        return signal;
    signal.peak = number (value["peak"]);
    signal.bandCentres = floats (value["bandCentres"]);
    signal.times = floats (value["times"]);
    if (const auto* modes = value["modes"].getArray())
        for (const auto& mode : *modes)
            signal.modes.push_back ({ number (mode["frequency"]), number (mode["t60"]), number (mode["amplitude"]) });
    if (const auto* rows = value["bands"].getArray())
        for (const auto& row : *rows)
            signal.bands.push_back (floats (row));

    // The bands must form a full grid: 2 centres and 3 times need 2 rows of 3 values. Otherwise
    // the rows are dropped as a whole, while modes, centres and times stay.
    const bool valid = signal.bands.size() == signal.bandCentres.size() &&
                       std::all_of (signal.bands.begin(), signal.bands.end(),
                                    [&signal] (const auto& row) { return row.size() == signal.times.size(); });
    if (!valid)
        signal.bands.clear();
    return signal;
}

// Lengths are tested before the lists are walked. The rows need no count of their own, since
// signalFrom has matched them to bandCentres and times, which are counted here.
void checkSignal (RangeCheck& check, const MeasuredSignal& signal)
{
    using namespace nq::drums;
    if (!check.accept ("peak", signal.peak, peak) || !check.acceptCount ("modes", signal.modes.size(), maxModes) ||
        !check.acceptCount ("bandCentres", signal.bandCentres.size(), maxBands) ||
        !check.acceptCount ("times", signal.times.size(), maxTimes) ||
        !check.acceptAll ("bandCentres", signal.bandCentres, frequency) ||
        !check.acceptAll ("times", signal.times, seconds))
        return;
    for (const auto& mode : signal.modes)
        if (!check.accept ("frequency", mode.frequency, frequency) || !check.accept ("t60", mode.t60, seconds) ||
            !check.accept ("amplitude", mode.amplitude, amplitude))
            return;
    for (const auto& row : signal.bands)
        if (!check.acceptAll ("bands", row, levelDb))
            return;
}

/** Every number the piece plays with, against its sane range; stops at the first out of it. */
void checkRanges (RangeCheck& check, const MeasuredPiece& piece)
{
    if (!check.accept ("tune", piece.tune, drums::semitones))
        return;
    for (const auto& zone : piece.zones)
    {
        if (!check.accept ("note", zone.note, drums::note))
            return;
        for (const auto& hit : zone.hits)
        {
            if (!check.accept ("velocity", hit.velocity, drums::velocity))
                return;
            // checkSignal returns nothing, so a failure is read from the shared check after all
            // three signals; a later one cannot replace the first problem.
            for (const auto* signal : { &hit.close, &hit.second, &hit.far })
                checkSignal (check, *signal);
            if (check.failed())
                return;
        }
    }
}

// Cuts towards zero, so 38.9 gives 38. The clamp comes before the cast because casting a double
// beyond int32 is undefined; 3e9 becomes 2147483647, which checkRanges then refuses.
std::int32_t noteFrom (const juce::var& value) noexcept
{
    const double x = std::trunc (static_cast<double> (number (value)));
    return static_cast<std::int32_t> (std::clamp (x, -2147483648.0, 2147483647.0));
}
} // namespace

std::optional<MeasuredPiece> parseMeasuredPiece (const juce::String& text)
{
    juce::String refusal;
    // Same result as the other overload, a range failure included; just its wording is discarded.
    return parseMeasuredPiece (text, refusal);
}

std::optional<MeasuredPiece> parseMeasuredPiece (const juce::String& text, juce::String& refusal)
{
    refusal.clear();
    RangeCheck check;
    // Failures up to the next return leave refusal empty: it is set for counts and ranges alone.
    const auto read = files::parseGuardedJson (text.toStdString(), { drums::maxTextBytes, "Measured piece" });
    if (!read || !read->isObject() || read->isArray())
        return std::nullopt;
    const auto& json = *read;

    MeasuredPiece piece;
    piece.source = json["source"].toString();
    piece.tune = number (json["tune"]);
    if (const auto* zones = json["zones"].getArray())
    {
        // The count covers the raw list, including zones that would be dropped below.
        if (!check.acceptCount ("zones", static_cast<std::size_t> (zones->size()), drums::maxZones))
        {
            refusal = check.getProblem();
            return std::nullopt;
        }
        for (const auto& zoneValue : *zones)
        {
            MeasuredZone zone;
            zone.note = noteFrom (zoneValue["note"]);
            if (const auto* hits = zoneValue["hits"].getArray())
            {
                if (!check.acceptCount ("hits", static_cast<std::size_t> (hits->size()), drums::maxHits))
                {
                    refusal = check.getProblem();
                    return std::nullopt;
                }
                for (const auto& hitValue : *hits)
                {
                    MeasuredHit hit;
                    hit.velocity = number (hitValue["velocity"]);
                    hit.close = signalFrom (hitValue["close"]);
                    // A hit without close modes or bands is left out, and its numbers never reach
                    // checkRanges: a velocity of 7 here does not refuse the file.
                    if (hit.close.modes.empty() && hit.close.bands.empty())
                        continue;
                    hit.second = signalFrom (hitValue["second"]);
                    hit.far = signalFrom (hitValue["far"]);
                    zone.hits.push_back (std::move (hit));
                }
            }
            if (zone.hits.empty())
                continue;
            // Keeps the ascending order MeasuredZone promises, with equal velocities in file
            // order. number() lets no NaN through, which would break the comparison.
            std::stable_sort (zone.hits.begin(), zone.hits.end(),
                              [] (const MeasuredHit& a, const MeasuredHit& b) { return a.velocity < b.velocity; });
            piece.zones.push_back (std::move (zone));
        }
    }
    if (piece.zones.empty())
        return std::nullopt;
    // Runs last, on the finished piece, so it judges the values that would be played.
    checkRanges (check, piece);
    if (check.failed())
    {
        refusal = check.getProblem();
        return std::nullopt;
    }
    return piece;
}
} // namespace nq::drums
