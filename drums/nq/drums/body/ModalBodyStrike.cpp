/*
 * Turns a note and velocity into excitation. strike() picks a zone and a recorded hit, derives the
 * gain and decays, fills amplitude, phase and microphone gains for each bank, and only then plucks
 * the banks and starts the residual voice. Gains and decays reach the banks before the pluck, and
 * the closing steps store the reference energy, glide drive and bank lifetimes that rendering
 * reads. The main loop has to come first, as the other banks reuse its otherShare values.
 */
#include "nq/drums/body/ModalBody.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
namespace
{
// Works on amplitudes, the square roots of the powers: hits of power 0.04 and 0.25 give 0.5. A
// zone with no positive power falls back to the body's loudest value.
float zoneLoudestOf (const BodyZone& zone, float bodyLoudest) noexcept
{
    float loudest = 0.0f;
    for (const auto& hit : zone.hits)
        loudest = std::max (loudest, std::sqrt (std::max (hit.power, 0.0f)));
    return loudest > 0.0f ? loudest : bodyLoudest;
}

/** Pulls a hit whose early peak strays from its zone's median back to within 0.8..1.26 of it. */
float levelCorrection (float relative) noexcept
{
    if (relative < 0.001f)
        return 800.0f;
    if (relative < 0.8f)
        return 0.8f / relative;
    if (relative > 1.26f)
        return 1.26f / relative;
    return 1.0f;
}
} // namespace

// With two-microphone excitation, amplitude times each gain gives back that microphone's level:
// close 0.2 and other 0.5 become amplitude 0.5, gain 0.4 and tap gain 1, with the other's phase.
// Otherwise the close level drives the mode and share alone sets the tap.
void ModalBody::excite (float close, float other, float closePhase, float otherPhase, float share, float& amplitude,
                        float& phase, dsp::modal::Mode& mode) const noexcept
{
    if (!twoMicExcitation)
    {
        amplitude = close;
        phase = closePhase;
        mode.gain = 1.0f;
        mode.tapGain = share;
        return;
    }
    // Excited from the louder microphone, so a mode the close microphone barely caught still rings.
    const float loudestPart = std::max (close, other);
    phase = other > close ? otherPhase : closePhase;
    // Written as a negation so that a NaN also ends in silence instead of reaching the resonators.
    if (!(loudestPart > 1.0e-12f))
    {
        amplitude = 0.0f;
        mode.gain = 1.0f;
        mode.tapGain = 0.0f;
        return;
    }
    amplitude = loudestPart;
    mode.gain = close / loudestPart;
    mode.tapGain = other / loudestPart;
}

void ModalBody::strike (int note, float velocity, float variation) noexcept
{
    if (body == nullptr || measuredDecay.size() != maxModes)
        return;

    const BodyZone& zone = body->zoneOrMain (note);
    const float zoneLoudest = zoneLoudestOf (zone, loudest);
    const BodyHit* hit = zone.hitFor (velocity, zoneLoudest);
    if (hit == nullptr)
    {
        lastHit = nullptr;
        return;
    }

    const auto hitCount = static_cast<std::ptrdiff_t> (zone.hits.size());
    // With six hits, a match at index 4 and variation above 0.6, the window is 2..5; u = 0.6 picks
    // index 4. If that was the last hit, the next one is taken, wrapping from the top of the
    // window to its bottom. Three hits or more keep at least two in the window, so the step finds
    // a different one.
    if (variation > 0.0f && hitCount >= 3)
    {
        // A neighbour of the matched hit, never the previous stroke's hit twice in a row.
        const std::ptrdiff_t matched = hit - zone.hits.data();
        const std::ptrdiff_t spread = variation > 0.6f ? 2 : 1;
        const std::ptrdiff_t lo = std::max<std::ptrdiff_t> (0, matched - spread);
        const std::ptrdiff_t hi = std::min (hitCount - 1, matched + spread);
        const float u = random() + 0.5f;
        auto k =
            std::clamp (lo + static_cast<std::ptrdiff_t> (std::floor (static_cast<float> (hi - lo + 1) * u)), lo, hi);
        if (&zone.hits[static_cast<std::size_t> (k)] == lastHit)
            k = k < hi ? k + 1 : lo;
        hit = &zone.hits[static_cast<std::size_t> (k)];
    }
    lastHit = hit;
    // A hit without a close recording starts nothing, and what already rings goes on.
    if (!hit->close)
        return;
    const BodyExcitation& close = *hit->close;

    auto& mainModes = bankModes[mainBank];
    const std::size_t n = std::min (banks[mainBank].size(), close.amplitude.size());
    bool decaysChanged = false;
    if (!zone.decayPerSecond.empty() && &zone != lastZone)
    {
        for (std::size_t j = 0; j < n; ++j)
        {
            measuredDecay[j] = zone.decayPerSecond[j];
            mainModes[j].decay = static_cast<double> (tailRate (j)) + extraFor (j);
        }
        decaysChanged = true;
    }
    lastZone = &zone;

    // The floor is the square root of 1e-9, so the amplitude does not jump at the threshold.
    const float amplitude = hit->power < 1.0e-9f ? 3.1622778e-5f : std::sqrt (hit->power);
    const float relative = std::max (0.001f, amplitude / zoneLoudest);
    const float randomFactor = 1.0f + 0.1f * variation * random();
    const float referencePeak = body->zones.front().hits.back().peak;
    // Loudness relative to the last hit of the first zone, which must therefore have one. The
    // clamp bridges the gap between the asked velocity and the recorded stroke: velocity 0.6 on a
    // hit of relative 0.5 gives 1.2, and with half the reference peak the level is 0.6.
    const float level = hit->peak / std::max (1.0e-6f, referencePeak) * std::clamp (velocity / relative, 0.5f, 2.0f);
    float g = 0.5f * modalGain * level * randomFactor * levelCorrection (hit->relativeLevel);
    const bool noteInRange = note >= 0 && note < 128;
    if (noteInRange)
        g *= noteLevel[static_cast<std::size_t> (note)];

    // Harder strokes die faster.
    const float factor = 1.0f + levelDamping * std::min (level * level, 1.0f);
    if (std::abs (factor - levelDecayFactor) > 0.001f)
    {
        levelDecayFactor = factor;
        for (std::size_t j = 0; j < n; ++j)
            mainModes[j].decay = static_cast<double> (tailRate (j)) + extraFor (j);
        decaysChanged = true;
    }

    secondMic = hit->second.has_value();
    // The tap carries the second microphone when the hit has one, else the far one, else nothing.
    const BodyExcitation* other = secondMic ? &*hit->second : (hit->far ? &*hit->far : nullptr);
    const float farFactor = secondMic ? 1.0f : (noteInRange ? noteFarLevel[static_cast<std::size_t> (note)] : 1.0f);
    const auto zoneIndex = static_cast<std::size_t> (&zone - body->zones.data());
    // Scales the other microphone's amplitudes by the ratio of the two peaks. For a cymbal's far
    // microphone the ratio is capped first: a peak ratio of 0.9 with a zone ratio of 0.4 becomes
    // 0.6. The note's far level is applied after the cap and can exceed it.
    float rho = other != nullptr ? other->peak / std::max (1.0e-6f, close.peak) : 0.0f;
    if (zone.cymbal && !secondMic && zoneIndex < zoneFarRatio.size() && zoneFarRatio[zoneIndex] > 0.0f)
        rho = std::min (rho, 1.5f * zoneFarRatio[zoneIndex]);
    rho *= farFactor;
    // A table shorter than n is ignored as a whole rather than read past its end.
    const bool otherUsed = other != nullptr && other->amplitude.size() >= n;

    for (std::size_t j = 0; j < n; ++j)
    {
        // The main bank starts with late part plus bloom, and the bloom bank later subtracts the
        // bloom. With 0.3 and 0.2 the main bank gets 0.5 and the bloom bank -0.2, so the mode
        // starts at 0.3 and swells towards the main bank's own decay as the faster bloom bank dies
        // away.
        const float a = close.amplitude[j] + close.bloom[j];
        const float total = a + close.earlyAmplitude[j];
        const float aOther = otherUsed ? rho * (other->amplitude[j] + other->bloom[j]) : 0.0f;
        const float totalOther =
            otherUsed ? rho * (other->amplitude[j] + other->earlyAmplitude[j] + other->bloom[j]) : 0.0f;
        otherShare[j] = otherUsed && total > 1.0e-9f ? totalOther / total : 0.0f;
        excite (a, aOther, close.phase[j], otherUsed ? other->phase[j] : 0.0f, otherShare[j],
                exciteAmplitude[mainBank][j], excitePhase[mainBank][j], mainModes[j]);
    }

    for (const auto k : { fastEarlyBank, slowEarlyBank })
        for (std::size_t i = 0; i < bankModes[k].size(); ++i)
        {
            const std::size_t m = bankIndex[k][i];
            const float e = close.earlyAmplitude[m];
            const float eOther = otherUsed ? rho * other->earlyAmplitude[m] : 0.0f;
            excite (e, eOther, close.phase[m], otherUsed ? other->phase[m] : 0.0f, otherShare[m], exciteAmplitude[k][i],
                    excitePhase[k][i], bankModes[k][i]);
        }

    // Stays at 1e9 when there are no bloom modes, which leaves that bank a lifetime of just the
    // onset ramp.
    double bloomMinimum = 1.0e9;
    for (std::size_t i = 0; i < bankModes[bloomBank].size(); ++i)
    {
        const std::size_t m = bankIndex[bloomBank][i];
        const float b = close.bloom[m];
        const float bOther = otherUsed ? rho * other->bloom[m] : 0.0f;
        auto& mode = bankModes[bloomBank][i];
        excite (b, bOther, close.phase[m], otherUsed ? other->phase[m] : 0.0f, otherShare[m],
                exciteAmplitude[bloomBank][i], excitePhase[bloomBank][i], mode);
        // A rise of 0.5 s adds 6 per second. Without a usable rise time the extra 1000 per second
        // makes the bloom part vanish almost at once.
        float rise = close.rise[m];
        if (twoMicExcitation && !(rise > 0.0f))
            rise = otherUsed ? other->rise[m] : 0.0f;
        // A bloom rising over t seconds falls 3/t per second faster than the mode's late part.
        mode.decay = static_cast<double> (tailRate (m)) + (rise > 0.0f ? 3.0 / static_cast<double> (rise) : 1000.0) +
                     static_cast<double> (extraFor (m));
        bloomMinimum = std::min (bloomMinimum, mode.decay);
    }
    bankMinDecay[bloomBank] = bloomMinimum;

    for (std::size_t k = 0; k < bankCount; ++k)
    {
        const std::size_t size = bankModes[k].size();
        for (std::size_t i = 0; i < size; ++i)
        {
            outputGains[i] = bankModes[k][i].gain;
            tapGains[i] = bankModes[k][i].tapGain;
        }
        banks[k].setGains ({ outputGains.data(), size }, { tapGains.data(), size });
    }
    // Main decays are sent only after a zone or level change; the bloom's follow the rise times of
    // the chosen hit and are sent on each strike.
    if (decaysChanged)
        for (std::size_t i = 0; i < std::min (banks[mainBank].size(), n); ++i)
            banks[mainBank].setDecay (i, mainModes[i].decay);
    for (std::size_t i = 0; i < bankModes[bloomBank].size(); ++i)
        banks[bloomBank].setDecay (i, bankModes[bloomBank][i].decay);

    // Modes beyond the end of the colour list keep a factor of 1, so an empty list changes
    // nothing.
    auto colourOf = [this] (std::size_t m) { return m < strikeColour.size() ? strikeColour[m] : 1.0f; };
    float energy = 0.0f;
    for (std::size_t j = 0; j < n; ++j)
    {
        auto& value = exciteAmplitude[mainBank][j];
        value *= g * morphGain[j] * colourOf (j);
        energy += value * value;
    }
    for (const auto k : { fastEarlyBank, slowEarlyBank, bloomBank })
    {
        // The bloom is taken out of the mode at first and rises back into it.
        const float sign = k == bloomBank ? -g : g;
        for (std::size_t i = 0; i < bankModes[k].size(); ++i)
        {
            const std::size_t m = bankIndex[k][i];
            exciteAmplitude[k][i] *= sign * morphGain[m] * colourOf (m);
        }
    }

    // A positive onsetTime overrides the body's own. An onset of 2 ms at 48 kHz gives a ramp of 96
    // samples; the ramp is at least one sample.
    const float onset = onsetTime > 0.0f ? onsetTime : body->onsetSeconds;
    const double rampSamples = static_cast<double> (onset) * sampleRate;
    const std::size_t ramp = rampSamples > 1.0 ? static_cast<std::size_t> (rampSamples) : 1;
    lastRamp = ramp;
    banks[mainBank].pluck ({ exciteAmplitude[mainBank].data(), n }, { excitePhase[mainBank].data(), n }, ramp);
    for (const auto k : { fastEarlyBank, slowEarlyBank, bloomBank })
    {
        const std::size_t size = bankModes[k].size();
        banks[k].pluck ({ exciteAmplitude[k].data(), size }, { excitePhase[k].data(), size }, ramp);
    }

    // Until the slowest mode has fallen by about 100 dB.
    const double fall = 11.5 * sampleRate;
    bankRemaining[fastEarlyBank] =
        static_cast<std::int64_t> (std::floor (fall / std::max (1.0, bankMinDecay[fastEarlyBank]))) +
        static_cast<std::int64_t> (ramp);
    bankRemaining[bloomBank] =
        static_cast<std::int64_t> (std::floor (fall / std::max (1.0, bloomMinimum))) + static_cast<std::int64_t> (ramp);

    // Sum of the squared main bank amplitudes after all gains. advanceNonlinearity() divides by
    // it, hence the floor.
    referenceEnergy = std::max (1.0e-9f, energy);
    glideDrive = std::pow (std::clamp (level, 0.001f, 1.0f), 0.65f);

    const float residualLevel =
        g * morphLevel * colourLevel * residualGain * hit->peak / std::max (1.0e-6f, close.peak);
    const float farGain =
        zone.cymbal && !secondMic && zoneIndex < zoneFarGain.size() ? farFactor * zoneFarGain[zoneIndex] : 1.0f;
    residualVoice.play (hit->residualHit, residualLevel, farGain);
}
} // namespace nq::drums
