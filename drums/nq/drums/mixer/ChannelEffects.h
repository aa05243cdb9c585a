#pragma once

#include "nq/drums/engine/KitSettings.h"

#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/dynamics/NoiseGate.h"
#include "nq/dsp/filters/Biquad.h"

#include "nq/drums/mixer/SectionChain.h"

#include <array>
#include <atomic>
#include <vector>

namespace nq::drums
{
/** The effects strip of one mixer channel or the master: gate, six-section equaliser,
    compressor, transient shaper and tanh saturation, each switched on its own. Works in place
    on a mono signal or a linked stereo pair. Audio thread, except the gain-reduction reading. */
class ChannelEffects
{
public:
    using EqualizerCurve = std::array<dsp::filters::BiquadCoefficients<float>, 6>;

    /** Allocates the scratch buffer; resets every stage. */
    void prepare (double sampleRate, int blockSize);
    void reset() noexcept;
    /** Cheap when nothing changed; resets only the stages just switched on. */
    void configure (const EffectSettings& settings) noexcept;
    /** A null right pointer means mono. */
    void process (float* left, float* right, int numSamples) noexcept;
    /** process() in three steps for a chunk no longer than chunkLength(), so that many strips'
        equalisers can run side by side: the gate, the equaliser's jobs (none, one or two; see
        runChains), then compressor, transient shaper and saturation. */
    void processFront (float* left, float* right, int numSamples) noexcept;
    std::size_t equaliserJobs (float* left, float* right, ChainJob<6>* jobs) noexcept;
    void processBack (float* left, float* right, int numSamples) noexcept;
    /** processBack() in three steps, for running many strips' transient shapers side by side. */
    void processCompressor (float* left, float* right, int numSamples) noexcept;
    void processTransientStage (float* left, float* right, int numSamples) noexcept;
    void processSaturation (float* left, float* right, int numSamples) noexcept;
    /** The transient shaper runs, and with both amounts at zero: it only follows the levels. */
    bool isPlainTransient() const noexcept
    {
        return settings.trans && settings.transAttack == 0.0f && settings.transSustain == 0.0f;
    }
    /** Four plain transient shapers (see isPlainTransient) side by side, each exactly as alone;
        a null right pointer means mono. */
    static void processPlainTransientFour (const std::array<ChannelEffects*, 4>& strips,
                                           const std::array<float*, 4>& left, const std::array<float*, 4>& right,
                                           int numSamples) noexcept;
    int chunkLength() const noexcept { return static_cast<int> (scratch.size()); }
    /** The deepest gain reduction (dB, <= 0) since the last reading; clears it. Any thread. */
    float readGainReductionDb() noexcept { return gainReduction.exchange (0.0f); }
    bool isActive() const noexcept
    {
        return settings.gate || settings.eq || settings.comp || settings.trans || settings.sat;
    }

    static EqualizerCurve makeEqualizerCurve (const EffectSettings& settings, double sampleRate) noexcept;
    /** The response of the sections the audio path runs, dB. */
    static float equalizerMagnitudeDb (const EqualizerCurve& curve, const EffectSettings& settings, double frequency,
                                       double sampleRate) noexcept;

private:
    void processTransient (float* left, float* right, int numSamples) noexcept;
    void resetTransient() noexcept;
    void recoverTransient() noexcept;
    void clearFilters() noexcept;

    double sampleRate = 48000.0;
    EffectSettings settings;
    bool configured = false;
    std::array<dsp::dynamics::NoiseGate, 2> gates;
    std::array<SectionChain<6>, 2> equaliser;
    dsp::dynamics::Compressor compressor;
    std::vector<float> scratch;
    float fast = 0.0f, slowAttack = 0.0f, shortRelease = 0.0f, transientGain = 1.0f;
    float coefficient1ms = 0.0f, coefficient20ms = 0.0f, coefficient40ms = 0.0f, coefficient400ms = 0.0f,
          coefficient2ms = 0.0f;
    float satDrive = 1.0f, satOutput = 1.0f;
    std::atomic<float> gainReduction { 0.0f };
};
} // namespace nq::drums
