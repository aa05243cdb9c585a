/*
 * Follows the key's magnitude with a fast detector, decides between open and closed, and
 * multiplies the audio by a smoothed version of that decision. Two thresholds and a hold time keep
 * the gate from chattering: between the thresholds it stays as it was. Detector, smoother, open
 * flag and hold count carry over from block to block.
 */
#include "nq/dsp/dynamics/NoiseGate.h"
#include "nq/dsp/core/Avx2Clones.h"
#include "nq/dsp/core/Preconditions.h"

#include "nq/dsp/core/Decibels.h"

#include <algorithm>
#include <cmath>

namespace nq::dsp::dynamics
{
void NoiseGate::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    detector.setAttackMs (0.5);
    detector.setReleaseMs (20.0);
    detector.prepare (sampleRate);
    smoother.setAttackMs (1.0);
    smoother.setReleaseMs (60.0);
    smoother.prepare (sampleRate);
    // The hold is counted in samples, so the stored time has to be converted again once the new
    // rate is in place.
    setHoldMs (holdMs);
    reset();
}

void NoiseGate::reset() noexcept
{
    detector.reset();
    smoother.reset();
    holdCounter = 0;
    open = false;
}

void NoiseGate::setThresholdDb (float dB) noexcept
{
    thresholdDb = dB;
    updateThresholds();
}

void NoiseGate::setHysteresisDb (float dB) noexcept
{
    hysteresisDb = std::max (dB, 0.0f);
    updateThresholds();
}

void NoiseGate::updateThresholds() noexcept
{
    openThreshold = decibelsToGain (thresholdDb);
    // Hysteresis is at least 0, so this does not exceed the open threshold. -40 dB with 6 dB of
    // hysteresis opens above 0.01 and closes below about 0.005.
    closeThreshold = decibelsToGain (thresholdDb - hysteresisDb);
}

void NoiseGate::setHoldMs (double ms) noexcept
{
    holdMs = ms;
    // The fraction is dropped: 1 ms at 44100 Hz gives 44 samples. A count already running keeps
    // its old length until the key next exceeds the open threshold.
    holdLength = static_cast<std::size_t> (std::max (0.0, ms * 0.001 * sampleRate));
}

NQ_AVX2_CLONES void NoiseGate::process (std::span<float> audio, std::span<const float> key) noexcept
{
    NQ_DSP_EXPECTS (key.size() >= audio.size());
    // Local copies: the audio may be the key, and its stores could otherwise alias the state,
    // which would then go through memory on every sample.
    auto keyFollower = detector;
    auto gain = smoother;
    bool isOpen = open;
    std::size_t hold = holdCounter;
    for (std::size_t j = 0; j < audio.size(); ++j)
    {
        const float k = keyFollower.processSample (std::abs (key[j]));
        float target;
        if (k > openThreshold)
        {
            isOpen = true;
            hold = holdLength;
            target = 1.0f;
        }
        else if (k < closeThreshold)
        {
            if (hold != 0)
            {
                // Only samples below the close threshold use up the hold. After a reload to 44,
                // the gate stays open for 44 of them and closes on the 45th.
                --hold;
                target = isOpen ? 1.0f : 0.0f;
            }
            else
            {
                isOpen = false;
                target = 0.0f;
            }
        }
        else
            target = isOpen ? 1.0f : 0.0f;
        // The smoother turns the 0 or 1 into a ramp, quick to open (1 ms) and slow to close (60
        // ms), which avoids clicks.
        audio[j] *= gain.processSample (target);
    }
    detector = keyFollower;
    smoother = gain;
    open = isOpen;
    holdCounter = hold;
    // A NaN key would freeze the detector, and the gate with it, for good.
    detector.recoverIfNotFinite();
    smoother.recoverIfNotFinite();
}
} // namespace nq::dsp::dynamics
