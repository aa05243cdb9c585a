#pragma once

#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/filters/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace nq::piano
{
/** The piano's last step before the host: three-band tone control, optional compressor and volume. */
class OutputStage
{
public:
    struct Settings
    {
        float eqLow = 0.0f, eqMid = 0.0f, eqHigh = 0.0f; ///< dB
        bool compOn = false;
        float compThreshold = -18.0f; ///< dB
        float compRatio = 3.0f;
        float compAttack = 15.0f; ///< ms
        float compRelease = 200.0f; ///< ms
        float compMakeup = 0.0f; ///< dB
        float volume = 0.0f; ///< dB
    };

    /** Message thread: prepares the compressor, marks every band for recomputation, clears all states. */
    void prepare (double sampleRate);
    void reset() noexcept;

    /** Processes the first n samples of channels 0 and 1 in place; a mono buffer is left alone. A block
        that came out non-finite is silenced and every state starts again from rest. */
    void process (juce::AudioBuffer<float>& buffer, int n, const Settings& settings) noexcept;

    /** Gain reduction of the last compressed block (0 while off); any thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load (std::memory_order_relaxed); }

private:
    void updateBands (const Settings& settings) noexcept;

    double sampleRate = 48000.0;
    std::array<nq::dsp::filters::Biquad<float>, 3> left, right;
    std::array<float, 3> lastGain { 999.0f, 999.0f, 999.0f };
    std::array<bool, 3> active {};
    nq::dsp::dynamics::Compressor compressor;
    bool compressorWasOn = false;
    float volumeFactor = 1.0f;
    float volumeCoefficient = 1.0f;
    std::atomic<float> gainReductionDb { 0.0f };
};
} // namespace nq::piano
