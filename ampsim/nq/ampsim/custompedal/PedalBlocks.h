/*
 * Holds the helpers and the state of the blocks a pedal is built from. ValueBlock keeps up to
 * eight numbers by position and raises a flag on each write; blocks with costly settings derive
 * them in process when they see the flag, while others read the numbers afresh on each call.
 * Values are expected to be stored before prepare, because several blocks build filters or
 * clippers from them there. The owner then calls process with one buffer that the blocks overwrite
 * in turn.
 */
#pragma once

// The pedal engine's processing blocks, one per Effect Builder node type. Only the engine makes them;
// its tests reach them through PedalEngine::makeBlock. Every process, setValue and reset is
// allocation-free: lines and scratch buffers are sized in prepare.
#include "nq/ampsim/custompedal/PedalEngine.h"

#include "nq/dsp/nonlinear/DiodeClipper.h"
#include "nq/dsp/nonlinear/OpAmpStage.h"
#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/dynamics/NoiseGate.h"
#include "nq/dsp/filters/StateVariableFilter.h"
#include "nq/dsp/reverb/FdnReverb.h"

#include <array>
#include <cmath>

namespace nq::ampsim::pedalblocks
{
/** A choice value as an index, halves away from zero; anything not finite counts 0. */
inline int choiceOf (double value) noexcept
{
    // Clamping comes before the cast because converting a double outside the range of int is
    // undefined. 1.4 gives 1 and 2.5 gives 3; a choice no block knows falls to that block's
    // default branch.
    return std::isfinite (value) ? (int)std::round (std::clamp (value, -1000.0, 1000.0)) : 0;
}

/** The gain of a level in dB, single precision; silence at -100 dB and below. */
inline float gainOf (double db) noexcept
{
    const auto d = (float)db;
    // Written as "greater than" so that NaN also ends up as silence. 20 dB gives 10, and -6 dB
    // gives about 0.5.
    return d > -100.0f ? std::pow (10.0f, 0.05f * d) : 0.0f;
}

/** A phase in [0, 1) advanced per sample. */
struct Lfo
{
    float phase = 0.0f;
    float increment = 0.0f;

    // The increment is in cycles per sample: 2 Hz at 48000 is 1/24000. The phase stays where it
    // is, so a new rate causes no jump in the wave.
    void setRate (double hz, double sampleRate) noexcept { increment = (float)(hz / sampleRate); }
    float sine() const noexcept { return std::sin (phase * 6.2831855f); }
    void advance() noexcept
    {
        const float next = phase + increment;
        // Taking off the floor, not just 1, keeps the phase in range even when a step spans more
        // than one cycle: 2.25 becomes 0.25.
        phase = next - std::floor (next);
    }
};

/** The one-pole low- or high-pass of the input, tone, transistor and delay blocks. */
struct OnePole
{
    // Must be set before setCutoff, which scales by it.
    double sampleRate = 48000.0;
    bool highPass = false;
    float g = 0.0f;
    float s = 0.0f;

    void setCutoff (double hz) noexcept
    {
        // The tangent grows without bound towards half the sample rate, so the cutoff is held
        // between 1 Hz and 0.49 of the rate, which is 23520 Hz at 48000.
        const double t =
            std::tan (juce::MathConstants<double>::pi * std::min (0.49 * sampleRate, std::max (hz, 1.0)) / sampleRate);
        // The implicit equation of a trapezoidal integrator solved ahead, so process needs no
        // division. 1000 Hz at 48000 gives t of about 0.0655 and g of about 0.0615.
        g = (float)(t / (1.0 + t));
    }
    float process (float x) noexcept
    {
        const float v = (x - s) * g;
        const float lp = v + s;
        // The state moves by 2v and the low-pass output is the midpoint of that move. With g =
        // 0.0615, s = 0 and x = 1, the low-pass gives 0.0615, the state becomes 0.123 and the
        // high-pass gives the rest, 0.9385.
        s = lp + v;
        return highPass ? x - lp : lp;
    }
};

/** The value store every block shares. */
class ValueBlock : public PedalEngine::Block
{
public:
    // Only stores and flags, so a knob move costs little and the derived settings are worked out
    // once per process call, however many values changed. The range check also absorbs the -1 that
    // stands for an unknown parameter.
    void setValue (int position, double value) noexcept final
    {
        if (position < 0 || position >= (int)values.size())
            return;
        values[(size_t)position] = value;
        dirty = true;
    }

    // Indexed by the parameter's place in the catalogue, so each block's values[n] depends on that
    // order. Zero until set.
    std::array<double, 8> values {};
    // Starts true so that a block which derives its settings in process does so on the first call.
    bool dirty = true;
    double sampleRate = 48000.0;
};

/** Input buffer (high-pass) and tone control (low-pass). */
class OnePoleBlock : public ValueBlock
{
public:
    explicit OnePoleBlock (bool highPass) { filter.highPass = highPass; }
    void prepare (double rate, int) override;
    void reset() noexcept override { filter.s = 0.0f; }
    void process (std::span<float> out, std::span<const float>) noexcept override;

    OnePole filter;
};

// High-pass, then gain, then a curve with separate ceilings for the two signal halves, which is
// what makes the clipping uneven.
class TransistorBlock : public ValueBlock
{
public:
    TransistorBlock() { coupling.highPass = true; }
    void prepare (double rate, int) override;
    void reset() noexcept override { coupling.s = 0.0f; }
    void process (std::span<float> out, std::span<const float>) noexcept override;

    OnePole coupling;
    float gain = 1.0f;
    bool germanium = false;
    float positiveLimit = 4.5f, negativeLimit = 4.5f;
};

// The clipping design is fixed in prepare; process takes up a changed gain only.
class OpAmpBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override;
    void reset() noexcept override { stage.reset(); }
    void process (std::span<float> out, std::span<const float>) noexcept override;

    dsp::nonlinear::OpAmpStage stage;
};

class DiodeBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override;
    void reset() noexcept override {}
    void process (std::span<float> out, std::span<const float>) noexcept override;

    dsp::nonlinear::DiodeClipper clipper;
    float drive = 1.0f;
};

class FilterBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override;
    void reset() noexcept override { filter.reset(); }
    void process (std::span<float> out, std::span<const float>) noexcept override;

    dsp::filters::StateVariableFilter filter;
};

// The follower tracks the block's own input and its level steers the cutoff of the band-pass.
class EnvelopeFilterBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override;
    void reset() noexcept override;
    void process (std::span<float> out, std::span<const float>) noexcept override;

    dsp::filters::StateVariableFilter filter;
    dsp::dynamics::EnvelopeFollower follower;
};

class CompressorBlock : public ValueBlock
{
public:
    void prepare (double rate, int maximumBlockSize) override;
    void reset() noexcept override { compressor.reset(); }
    void process (std::span<float> out, std::span<const float>) noexcept override;
    std::size_t bytesHeldAt (double, int maximumBlockSize) const noexcept override
    {
        // Has to match what prepare assigns to scratch; a negative block size counts as zero in
        // both places.
        return sizeof (float) * (std::size_t)std::max (0, maximumBlockSize);
    }

    dsp::dynamics::Compressor compressor;
    // Stands in as the second channel, since the compressor is handed two signals.
    std::vector<float> scratch;
};

class GateBlock : public ValueBlock
{
public:
    void prepare (double rate, int maximumBlockSize) override;
    void reset() noexcept override { gate.reset(); }
    void process (std::span<float> out, std::span<const float>) noexcept override;
    std::size_t bytesHeldAt (double, int maximumBlockSize) const noexcept override
    {
        return sizeof (float) * (std::size_t)std::max (0, maximumBlockSize);
    }

    dsp::dynamics::NoiseGate gate;
    // Holds the signal as it was before gating, for the gate to read while it overwrites the
    // output.
    std::vector<float> scratch;
};

class ModulatedDelayBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override;
    void reset() noexcept override;
    void process (std::span<float> out, std::span<const float>) noexcept override;
    std::size_t bytesHeldAt (double rate, int) const noexcept override
    {
        return sizeof (float) * dsp::delay::FractionalDelayLine::samplesHeldFor (longestDelay (rate));
    }
    // 50 ms plus four samples, 2404 at 48000. prepare and bytesHeldAt both use it, so the
    // announced memory and the line's length cannot drift apart.
    static std::size_t longestDelay (double rate) noexcept { return (std::size_t)std::floor (0.05 * rate) + 4; }

    dsp::delay::FractionalDelayLine line;
    Lfo lfo;
};

class TremoloBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override;
    void reset() noexcept override { lfo.phase = 0.0f; }
    void process (std::span<float> out, std::span<const float>) noexcept override;

    Lfo lfo;
};

class PhaserBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override;
    void reset() noexcept override;
    void process (std::span<float> out, std::span<const float>) noexcept override;

    // One state per all-pass section, sized for the longest choice of eight.
    std::array<float, 8> states {};
    Lfo lfo;
    // The last section's previous output, fed back into the first.
    float lastOutput = 0.0f;
    float allpass = 0.0f; // the current section coefficient
};

class DelayBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override;
    void reset() noexcept override;
    void process (std::span<float> out, std::span<const float>) noexcept override;
    std::size_t bytesHeldAt (double rate, int) const noexcept override
    {
        return sizeof (float) * dsp::delay::FractionalDelayLine::samplesHeldFor (longestDelay (rate));
    }
    // 1.6 s plus four samples, 76804 at 48000; like the shorter line above, shared by the
    // allocation and its count.
    static std::size_t longestDelay (double rate) noexcept { return (std::size_t)std::floor (1.6 * rate) + 4; }

    dsp::delay::FractionalDelayLine line;
    OnePole tone;
    Lfo lfo;
    // The delay in samples as it glides to its target. Zero means not started, and makes process
    // jump straight to the target.
    float smoothedDelay = 0.0f;
};

class ReverbBlock : public ValueBlock
{
public:
    void prepare (double rate, int maximumBlockSize) override;
    void reset() noexcept override { reverb.reset(); }
    void process (std::span<float> out, std::span<const float>) noexcept override;
    std::size_t bytesHeldAt (double rate, int maximumBlockSize) const noexcept override
    {
        // The factor 2 stands for the left and right buffers, which prepare gives one block each.
        return sizeof (float) *
               (dsp::reverb::FdnReverb::samplesHeldAt (rate) + 2 * (std::size_t)std::max (0, maximumBlockSize));
    }

    dsp::reverb::FdnReverb reverb;
    std::vector<float> left, right;
};

// Mixes the pedal's clean input with what the blocks before this one made of it, so it needs the
// second span.
class BlendBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override { sampleRate = rate; }
    void reset() noexcept override {}
    void process (std::span<float> out, std::span<const float> in) noexcept override;
};

class OutputBlock : public ValueBlock
{
public:
    void prepare (double rate, int) override { sampleRate = rate; }
    void reset() noexcept override {}
    void process (std::span<float> out, std::span<const float>) noexcept override;
};
} // namespace nq::ampsim::pedalblocks
