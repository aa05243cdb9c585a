/*
 * Turns the JSON text of a body into modes, zones and hits, and picks the zone and hit that suit a
 * note and a strength. parseBody first reads leniently, with defaults for unusable numbers, then
 * refuses the whole body when a count or a checked value is out of range. Only then do tame and
 * setRelativeLevels work on the hits. They index the lists by mode without further tests, relying
 * on excitationFrom to have dropped any excitation whose lists differ in length from the modes.
 */
#include "nq/drums/body/BodyData.h"

#include "nq/drums/content/ContentRanges.h"

#include "nq/files/GuardedParse.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace nq::drums
{
namespace
{
// The bound matters because converting a double beyond float's range to float is undefined; it is
// tested in double, before any cast.
bool finiteFloat (double x) noexcept { return std::isfinite (x) && std::abs (x) <= std::numeric_limits<float>::max(); }

/** A member that is a JSON number, else the default; a number beyond float's range is no number. */
float number (const juce::var& value, float fallback) noexcept
{
    if (!(value.isInt() || value.isInt64() || value.isDouble()))
        return fallback;
    const auto x = static_cast<double> (value);
    return finiteFloat (x) ? static_cast<float> (x) : fallback;
}

/** Any JSON value as the value model reads it as a number: text by its value, true as 1, else 0. */
double anyNumber (const juce::var& value) noexcept
{
    if (value.isObject() || value.isArray() || value.isVoid())
        return 0.0;
    const auto x = static_cast<double> (value);
    return finiteFloat (x) ? x : 0.0;
}

// An element that is no number becomes 0 instead of being left out, so later entries keep their
// place against the modes or times they belong to. A value that is no array gives an empty list,
// just as a missing member does.
std::vector<float> floats (const juce::var& value, float scale = 1.0f)
{
    std::vector<float> result;
    if (const auto* list = value.getArray())
    {
        result.reserve (static_cast<std::size_t> (list->size()));
        for (const auto& element : *list)
            result.push_back (static_cast<float> (anyNumber (element)) * scale);
    }
    return result;
}

MeasuredSignal residualFrom (const juce::var& value, float peak)
{
    MeasuredSignal residual;
    residual.peak = peak;
    if (!value.isObject())
        return residual;
    residual.bandCentres = floats (value["centres"]);
    residual.times = floats (value["times"]);
    if (const auto* rows = value["bandsDeciDb"].getArray())
    {
        residual.bands.reserve (static_cast<std::size_t> (rows->size()));
        // The rows hold tenths of a decibel: -125 becomes -12.5 dB.
        for (const auto& row : *rows)
            residual.bands.push_back (floats (row, 0.1f));
    }
    // There must be one row per band centre and one value per time in each row. Otherwise the
    // whole grid is dropped and only the peak stays, so the excitation itself remains usable.
    // checkResidual leans on this shape: by limiting the centres and times it limits the rows as
    // well.
    const bool matches = residual.bands.size() == residual.bandCentres.size() &&
                         std::all_of (residual.bands.begin(), residual.bands.end(),
                                      [&residual] (const auto& row) { return row.size() == residual.times.size(); });
    if (!matches)
    {
        residual.bandCentres.clear();
        residual.times.clear();
        residual.bands.clear();
    }
    return residual;
}

std::optional<BodyExcitation> excitationFrom (const juce::var& value, std::size_t modeCount)
{
    if (!value.isObject())
        return std::nullopt;
    BodyExcitation excitation;
    excitation.amplitude = floats (value["amplitude"]);
    excitation.earlyAmplitude = floats (value["earlyAmplitude"]);
    excitation.bloom = floats (value["bloom"]);
    excitation.rise = floats (value["rise"]);
    excitation.phase = floats (value["phase"]);
    // A missing list is empty and fails here too, since parseBody has made sure that there is at
    // least one mode. One wrong length drops this microphone's excitation, not the whole hit.
    for (const auto* list :
         { &excitation.amplitude, &excitation.earlyAmplitude, &excitation.bloom, &excitation.rise, &excitation.phase })
        if (list->size() != modeCount)
            return std::nullopt;
    excitation.peak = number (value["peak"], 1.0f);
    excitation.residual = residualFrom (value["residual"], excitation.peak);
    return excitation;
}

// Clamps before the cast, as a double outside the range of the integer type has no defined
// conversion. 38.9 becomes 38 and 1e12 becomes 2147483647; whether the result is a valid note is
// left to checkRanges.
std::int32_t integer (const juce::var& value) noexcept
{
    return static_cast<std::int32_t> (std::clamp (std::trunc (anyNumber (value)), -2147483648.0, 2147483647.0));
}

/** Pulls down modes that stand far above their half-octave neighbourhood in energy: a cymbal's
    analysis leaves a few isolated peaks that would ring on as whistles. */
void tame (BodyExcitation& excitation, const std::vector<BodyMode>& modes, const std::vector<float>& zoneDecay)
{
    const std::size_t count = modes.size();
    std::vector<double> energy (count);
    for (std::size_t m = 0; m < count; ++m)
    {
        // A zone's own decay list takes precedence over the modes' general rates. The floor of
        // 0.05 keeps the divisions below finite for a mode that hardly decays.
        double d = zoneDecay.empty() ? modes[m].decayPerSecond : zoneDecay[m];
        d = std::max (d, 0.05);
        const double late = static_cast<double> (excitation.amplitude[m]) + excitation.bloom[m];
        const double early = excitation.earlyAmplitude[m];
        const double earlyRate = d > modes[m].earlyDecay ? d : static_cast<double> (modes[m].earlyDecay);
        // A part that starts at A and decays at rate d holds A * A / (2 * d) in energy, so 2 at a
        // rate of 0.5 gives 4. The early and late parts are added separately, without their cross
        // term, and the early part is never taken to decay slower than the late one.
        energy[m] = late * late / (2.0 * d) + early * early / (2.0 * earlyRate);
    }

    std::size_t lo = 0, hi = 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double f = modes[i].frequency;
        // The window runs from f / 1.4142 to f * 1.4142, about 707 to 1414 Hz around 1000 Hz, and
        // the test hi <= i makes sure that it holds the mode itself. Both ends only move forward,
        // which presumes modes in ascending frequency. The sum uses the energies from before any
        // scaling, so pulling one mode down does not change the limit of the next.
        while (hi < count && (hi <= i || modes[hi].frequency <= f * 1.4142))
            sum += energy[hi++];
        while (lo < i && modes[lo].frequency < f / 1.4142)
            sum -= energy[lo++];
        const double others = sum - energy[i];
        // The factor is 1/19, so a mode may hold at most a twentieth of its window's energy. With
        // 19 in the others the threshold is 1; a mode of energy 4 is scaled by sqrt (1 / 4) = 0.5,
        // which brings its energy to 1. Windows of fewer than 8 modes are left alone.
        const double threshold = others * 0.052631578947368425;
        if (others > 0.0 && hi - lo >= 8 && energy[i] > 0.0 && energy[i] > threshold)
        {
            const auto scale = static_cast<float> (std::sqrt (threshold / energy[i]));
            excitation.amplitude[i] *= scale;
            excitation.earlyAmplitude[i] *= scale;
            excitation.bloom[i] *= scale;
        }
    }
}

/** The largest value of the close excitation's first 20 ms synthesised at 16 kHz, modes up to 6 kHz. */
float rawLevel (const BodyHit& hit, const std::vector<BodyMode>& modes)
{
    if (!hit.close)
        return 0.0f;
    constexpr int length = 320;
    constexpr double rate = 16000.0;
    std::array<double, length> y {};
    const auto& c = *hit.close;
    for (std::size_t m = 0; m < modes.size(); ++m)
    {
        const double f = modes[m].frequency;
        const double a = static_cast<double> (c.amplitude[m]) + c.bloom[m];
        const double e = c.earlyAmplitude[m];
        if (!(f > 0.0 && f <= 6000.0) || !(a > 0.0 || e > 0.0))
            continue;
        const double w = 2.0 * juce::MathConstants<double>::pi * f / rate;
        const double lateStep = std::exp (-static_cast<double> (modes[m].decayPerSecond) / rate);
        // An early decay of zero stands for 1000 per second here, which lets the early part fall
        // to 1/e within 16 samples.
        const double earlyStep =
            std::exp (-(modes[m].earlyDecay > 0.0f ? static_cast<double> (modes[m].earlyDecay) : 1000.0) / rate);
        // Recurrences in double stay within rounding of the direct formula over 320 samples.
        std::complex<double> turn { 1.0, 0.0 };
        const std::complex<double> rotation { std::cos (w), std::sin (w) };
        const double phase = c.phase[m];
        // Turning this start by w per sample makes the real part cos (w * n - phase).
        const std::complex<double> start { std::cos (-phase), std::sin (-phase) };
        double late = a, earlyPart = e;
        for (int n = 0; n < length; ++n)
        {
            y[static_cast<std::size_t> (n)] += (turn * start).real() * (late + earlyPart);
            turn *= rotation;
            late *= lateStep;
            earlyPart *= earlyStep;
        }
    }
    double peak = 0.0;
    for (const double v : y)
        peak = std::max (peak, std::abs (v));
    return static_cast<float> (peak);
}

// Expresses each hit's raw level as a multiple of the zone's median. The zone must have at least
// one hit, or reading the median would run past the end.
void setRelativeLevels (BodyZone& zone, const std::vector<BodyMode>& modes)
{
    std::vector<float> raw;
    raw.reserve (zone.hits.size());
    for (const auto& hit : zone.hits)
        raw.push_back (rawLevel (hit, modes));
    auto sorted = raw;
    std::sort (sorted.begin(), sorted.end());
    // An even count takes the upper of the two middle values: raw levels 0.5, 1, 2 and 4 have the
    // median 2 and give 0.25, 0.5, 1 and 2. A hit without a close excitation has raw level 0 and
    // gets 1, as do all hits when the median is 0.
    const float median = sorted[sorted.size() / 2];
    for (std::size_t h = 0; h < zone.hits.size(); ++h)
        zone.hits[h].relativeLevel = median > 0.0f && raw[h] != 0.0f ? raw[h] / median : 1.0f;
}

void checkResidual (RangeCheck& check, const MeasuredSignal& residual)
{
    if (check.acceptCount ("centres", residual.bandCentres.size(), drums::maxBands) &&
        check.acceptCount ("times", residual.times.size(), drums::maxTimes) &&
        check.acceptAll ("centres", residual.bandCentres, drums::frequency) &&
        check.acceptAll ("times", residual.times, drums::seconds))
        for (const auto& row : residual.bands)
            if (!check.acceptAll ("bandsDeciDb", row, drums::levelDb))
                return;
}

void checkExcitation (RangeCheck& check, const BodyExcitation& excitation)
{
    using namespace nq::drums;
    if (check.acceptAll ("amplitude", excitation.amplitude, amplitude) &&
        check.acceptAll ("earlyAmplitude", excitation.earlyAmplitude, amplitude) &&
        check.acceptAll ("bloom", excitation.bloom, amplitude) &&
        check.acceptAll ("rise", excitation.rise, riseSeconds) && check.acceptAll ("phase", excitation.phase, phase) &&
        check.accept ("peak", excitation.peak, peak))
        checkResidual (check, excitation.residual);
}

/** Every number the body plays with, against its sane range; stops at the first out of it. */
void checkRanges (RangeCheck& check, const BodyData& body)
{
    using namespace nq::drums;
    if (!check.accept ("sampleRate", body.sampleRate, sampleRate) || !check.accept ("beta", body.beta, nonlinearity) ||
        !check.accept ("wander", body.wander, nonlinearity))
        return;
    for (const auto& mode : body.modes)
        if (!check.accept ("frequency", mode.frequency, frequency) ||
            !check.accept ("decayPerSecond", mode.decayPerSecond, decayRate) ||
            !check.accept ("earlyDecay", mode.earlyDecay, decayRate))
            return;
    for (const auto& zone : body.zones)
    {
        if (!check.acceptCount ("notes", zone.notes.size(), maxNotes) ||
            !check.acceptAll ("decayPerSecond", zone.decayPerSecond, decayRate))
            return;
        // The range is written drums::note because the loop variable hides the plain name.
        for (const auto note : zone.notes)
            if (!check.accept ("notes", note, drums::note))
                return;
        for (const auto& hit : zone.hits)
        {
            if (!check.accept ("power", hit.power, power) || !check.accept ("peak", hit.peak, peak))
                return;
            for (const auto* excitation : { &hit.close, &hit.second, &hit.far })
                if (excitation->has_value())
                    checkExcitation (check, **excitation);
            if (check.failed())
                return;
        }
    }
}
} // namespace

// Compares on a linear amplitude scale, the square root of power, as a fraction of loudest. With
// loudest at 1 and powers of 0.04, 0.25 and 1, the amplitudes are 0.2, 0.5 and 1, so a target of
// 0.6 picks the middle hit. On a tie the earlier hit wins, which is the softer one after
// parseBody's sort. Null for a zone without hits; the pointer refers into hits and lasts only as
// long as that vector is unchanged.
const BodyHit* BodyZone::hitFor (float target, float loudest) const noexcept
{
    const float reference = std::max (loudest, 1.0e-9f);
    const BodyHit* best = nullptr;
    float bestDistance = 1.0e9f;
    for (const auto& hit : hits)
    {
        const float amplitude = hit.power < 1.0e-9f ? 3.1622778e-5f : std::sqrt (hit.power);
        const float distance = std::abs (amplitude / reference - target);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = &hit;
        }
    }
    return best;
}

// When several zones list the same note, the first one wins.
const BodyZone* BodyData::zoneFor (int note) const noexcept
{
    for (const auto& zone : zones)
        if (std::find (zone.notes.begin(), zone.notes.end(), note) != zone.notes.end())
            return &zone;
    return nullptr;
}

// Falls back to the first zone, so zones must not be empty; parseBody refuses a body that has
// none.
const BodyZone& BodyData::zoneOrMain (int note) const noexcept
{
    const auto* zone = zoneFor (note);
    return zone != nullptr ? *zone : zones.front();
}

// Never returns zero, so callers can divide by it: a body whose hits all have no power gives 1.
float BodyData::loudestAmplitude() const noexcept
{
    float loudest = 0.0f;
    for (const auto& zone : zones)
        for (const auto& hit : zone.hits)
            loudest = std::max (loudest, std::sqrt (std::max (hit.power, 0.0f)));
    return loudest > 0.0f ? loudest : 1.0f;
}

std::optional<BodyData> parseBody (const juce::String& text)
{
    juce::String refusal;
    return parseBody (text, refusal);
}

std::optional<BodyData> parseBody (const juce::String& text, juce::String& refusal)
{
    // An empty refusal beside an empty result means that the text is no JSON object within the
    // limit or lacks usable modes or zones. The reason is filled in when a count or a value fails
    // the range check.
    refusal.clear();
    RangeCheck check;
    const auto read = files::parseGuardedJson (text.toStdString(), { drums::maxTextBytes, "Body" });
    if (!read || !read->isObject())
        return std::nullopt;
    const auto& json = *read;

    BodyData body;
    body.piece = json["piece"].toString();
    body.source = json["source"].toString();
    body.sampleRate = number (json["sampleRate"], 44100.0f);
    if (const auto& nonlinearity = json["nonlinearity"]; nonlinearity.isObject())
    {
        body.beta = number (nonlinearity["beta"], 0.01f);
        body.wander = number (nonlinearity["wander"], 0.004f);
        // gamma, glideMaxHz and onsetSeconds are forced into range here and not looked at by
        // checkRanges, so a gamma of 10 plays as 4, whereas a beta out of range refuses the body.
        body.gamma = std::clamp (number (nonlinearity["gamma"], 1.0f), 0.25f, 4.0f);
        body.glideMaxHz = std::max (number (nonlinearity["glideMaxHz"], 1.0e9f), 20.0f);
    }
    body.onsetSeconds = std::clamp (number (json["onsetSeconds"], 0.001f), 0.0f, 0.05f);

    const auto* modes = json["modes"].getArray();
    if (modes == nullptr || modes->isEmpty())
        return std::nullopt;
    // Counts are tested before anything is reserved or built from the list, so an oversized one
    // costs no further memory.
    if (!check.acceptCount ("modes", static_cast<std::size_t> (modes->size()), drums::maxModes))
    {
        refusal = check.getProblem();
        return std::nullopt;
    }
    body.modes.reserve (static_cast<std::size_t> (modes->size()));
    for (const auto& mode : *modes)
        body.modes.push_back ({ number (mode["frequency"], 0.0f), number (mode["decayPerSecond"], 1.0f),
                                number (mode["earlyDecay"], 0.0f) });
    const std::size_t modeCount = body.modes.size();

    const auto* zones = json["zones"].getArray();
    if (zones == nullptr)
        return std::nullopt;
    if (!check.acceptCount ("zones", static_cast<std::size_t> (zones->size()), drums::maxZones))
    {
        refusal = check.getProblem();
        return std::nullopt;
    }
    for (const auto& zoneValue : *zones)
    {
        BodyZone zone;
        zone.instrument = zoneValue["instrument"].toString();
        zone.cymbal = zoneValue["kind"].isString() && zoneValue["kind"].toString() == "cymbal";
        if (const auto* notes = zoneValue["notes"].getArray())
            for (const auto& note : *notes)
                zone.notes.push_back (integer (note));
        zone.decayPerSecond = floats (zoneValue["decayPerSecond"]);
        // A list of the wrong length is treated as absent, and tame then uses the modes' own decay
        // rates.
        if (zone.decayPerSecond.size() != modeCount)
            zone.decayPerSecond.clear();

        if (const auto* hits = zoneValue["hits"].getArray())
        {
            if (!check.acceptCount ("hits", static_cast<std::size_t> (hits->size()), drums::maxHits))
            {
                refusal = check.getProblem();
                return std::nullopt;
            }
            for (const auto& hitValue : *hits)
            {
                BodyHit hit;
                hit.power = number (hitValue["power"], 1.0f);
                hit.peak = number (hitValue["peak"], 1.0f);
                if (const auto& mics = hitValue["mics"]; mics.isObject())
                {
                    hit.close = excitationFrom (mics["close"], modeCount);
                    hit.second = excitationFrom (mics["second"], modeCount);
                    hit.far = excitationFrom (mics["far"], modeCount);
                }
                // A hit needs the close or the far microphone; one with only the second is
                // dropped.
                if (!hit.close && !hit.far)
                    continue;
                // velocity carries the hit's power, unscaled. The residuals are copied here,
                // before range checking and taming; the copies stay equal to the originals because
                // tame changes amplitudes only.
                hit.residualHit.velocity = hit.power;
                if (hit.close)
                    hit.residualHit.close = hit.close->residual;
                if (hit.second)
                    hit.residualHit.second = hit.second->residual;
                if (hit.far)
                    hit.residualHit.far = hit.far->residual;
                zone.hits.push_back (std::move (hit));
            }
        }
        // Ascending power gives hitFor its preference for the softer hit on a tie; hits of equal
        // power keep the order of the file.
        std::stable_sort (zone.hits.begin(), zone.hits.end(),
                          [] (const BodyHit& a, const BodyHit& b) { return a.power < b.power; });
        // Zones without hits are left out, which setRelativeLevels depends on for its median.
        if (!zone.hits.empty())
            body.zones.push_back (std::move (zone));
    }
    if (body.zones.empty())
        return std::nullopt;
    checkRanges (check, body);
    if (check.failed())
    {
        refusal = check.getProblem();
        return std::nullopt;
    }

    // Taming comes before the relative levels, so that these are measured on the amplitudes that
    // will be played. A cymbal zone whose instrument name contains "bell" keeps its isolated
    // peaks.
    for (auto& zone : body.zones)
    {
        if (zone.cymbal && !zone.instrument.containsIgnoreCase ("bell"))
            for (auto& hit : zone.hits)
                for (auto* excitation : { &hit.close, &hit.second, &hit.far })
                    if (excitation->has_value())
                        tame (**excitation, body.modes, zone.decayPerSecond);
        setRelativeLevels (zone, body.modes);
    }
    return body;
}
} // namespace nq::drums
