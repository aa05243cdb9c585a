/*
 * Designs up to seven filter sections and a gain from a microphone type and distance, then applies
 * them to samples in place. Both configure calls end in apply, which returns early on unchanged
 * settings; otherwise it rebuilds the sections and lists in running the ones that do something.
 * process then runs just those and applies the gain, while filterJob and applyGain offer the same
 * two steps separately. The design depends on the sample rate, so prepare comes first.
 */
#include "nq/drums/mixer/CloseMic.h"

#include "nq/dsp/core/LaneMath.h"

#include "nq/drums/mixer/Cookbook.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
// Indexed by the value of MicType, so the rows must keep the order of that enum.
constexpr std::array<MicResponse, 5> types { {
    { "Dynamic (Snare/Tom)", 60, 5500, 5, 0, 0, 14000, 0.7 },
    { "Dynamic (Kick)", 25, 4000, 5, 400, -6, 12000, 0.8 },
    { "Small-Diaphragm Condenser", 30, 10000, 2, 0, 0, 20000, 0.5 },
    { "Large-Diaphragm Condenser", 25, 4000, 2.5, 0, 0, 18000, 0.7 },
    { "Ribbon", 25, 3000, -1, 0, 0, 7000, 1.0 },
} };

constexpr std::array<MicType, 5> order { MicType::dynamicSnareTom, MicType::dynamicKick, MicType::smallCondenser,
                                         MicType::largeCondenser, MicType::ribbon };

const MicResponse& row (int type) noexcept { return types[static_cast<std::size_t> (std::clamp (type, 0, 4))]; }

// The boost grows as the distance shrinks: with factor 0.7, 0.05 m gives a ratio of 3 and 7 dB,
// while 0.15 m gives about 2.1 dB. The distance must not be zero; apply clamps it to at least
// 0.01.
double proximityDb (int type, double distance) noexcept
{
    const double ratio = 0.15 / distance;
    return 10.0 * row (type).proximity * std::log10 (1.0 + ratio * ratio);
}
} // namespace

const MicResponse& micTypeData (MicType type) noexcept { return row (static_cast<int> (type)); }
std::span<const MicType> allMicTypes() noexcept { return order; }

void CloseMic::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // No clamped type equals -1, so the next apply cannot return early and designs for the new
    // rate.
    lastType = -1;
    apply (MicType::dynamicSnareTom, 0.05, 0.05, -1);
    reset();
}

void CloseMic::reset() noexcept { sections.reset(); }

void CloseMic::configure (MicType type, double d, double reference) noexcept { apply (type, d, reference, -1); }

void CloseMic::configureRecorded (MicType type, double d, double reference, MicType recorded) noexcept
{
    apply (type, d, reference, static_cast<int> (recorded));
}

void CloseMic::apply (MicType micType, double distanceIn, double referenceDistance, int referenceType) noexcept
{
    const int type = std::clamp (static_cast<int> (micType), 0, 4);
    const double d = std::clamp (distanceIn, 0.01, 2.0);
    // lastDistance moves only on a redesign, so many tiny distance steps add up until they pass
    // the tolerance.
    if (type == lastType && referenceType == lastReferenceType && referenceDistance == lastReferenceDistance &&
        std::abs (d - lastDistance) < 1e-4)
        return;
    lastType = type;
    lastReferenceType = referenceType;
    lastReferenceDistance = referenceDistance;
    lastDistance = d;

    const MicResponse& mic = row (type);
    double prox = proximityDb (type, d);
    // A recording already holds its own proximity boost, so only the difference remains: the same
    // type at the same distance gives 0 dB.
    if (referenceType >= 0)
        prox -= proximityDb (referenceType, std::clamp (referenceDistance, 0.01, 2.0));

    const cookbook::Coefficients identity {};
    std::array<cookbook::Coefficients, 7> design;
    design.fill (identity);
    // Keeps the upper corner frequencies below half the sample rate: at 44100 Hz the limit is
    // 19845 Hz, which lowers a 20000 Hz cut.
    const double top = 0.45 * sampleRate;
    auto w = [this] (double f) { return cookbook::omega (f, sampleRate); };
    if (std::abs (prox) >= 0.01)
        design[1] = cookbook::lowShelf (w (150.0), prox, std::sin (w (150.0)) / 1.414);

    // With the recorded type equal to the wanted one, only the shelf and the gain are left to
    // apply. A reference of -1 never matches, so plain configure gets the full colouring.
    if (referenceType != type)
    {
        design[0] = cookbook::highPass (w (mic.lowCutHz), std::sin (w (mic.lowCutHz)) / 1.414);
        const double presence = std::min (mic.presenceHz, top);
        design[2] = cookbook::peaking (w (presence), mic.presenceDb, 0.5 * std::sin (w (presence)));
        if (mic.dipHz > 0.0)
            design[3] = cookbook::peaking (w (mic.dipHz), mic.dipDb, std::sin (w (mic.dipHz)) / 1.6);
        const double highCut = std::min (mic.highCutHz, top);
        design[4] = cookbook::lowPass (w (highCut), std::sin (w (highCut)) / 1.414);
        if (referenceType >= 0)
        {
            const MicResponse& recorded = row (referenceType);
            const double recordedPresence = std::min (recorded.presenceHz, top);
            // Negating the gain swaps numerator and denominator of a peaking section, so this
            // exactly undoes a boost of the same frequency and alpha.
            design[5] =
                cookbook::peaking (w (recordedPresence), -recorded.presenceDb, 0.5 * std::sin (w (recordedPresence)));
            if (recorded.dipHz > 0.0)
                design[6] =
                    cookbook::peaking (w (recorded.dipHz), -recorded.dipDb, std::sin (w (recorded.dipHz)) / 1.6);
        }
    }
    // A pass-through section leaves every sample as it is: only the others run.
    runningCount = 0;
    for (std::size_t i = 0; i < design.size(); ++i)
    {
        const dsp::filters::BiquadCoefficients<float> c = design[i];
        sections.setCoefficients (i, c);
        // An idle section drops its memory, so it starts from silence when a later design brings
        // it back.
        if (c == dsp::filters::BiquadCoefficients<float>())
            sections.resetSection (i);
        else
            running[runningCount++] = i;
    }
    // Inverse distance: a reference of 0.05 at a distance of 0.1 gives 0.5, about -6 dB.
    gain = static_cast<float> (referenceDistance / d);
}

void CloseMic::process (float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    sections.process (running.data(), runningCount, samples, numSamples);
    applyGain (samples, numSamples);
}

void CloseMic::applyGain (float* samples, int numSamples) const noexcept
{
    if (gain != 1.0f)
        dsp::lanes::quarters::inQuarters (
            numSamples, [this, samples](int k, auto one) __attribute__ ((always_inline)) {
                using V = decltype (one);
                dsp::lanes::quarters::storeAs (samples + k, dsp::lanes::quarters::loadAs<V> (samples + k) * gain);
            });
}
} // namespace nq::drums
