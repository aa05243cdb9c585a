/*
 * Keeps several banks of decaying modes and a noise voice in step with a measured body and the
 * current settings. Attaching a body loads its decays and derives per-mode weights; rebuildModes
 * then combines these with the shaping and morph factors and fills the main, early and bloom
 * banks. Pitch, sustain and morph changes rebuild the banks, while extra damping only adjusts
 * decays in place. The tables get their size in prepare, and the setters that need them check that
 * size first. bankIndex leads from a bank entry back to its body mode.
 */
#include "nq/drums/body/ModalBody.h"

#include "nq/dsp/generators/RandomUnit.h"
#include "nq/dsp/generators/Xorshift32.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
// Sizes the tables and reserves the mode lists for maxModes, so that later rebuilds fill them
// without growing them.
void ModalBody::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (std::size_t k = 0; k < bankCount; ++k)
    {
        banks[k].prepare (sampleRate, maxModes);
        bankModes[k].reserve (maxModes);
        bankIndex[k].reserve (maxModes);
        exciteAmplitude[k].assign (maxModes, 0.0f);
        excitePhase[k].assign (maxModes, 0.0f);
    }
    earlyUsed.assign (maxModes, false);
    bloomUsed.assign (maxModes, false);
    for (auto* table :
         { &outputGains, &tapGains, &detuneGather, &otherShare, &decayFloor, &modeDetune, &wanderFast, &wanderSlow })
        table->assign (maxModes, 0.0f);
    for (auto* table : { &measuredDecay, &extraWeight, &sustainWeight, &glideWeight })
        table->assign (maxModes, 1.0f);
    // A morph outlives a new rate: the owner sets it only when its settings change.
    if (morphFrequency.size() != maxModes)
        for (auto* table : { &morphFrequency, &morphDecay, &morphGain })
            table->assign (maxModes, 1.0f);

    // The wander coefficients are for one step per chunk, not per sample. Each is 1 - exp(-2 pi fc
    // / rate), with corners at 8 Hz and 0.5 Hz; at 1000 updates a second the fast one is about
    // 0.049.
    const double updateRate = sampleRate / chunk;
    const double fast = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 8.0 / updateRate);
    const double slow = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 0.5 / updateRate);
    wanderFastCoeff = static_cast<float> (fast);
    wanderSlowCoeff = static_cast<float> (slow);
    // A one-pole smoother with coefficient c leaves c / (2 - c) of white noise's variance. The
    // factor brings the sum of both smoothers, fed independent noise, back to the input's
    // variance.
    wanderNorm = static_cast<float> (1.0 / std::sqrt (fast / (2.0 - fast) + slow / (2.0 - slow)));

    residualVoice.prepare (sampleRate);
    silence();
    if (body != nullptr)
    {
        rebuildModes();
        updateGlideWeights();
    }
}

// Stops what is sounding but leaves the wander values alone, so they carry on across a change of
// body; reset clears them too.
void ModalBody::silence() noexcept
{
    for (auto& bank : banks)
        bank.reset();
    residualVoice.reset();
    referenceEnergy = 1.0e-9f;
    updateCountdown = 0;
    bankRemaining.fill (0);
}

void ModalBody::reset() noexcept
{
    silence();
    std::fill (wanderFast.begin(), wanderFast.end(), 0.0f);
    std::fill (wanderSlow.begin(), wanderSlow.end(), 0.0f);
}

// Capped at maxModes, the length of the per-mode tables, so loops up to this count stay inside
// them. Further modes of the body are ignored.
std::size_t ModalBody::modeCount() const noexcept
{
    return body == nullptr ? 0 : std::min (body->modes.size(), maxModes);
}

// Keeps the pointer, not a copy, so the body must outlive its use here. Null detaches. Sounding
// modes are cut off.
void ModalBody::setBody (const BodyData* newBody) noexcept
{
    body = newBody;
    lastZone = nullptr;
    lastHit = nullptr;
    loudest = body != nullptr ? body->loudestAmplitude() : 1.0f;

    // Attaching happens where the owner is built or prepared, never on the audio thread.
    zoneFarRatio.clear();
    zoneFarGain.clear();
    if (body != nullptr)
    {
        std::vector<float> ratios;
        for (const auto& zone : body->zones)
        {
            ratios.clear();
            for (const auto& hit : zone.hits)
                if (hit.close && hit.far && hit.close->peak > 0.0f && hit.far->peak > 0.0f)
                    ratios.push_back (hit.far->peak / hit.close->peak);
            // Takes the median far to close ratio, the upper middle one for an even count: 0.2,
            // 0.3, 0.5, 0.9 gives 0.5. A zone without a usable pair of peaks gets 0, which marks
            // it as unknown.
            std::sort (ratios.begin(), ratios.end());
            const float ratio = ratios.empty() ? 0.0f : ratios[ratios.size() / 2];
            zoneFarRatio.push_back (ratio);
            zoneFarGain.push_back (ratio);
        }
        // Far gains are relative to the first zone: with 0.4 there, a zone at 0.8 gets 2. Unknown
        // ratios give 1. Both lists stay parallel to body->zones.
        const float first = zoneFarRatio.empty() ? 0.0f : zoneFarRatio.front();
        for (auto& gain : zoneFarGain)
            gain = first > 0.0f && gain > 0.0f ? std::clamp (gain / first, 0.1f, 4.0f) : 1.0f;
    }

    silence();
    // A wrong table size means prepare has not run yet. The body stays attached and prepare builds
    // its modes later.
    if (body == nullptr || measuredDecay.size() != maxModes)
        return;
    for (std::size_t j = 0; j < modeCount(); ++j)
        measuredDecay[j] = body->modes[j].decayPerSecond;
    // Must come before rebuildModes, whose tail rates read the floors and sustain weights set
    // here.
    updateDecayFloor();
    rebuildModes();
    updateGlideWeights();
}

// Full glide up to glideMaxHz, then a straight fall to none at twice that: with a limit of 1000
// Hz, a 1500 Hz mode gets 0.5.
void ModalBody::updateGlideWeights() noexcept
{
    for (std::size_t j = 0; j < modeCount(); ++j)
    {
        const float q = body->modes[j].frequency / body->glideMaxHz;
        glideWeight[j] = q <= 1.0f ? 1.0f : std::max (0.0f, 2.0f - q);
    }
}

// Starts from neutral values, which remain for a body whose glideMaxHz is above 1.0e8 and so
// counts as unlimited.
void ModalBody::updateDecayFloor() noexcept
{
    std::fill (decayFloor.begin(), decayFloor.end(), 0.0f);
    std::fill (extraWeight.begin(), extraWeight.end(), 1.0f);
    std::fill (sustainWeight.begin(), sustainWeight.end(), 1.0f);
    if (body == nullptr || body->glideMaxHz > 1.0e8f)
        return;
    // High modes keep a minimum damping, stretch less with the sustain and take more extra damping.
    const float reference = body->glideMaxHz / 6.0f;
    for (std::size_t j = 0; j < modeCount(); ++j)
    {
        const float f = body->modes[j].frequency;
        const float r = f / reference;
        const float b = std::log2 (std::max (1.0f, f) / (2.0f * reference));
        // A limit of 1200 Hz gives a reference of 200 Hz. A mode at 800 Hz then has b = 1 and a
        // floor of 6.1, a sustain weight of 0 and an extra weight of 2.35. Between 1.3 and 2 times
        // the reference the floor is 3, below that 0.
        decayFloor[j] = b > 0.0f ? 4.5f + 1.6f * b : (r > 1.3f ? 3.0f : 0.0f);
        sustainWeight[j] = r < 1.0f ? 1.0f : std::clamp (1.0f - std::log2 (r) / 1.5f, 0.0f, 1.0f);
        extraWeight[j] = 0.35f + std::clamp (std::log2 (std::max (1.0f, f) / reference), 0.0f, 4.0f);
    }
}

// Shortening acts on every mode alike, but lengthening only by the mode's weight: a factor of 3
// with weight 0.5 divides the decay by 2.
float ModalBody::sustainDivisor (std::size_t j) const noexcept
{
    return sustainFactor <= 1.0f ? sustainFactor : 1.0f + (sustainFactor - 1.0f) * sustainWeight[j];
}

// The floor is applied last, so neither morph nor sustain can make a high mode ring longer than it
// allows. Extra damping is not included; callers add it.
float ModalBody::tailRate (std::size_t j) const noexcept
{
    return std::max (decayFloor[j], measuredDecay[j] * morphDecay[j] * levelDecayFactor / sustainDivisor (j));
}

// A mode with no measured early decay uses 1000 per second, a time constant of 1 ms before the
// other factors. The decay floor does not apply here.
double ModalBody::earlyDecayOf (std::size_t j) const noexcept
{
    const float early = body->modes[j].earlyDecay;
    return static_cast<double> ((early > 0.0f ? early : 1000.0f) * morphDecay[j] / sustainDivisor (j) + extraFor (j));
}

// Needs a body and prepared tables. Each excitation's early and bloom lists must hold at least
// modeCount entries, as they are indexed unchecked.
void ModalBody::rebuildModes() noexcept
{
    ++rebuildCount;
    for (std::size_t k = 0; k < bankCount; ++k)
    {
        bankModes[k].clear();
        bankIndex[k].clear();
    }
    std::fill (earlyUsed.begin(), earlyUsed.end(), false);
    std::fill (bloomUsed.begin(), bloomUsed.end(), false);

    // Early and bloom parts belong to the body, not to a hit: a mode has one when any hit shows it.
    const std::size_t n = modeCount();
    for (const auto& zone : body->zones)
        for (const auto& hit : zone.hits)
            for (const auto* excitation : { &hit.close, &hit.second, &hit.far })
                if (excitation->has_value())
                    for (std::size_t j = 0; j < n; ++j)
                    {
                        earlyUsed[j] = earlyUsed[j] || (*excitation)->earlyAmplitude[j] > 0.0f;
                        bloomUsed[j] = bloomUsed[j] || (*excitation)->bloom[j] > 0.0f;
                    }

    for (std::size_t j = 0; j < n; ++j)
    {
        const float scaled = body->modes[j].frequency * pitchFactor * morphFrequency[j];
        // Keeps the frequency below half the sample rate however far pitch and morph push it; at
        // 48000 Hz the ceiling is 22560 Hz.
        const double f = std::clamp (static_cast<double> (scaled), 10.0, 0.47 * sampleRate);
        const double tail = static_cast<double> (tailRate (j)), extra = static_cast<double> (extraFor (j));
        // Every mode goes into the main bank in order, so entry i there is body mode i.
        // setExtraDamping relies on this.
        bankModes[mainBank].push_back ({ f, tail + extra, 0.0, 1.0f, 0.0f });
        bankIndex[mainBank].push_back (j);
        if (earlyUsed[j])
        {
            const float e = body->modes[j].earlyDecay;
            // Early parts slower than 15 per second get a bank of their own. An unmeasured one, at
            // 0 or less, goes to the fast bank to match its substitute decay of 1000.
            const auto bank = e > 0.0f && e < 15.0f ? slowEarlyBank : fastEarlyBank;
            bankModes[bank].push_back ({ f, earlyDecayOf (j), 0.0, 1.0f, 0.0f });
            bankIndex[bank].push_back (j);
        }
        if (bloomUsed[j])
        {
            // The bloom part shares the tail's frequency but fades 37.5 per second faster, falling
            // by a factor of e against it about every 27 ms.
            bankModes[bloomBank].push_back ({ f, tail + 37.5 + extra, 0.0, 1.0f, 0.0f });
            bankIndex[bloomBank].push_back (j);
        }
    }
    for (std::size_t k = 0; k < bankCount; ++k)
    {
        banks[k].setModes (bankModes[k]);
        // Finds the slowest decay in the bank; an empty bank keeps 1.0e9.
        double smallest = 1.0e9;
        for (const auto& mode : bankModes[k])
            smallest = std::min (smallest, mode.decay);
        bankMinDecay[k] = smallest;
    }
}

void ModalBody::setResponse (float scale, float limit, float exponent, float gain) noexcept
{
    glideScale = std::max (scale, 0.0f);
    glideLimit = std::max (limit, 0.0f);
    glideExponent = std::max (exponent, 0.0f);
    modalGain = std::max (gain, 0.0f);
}

void ModalBody::setCalibration (float damping, float residual, float onset, bool twoMic) noexcept
{
    levelDamping = std::max (damping, 0.0f);
    residualGain = std::max (residual, 0.0f);
    onsetTime = std::max (onset, 0.0f);
    twoMicExcitation = twoMic;
}

void ModalBody::setNoteLevel (int note, float level) noexcept
{
    // Notes outside 0 to 127 are ignored rather than clamped, so they cannot change another note's
    // level.
    if (note >= 0 && note < 128)
        noteLevel[static_cast<std::size_t> (note)] = std::max (level, 0.0f);
}

void ModalBody::setNoteFarLevel (int note, float level) noexcept
{
    if (note >= 0 && note < 128)
        noteFarLevel[static_cast<std::size_t> (note)] = std::max (level, 0.0f);
}

void ModalBody::setShaping (float pitch, float sustain) noexcept
{
    // Clamping before the comparison means that a pitch of 5 followed by 6 counts as no change,
    // since both become 4, and costs no rebuild.
    pitch = std::clamp (pitch, 0.25f, 4.0f);
    sustain = std::clamp (sustain, 0.05f, 8.0f);
    if (std::abs (pitch - pitchFactor) < 1.0e-5f && std::abs (sustain - sustainFactor) < 1.0e-5f)
        return;
    pitchFactor = pitch;
    sustainFactor = sustain;
    shapeResidual();
    if (body != nullptr && measuredDecay.size() == maxModes)
    {
        rebuildModes();
        updateGlideWeights();
    }
}

void ModalBody::shapeResidual() noexcept
{
    // A body with a glide limit holds its noise to the measured length; only the modes stretch.
    const float sustain = body != nullptr && body->glideMaxHz < 1.0e8f ? std::min (1.0f, sustainFactor) : sustainFactor;
    // Morph damping shortens the noise, hence the division. With sustain 2 and damping 2 the
    // result is 1, or 0.5 for a body with a glide limit, where sustain is first capped at 1.
    residualVoice.setShaping ({ pitchFactor * morphPitch, sustain / std::max (0.05f, morphDamping), 0.0f });
}

// Changes decays in place instead of rebuilding, leaving frequencies and the mode lists' layout as
// they are.
void ModalBody::setExtraDamping (float perSecond) noexcept
{
    const float old = extraDamping;
    // Written as a comparison so that NaN becomes 0 as well as negative values.
    extraDamping = perSecond > 0.0f ? perSecond : 0.0f;
    if (body == nullptr || measuredDecay.size() != maxModes)
        return;
    auto& main = banks[mainBank];
    for (std::size_t i = 0; i < main.size(); ++i)
        main.setDecay (i, static_cast<double> (tailRate (i)) + extraFor (i));
    // These decays already contain the old damping, so only the difference is added: going from 2
    // to 5 with a weight of 2.35 adds 7.05. bankIndex is needed because these banks hold only some
    // of the modes.
    for (const auto k : { fastEarlyBank, bloomBank, slowEarlyBank })
        for (std::size_t i = 0; i < bankModes[k].size(); ++i)
        {
            auto& mode = bankModes[k][i];
            mode.decay += static_cast<double> ((extraDamping - old) * extraWeight[bankIndex[k][i]]);
            banks[k].setDecay (i, mode.decay);
        }
    residualVoice.setExtraDamping (extraDamping);
}

// Does nothing until prepare has sized the tables. The values are copied, so the caller's lists
// may be reused; entries past the shortest list keep their former ratios.
void ModalBody::setMorph (std::span<const float> frequency, std::span<const float> decay, std::span<const float> gain,
                          float level, float pitch, float damping) noexcept
{
    if (morphFrequency.size() != maxModes)
        return;
    const std::size_t n = std::min ({ frequency.size(), decay.size(), gain.size(), maxModes });
    auto near = [] (float a, float b) { return std::abs (a - b) <= 1.0e-6f; };
    // Comparing first spares a rebuild when an owner passes the same morph again; differences up
    // to 1.0e-6 count as equal.
    bool same = near (morphLevel, level) && near (morphPitch, pitch) && near (morphDamping, damping);
    for (std::size_t j = 0; same && j < n; ++j)
        same = near (frequency[j], morphFrequency[j]) && near (decay[j], morphDecay[j]) && near (gain[j], morphGain[j]);
    if (same)
        return;
    std::copy_n (frequency.begin(), n, morphFrequency.begin());
    std::copy_n (decay.begin(), n, morphDecay.begin());
    std::copy_n (gain.begin(), n, morphGain.begin());
    morphLevel = level;
    morphPitch = pitch;
    morphDamping = damping;
    shapeResidual();
    if (body != nullptr)
        rebuildModes();
}

// Shifts the unit value by 0.5 to centre it on zero. An xorshift state of 0 would stay 0, so
// randomState must start from another value.
float ModalBody::random() noexcept
{
    randomState = dsp::generators::Xorshift32::advance (randomState);
    return static_cast<float> (dsp::generators::toUnitDouble (randomState) - 0.5);
}

void ModalBody::setKernelPath (dsp::modal::KernelPath path) noexcept
{
    for (auto& bank : banks)
        bank.setKernelPath (path);
    residualVoice.setKernelPath (path);
}
} // namespace nq::drums
