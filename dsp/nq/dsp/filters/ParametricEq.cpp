/*
 * Runs a stereo signal through a low cut, a row of bands and a high cut, and computes the matching
 * response for display. setSettings compares the new settings with the stored ones and redesigns
 * only the parts that differ, so filters already running keep their states through a retune.
 * updateCut and updateBand work from the stored settings, which must therefore be written first,
 * and leave behind the section counts and active flags that process obeys. magnitudeDb designs its
 * sections afresh from the settings passed to it and touches no running filter.
 */
#include "nq/dsp/filters/ParametricEq.h"

#include "nq/dsp/filters/BiquadDesign.h"

#include <algorithm>

namespace nq::dsp::filters
{
namespace
{
// Each second-order section adds 12 dB per octave, so 12 gives one section, 24 two and 48 four.
// Values in between fall to the lower step: 36 gives two.
std::size_t sectionsForSlope (std::int32_t slope) noexcept
{
    if (slope > 47)
        return 4;
    if (slope < 24)
        return 1;
    return 2;
}

// Butterworth pole-pair Qs for orders 2, 4 and 8.
double butterworthQ (std::size_t sections, std::size_t index) noexcept
{
    // In each table the Qs multiply to 0.7071, for example 0.5412 * 1.3066. A section's gain at
    // the cutoff equals its Q, so the whole cascade is 3 dB down there at every slope.
    static constexpr std::array<double, 1> order2 { 0.70710678 };
    static constexpr std::array<double, 2> order4 { 0.5411961, 1.30656296 };
    static constexpr std::array<double, 4> order8 { 0.50979558, 0.60134489, 0.89997622, 2.56291545 };
    if (sections == 4)
        return order8[index];
    if (sections == 2)
        return order4[index];
    return order2[0];
}

bool bandIsActive (const ParametricEq::Band& band) noexcept
{
    // A notch ignores its gain and so works at 0 dB, where the other types would pass the signal
    // unchanged.
    return band.enabled && (band.type == ParametricEq::Band::notch || band.gainDb != 0.0f);
}

BiquadCoefficients<double> designBand (const ParametricEq::Band& band, double sampleRate) noexcept
{
    // The floor keeps the division by q in designBiquad finite when q is zero or negative.
    const double q = std::max (static_cast<double> (band.q), 0.05);
    const double f = std::min (0.49 * sampleRate, std::max (10.0, static_cast<double> (band.frequencyHz)));
    // A type that matches none of the tests below stays a peak.
    FilterType type = FilterType::peak;
    if (band.type == ParametricEq::Band::lowShelf)
        type = FilterType::lowShelf;
    else if (band.type == ParametricEq::Band::highShelf)
        type = FilterType::highShelf;
    else if (band.type == ParametricEq::Band::notch)
        type = FilterType::notch;
    return designBiquad (type, sampleRate, f, q, band.gainDb);
}

// Shared by updateCut and magnitudeDb, so the displayed curve uses the same held frequency as the
// running filter.
double cutFrequency (const ParametricEq::Cut& cut, double sampleRate) noexcept
{
    return std::min (0.49 * sampleRate, std::max (10.0, static_cast<double> (cut.frequencyHz)));
}
} // namespace

void ParametricEq::prepare (double newSampleRate) noexcept
{
    // The designs below read the rate, so it is stored first.
    sampleRate = newSampleRate;
    updateCut (lowCutFilter, settings.lowCut, FilterType::highPass);
    updateCut (highCutFilter, settings.highCut, FilterType::lowPass);
    for (std::size_t b = 0; b < numBands; ++b)
        updateBand (b);
    reset();
}

void ParametricEq::reset() noexcept
{
    for (auto* cut : { &lowCutFilter, &highCutFilter })
        for (auto& s : cut->sections)
        {
            s.left.reset();
            s.right.reset();
        }
    for (auto& b : bandFilters)
    {
        b.section.left.reset();
        b.section.right.reset();
    }
}

void ParametricEq::updateCut (CutFilter& filter, const Cut& cut, FilterType type) noexcept
{
    const std::size_t wanted = sectionsForSlope (cut.slope);
    // Only the count drops to 0, which makes processCut do nothing. The stale states do no harm,
    // because enabling the cut again starts the loop below at section 0 and clears them.
    if (!cut.enabled)
    {
        filter.activeSections = 0;
        return;
    }
    // Only sections that join the cascade are cleared: going from one to four resets sections 1 to
    // 3 while section 0 plays on. With fewer sections wanted the loop does not run. It needs the
    // old count, so activeSections is written last.
    for (std::size_t k = filter.activeSections; k < wanted; ++k)
    {
        filter.sections[k].left.reset();
        filter.sections[k].right.reset();
    }
    const double f = cutFrequency (cut, sampleRate);
    // Sections that were already running need new coefficients too, since the Qs depend on the
    // count: section 0 goes from 0.7071 to 0.5098 when one section becomes four.
    for (std::size_t k = 0; k < wanted; ++k)
    {
        const auto c = toFloat (designBiquad (type, sampleRate, f, butterworthQ (wanted, k)));
        filter.sections[k].left.setCoefficients (c);
        filter.sections[k].right.setCoefficients (c);
    }
    filter.activeSections = wanted;
}

void ParametricEq::updateBand (std::size_t index) noexcept
{
    auto& filter = bandFilters[index];
    const auto& band = settings.bands[index];
    if (!bandIsActive (band))
    {
        filter.active = false;
        return;
    }
    // The states are stale after a pause, so they are cleared on the step from inactive to active.
    // A band that is already active keeps them and is retuned without a break.
    if (!filter.active)
    {
        filter.section.left.reset();
        filter.section.right.reset();
    }
    filter.active = true;
    const auto c = toFloat (designBand (band, sampleRate));
    filter.section.left.setCoefficients (c);
    filter.section.right.setCoefficients (c);
}

void ParametricEq::setSettings (const Settings& next) noexcept
{
    if (!(next.lowCut == settings.lowCut))
    {
        settings.lowCut = next.lowCut;
        updateCut (lowCutFilter, settings.lowCut, FilterType::highPass);
    }
    if (!(next.highCut == settings.highCut))
    {
        settings.highCut = next.highCut;
        updateCut (highCutFilter, settings.highCut, FilterType::lowPass);
    }
    for (std::size_t b = 0; b < numBands; ++b)
    {
        // This refers to the stored record itself, so every comparison with it must be made before
        // settings.bands[b] is overwritten.
        const Band& old = settings.bands[b];
        const Band& band = next.bands[b];
        const bool sameKind =
            band.enabled == old.enabled && band.type == old.type && band.channelMode == old.channelMode;
        if (sameKind)
        {
            const bool valuesChanged =
                band.frequencyHz != old.frequencyHz || band.gainDb != old.gainDb || band.q != old.q;
            settings.bands[b] = band;
            // This can also switch the band on or off, as when a peak's gain leaves or reaches 0
            // dB.
            if (valuesChanged)
                updateBand (b);
            continue;
        }
        const bool modeChanged = band.channelMode != old.channelMode;
        settings.bands[b] = band;
        updateBand (b);
        // The left section's states belong to the left, mid or side signal, depending on the mode.
        // updateBand clears them only for a band that was inactive, so a running band that changes
        // its mode needs this reset.
        if (modeChanged)
        {
            bandFilters[b].section.left.reset();
            bandFilters[b].section.right.reset();
        }
    }
}

void ParametricEq::processCut (CutFilter& filter, std::span<float> left, std::span<float> right) noexcept
{
    for (std::size_t k = 0; k < filter.activeSections; ++k)
    {
        Biquad<float>::processPair (filter.sections[k].left, left, filter.sections[k].right, right);
    }
}

void ParametricEq::process (std::span<float> left, std::span<float> right) noexcept
{
    processCut (lowCutFilter, left, right);
    // Mid and side need both channels, so they run over the common length.
    const std::size_t paired = std::min (left.size(), right.size());
    for (std::size_t b = 0; b < numBands; ++b)
    {
        auto& filter = bandFilters[b];
        if (!filter.active)
            continue;
        const auto mode = settings.bands[b].channelMode;
        if (mode == Band::both)
        {
            Biquad<float>::processPair (filter.section.left, left, filter.section.right, right);
        }
        else if (mode == Band::mid)
        {
            // Only the middle signal is filtered, using the left section alone. With left = 1 and
            // right = 0.5, m is 0.75 and d is 0.25; an unchanged m2 gives back 0.75 + 0.25 = 1 and
            // 0.75 - 0.25 = 0.5. Samples beyond the common length stay as they are.
            for (std::size_t j = 0; j < paired; ++j)
            {
                const float m = 0.5f * (left[j] + right[j]);
                const float d = 0.5f * (left[j] - right[j]);
                const float m2 = filter.section.left.processSample (m);
                left[j] = m2 + d;
                right[j] = m2 - d;
            }
        }
        else
        {
            // Any mode other than both and mid ends up here. The difference is filtered by the
            // left section, and equal channels give d = 0, so their common part passes unchanged.
            for (std::size_t j = 0; j < paired; ++j)
            {
                const float m = 0.5f * (left[j] + right[j]);
                const float d = 0.5f * (left[j] - right[j]);
                const float d2 = filter.section.left.processSample (d);
                left[j] = m + d2;
                right[j] = m - d2;
            }
        }
    }
    processCut (highCutFilter, left, right);
}

double ParametricEq::magnitudeDb (const Settings& s, double hz, double sampleRate)
{
    const double f = std::min (0.49 * sampleRate, std::max (1.0, hz));
    double sum = 0.0;
    // Adds the dB values of the cut's sections, which run in series, using the double coefficients
    // before rounding to float.
    const auto addCut = [&] (const Cut& cut, FilterType type)
    {
        if (!cut.enabled)
            return;
        const std::size_t n = sectionsForSlope (cut.slope);
        const double fc = cutFrequency (cut, sampleRate);
        for (std::size_t k = 0; k < n; ++k)
            sum += filters::magnitudeDb (designBiquad (type, sampleRate, fc, butterworthQ (n, k)), f, sampleRate);
    };
    addCut (s.lowCut, FilterType::highPass);
    addCut (s.highCut, FilterType::lowPass);
    // The channel mode plays no part here: a mid or side band counts with the full response it has
    // on the signal it filters.
    for (const auto& band : s.bands)
        if (bandIsActive (band))
            sum += filters::magnitudeDb (designBand (band, sampleRate), f, sampleRate);
    return sum;
}
} // namespace nq::dsp::filters
