/*
 * Turns the difference between two membrane models into pitch, decay and level ratios for a list
 * of measured modes. The flow in compute is to build both mode sets, pair equal shapes, then read
 * each measured mode's ratios from the pairs near it in frequency, fading to shell and contact
 * terms above the highest pair. Ratios are held as natural logs of target over anchor until the
 * end, so means and blends are geometric and 0 means no change. Nothing is kept between calls.
 */
#include "nq/drums/body/BodyMorph.h"

#include "nq/drums/model/ContactTime.h"
#include "nq/drums/model/MembraneSetup.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nq::drums
{
namespace
{
// Limits on log ratios: clamping to plus or minus ln4 holds a ratio between 1/4 and 4, and
// likewise for 8 and 6.
constexpr double ln4 = 1.3862943611198906;
constexpr double ln8 = 2.0794415416798357;
constexpr double ln6 = 1.791759469228055;

// One mode found in both sets. The frequency is the anchor's, the logs are target over anchor, and
// the weight grows with the anchor mode's amplitude.
struct Pair
{
    double frequency = 0.0, lnFrequency = 0.0, lnDecay = 0.0, lnLevel = 0.0, weight = 0.0;
};

// The sign is dropped because the result goes into ratios and logarithms.
double amplitudeOf (const dsp::modal::Mode& mode) noexcept
{
    return std::abs (static_cast<double> (mode.gain) * mode.inputGain);
}

// Meaningful only as a ratio of two builds, where constant factors cancel. Double thickness
// doubles it; double diameter quarters it.
double shellStiffness (const DrumModel& model) noexcept
{
    return materialData (model.material).waveSpeed * model.thickness / (model.diameter * model.diameter);
}

// The 0.05 floor keeps the later logarithm finite. Brightness going from 0 to 1 doubles the
// result, from a factor of 0.6 to 1.2.
double shellVoice (const DrumModel& model) noexcept
{
    return std::sqrt (std::max (0.05, materialData (model.material).shellLevel)) * (0.6 + 0.6 * model.brightness);
}
} // namespace

MorphBuild BodyMorph::build (Family family, const DrumModel& model, const PieceSettings& settings) noexcept
{
    return { membraneSpecFor (family, model, settings, true), model, stickData (stickFor (family, settings)) };
}

double BodyMorph::contactSeconds (const StickData& stick) noexcept { return ContactTime::contactSeconds (stick); }

double BodyMorph::contactLevel (double frequency, double seconds) noexcept
{
    return ContactTime::contactLevel (frequency, seconds);
}

float BodyMorph::compute (const MorphBuild& anchor, const MorphBuild& target, std::span<const BodyMode> modes,
                          std::span<float> pitch, std::span<float> decay, std::span<float> level,
                          Residual& residual) noexcept
{
    const MembraneModes anchorModes = computeMembraneModes (anchor.spec);
    const MembraneModes targetModes = computeMembraneModes (target.spec);

    // The loudest anchor mode is the yardstick for the pair weights and for the 2 % level
    // threshold below.
    double largest = 0.0;
    for (std::size_t i = 0; i < anchorModes.count; ++i)
        largest = std::max (largest, amplitudeOf (anchorModes.modes[i]));

    // The same physical mode in both sets: equal indices, counted in order for repeated ones.
    std::array<Pair, maxMembraneModes> pairs {};
    std::size_t pairCount = 0;
    double highest = 0.0;
    for (std::size_t i = 0; i < anchorModes.count; ++i)
    {
        const auto& shape = anchorModes.shapes[i];
        if (shape.order < 0)
            continue;
        // Counts earlier anchor modes of the same shape, so repeats pair off in order. With
        // earlier at 1, the first matching target mode only lowers it to 0 and the second becomes
        // the partner; modes of another shape leave it alone, since the decrement runs last in the
        // condition.
        int earlier = 0;
        for (std::size_t e = 0; e < i; ++e)
            earlier += anchorModes.shapes[e].order == shape.order && anchorModes.shapes[e].zero == shape.zero ? 1 : 0;
        const dsp::modal::Mode* partner = nullptr;
        for (std::size_t t = 0; t < targetModes.count && partner == nullptr; ++t)
            if (targetModes.shapes[t].order == shape.order && targetModes.shapes[t].zero == shape.zero &&
                earlier-- == 0)
                partner = &targetModes.modes[t];
        const auto& a = anchorModes.modes[i];
        // A frequency of 0 or below has no usable logarithm, so such a mode stays unpaired.
        if (partner == nullptr || a.frequency <= 0.0 || partner->frequency <= 0.0)
            continue;
        const double aA = amplitudeOf (a), aT = amplitudeOf (*partner);
        Pair& p = pairs[pairCount++];
        p.frequency = a.frequency;
        p.lnFrequency = std::clamp (std::log (partner->frequency / a.frequency), -ln4, ln4);
        p.lnDecay = std::clamp (std::log (std::max (partner->decay, 0.01) / std::max (a.decay, 0.01)), -ln8, ln8);
        // An anchor mode at or below 2 % of the loudest would give a huge, meaningless ratio, so
        // its level counts as unchanged.
        p.lnLevel = aA > 0.02 * largest && aT > 0.0 ? std::clamp (std::log (aT / aA), -ln6, ln6) : 0.0;
        // The loudest mode weighs 1.05 and a silent one 0.05, so quiet modes still steer pitch and
        // decay where no louder one is near.
        p.weight = aA / std::max (1.0e-12, largest) + 0.05;
        highest = std::max (highest, p.frequency);
    }

    double weightSum = 0.0, levelMean = 0.0, frequencyMean = 0.0, decayMean = 0.0;
    for (std::size_t p = 0; p < pairCount; ++p)
    {
        weightSum += pairs[p].weight;
        levelMean += pairs[p].weight * pairs[p].lnLevel;
        frequencyMean += pairs[p].weight * pairs[p].lnFrequency;
        decayMean += pairs[p].weight * pairs[p].lnDecay;
    }
    // Removes the mean level change, leaving only how modes shift against each other. The weights
    // are positive, so this is skipped only when there are no pairs.
    if (weightSum > 0.0)
        for (std::size_t p = 0; p < pairCount; ++p)
            pairs[p].lnLevel -= levelMean / weightSum;

    // Mean pitch change of the pairs above 60 % of the highest paired frequency, used to extend
    // the model upwards.
    double highWeight = 0.0, highBand = 0.0;
    for (std::size_t p = 0; p < pairCount; ++p)
        if (pairs[p].frequency > 0.6 * highest)
        {
            highWeight += pairs[p].weight;
            highBand += pairs[p].weight * pairs[p].lnFrequency;
        }
    highBand = highWeight > 0.0 ? highBand / highWeight : 0.0;

    const double lnShell =
        std::clamp (std::log (shellStiffness (target.model) / shellStiffness (anchor.model)), -ln4, ln4);
    // Anchor over target, the reverse of the other ratios: a higher Q rings longer, so it must
    // lower the decay rate.
    const double lnQ =
        std::log (materialData (anchor.model.material).shellQ / materialData (target.model.material).shellQ);
    const double lnShellLevel = std::log (shellVoice (target.model) / shellVoice (anchor.model));
    const double anchorContact = contactSeconds (anchor.stick), targetContact = contactSeconds (target.stick);

    const std::size_t n = std::min ({ modes.size(), pitch.size(), decay.size(), level.size() });
    for (std::size_t i = 0; i < n; ++i)
    {
        const double f = std::max (1.0, static_cast<double> (modes[i].frequency));
        double k = 0.0, f0 = 0.0, d0 = 0.0, l0 = 0.0;
        for (std::size_t p = 0; p < pairCount; ++p)
        {
            // The distance is in quarter octaves, giving a bell curve with a deviation of a
            // quarter octave. A pair half an octave away gets exp(-2), about 0.14 of its weight.
            const double octaves = 4.0 * std::log2 (f / pairs[p].frequency);
            const double w = pairs[p].weight * std::exp (-0.5 * octaves * octaves);
            k += w;
            f0 += w * pairs[p].lnFrequency;
            d0 += w * pairs[p].lnDecay;
            l0 += w * pairs[p].lnLevel;
        }
        // With no pair close enough to divide by, pitch follows the top band while decay and level
        // stay unchanged.
        if (k > 1.0e-9)
        {
            f0 /= k;
            d0 /= k;
            l0 /= k;
        }
        else
        {
            f0 = highBand;
            d0 = l0 = 0.0;
        }
        // Above the paired modes the model knows only its shell and the stick: blend over two octaves.
        const double blend = pairCount > 0 ? std::clamp (0.5 * std::log2 (f / highest), 0.0, 1.0) : 1.0;
        const double lnPhysical = std::log (std::max (0.01, batterDecayAt (target.spec, f)) /
                                            std::max (0.01, batterDecayAt (anchor.spec, f)));
        const double lnContact = std::log (contactLevel (f, targetContact) / contactLevel (f, anchorContact));
        // The blend is 0 up to the highest pair, 0.5 one octave above it and 1 from two octaves
        // on. There the pitch ratio is the geometric mean of the top band's and the shell's.
        const double lnFrequency = (1.0 - blend) * f0 + blend * 0.5 * (highBand + lnShell);
        const double lnDecay = (1.0 - blend) * d0 + blend * std::clamp (lnPhysical + 0.5 * lnQ, -ln8, ln8);
        // The contact term stands outside the blend, so a stick change acts in full on paired and
        // unpaired modes alike.
        const double lnLevel = (1.0 - blend) * l0 + blend * lnShellLevel + lnContact;
        pitch[i] = static_cast<float> (std::exp (std::clamp (lnFrequency, -ln4, ln4)));
        decay[i] = static_cast<float> (std::exp (std::clamp (lnDecay, -ln8, ln8)));
        level[i] = static_cast<float> (std::exp (std::clamp (lnLevel, -ln6, ln6)));
    }

    // The noise has no single frequency, so the contact change is taken at 3000 Hz, times the
    // square root of the shell voice ratio.
    residual.level = static_cast<float> (std::clamp (
        contactLevel (3000.0, targetContact) / contactLevel (3000.0, anchorContact) * std::exp (0.5 * lnShellLevel),
        0.4, 2.5));
    // The pitch mean needs no clamp, as each pair is already within a factor of 4; decay pairs may
    // reach 8, so their mean is narrowed to 4.
    if (weightSum > 0.0)
    {
        residual.pitch = static_cast<float> (std::exp (frequencyMean / weightSum));
        residual.decay = static_cast<float> (std::exp (std::clamp (decayMean / weightSum, -ln4, ln4)));
    }
    else
    {
        residual.pitch = residual.decay = 1.0f;
    }
    return residual.decay;
}
} // namespace nq::drums
