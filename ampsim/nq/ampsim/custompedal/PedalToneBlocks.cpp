// The pedal blocks that shape level and tone: buffers, drive stages, filters, dynamics, blend, level.
#include "nq/ampsim/custompedal/PedalBlocks.h"

namespace nq::ampsim::pedalblocks
{
namespace
{
dsp::nonlinear::DiodeParameters diodeOf (int kind, bool opAmpNumbering) noexcept
{
    using D = dsp::nonlinear::DiodeParameters;
    // The op-amp's choice list starts with "None", so its diodes count from 1.
    const int k = opAmpNumbering ? kind - 1 : kind;
    // Germanium is choice 1 in the diode block but 2 in the op-amp's list, and both give k = 1.
    // Numbers outside 1 to 3 fall back to silicon, so the op-amp's 0 does too, but its clipping is
    // switched off.
    return k == 1 ? D::germanium() : k == 2 ? D::led() : k == 3 ? D::mosfet() : D::silicon();
}

void setCounts (dsp::nonlinear::DiodeClipper::Design& design, int arrangement) noexcept
{
    // Forward and reverse counts are 1 and 1 for arrangement 0, 2 and 2 for 2, and 1 and 2 for
    // anything else, the uneven case.
    design.forwardDiodes = arrangement == 0 ? 1 : arrangement == 2 ? 2 : 1;
    design.reverseDiodes = arrangement == 0 ? 1 : 2;
}
} // namespace

void OnePoleBlock::prepare (double rate, int)
{
    sampleRate = filter.sampleRate = rate;
    filter.setCutoff (values[0]);
    filter.s = 0.0f;
    // The cutoff was just derived from the stored values, so the first process has nothing left to
    // do.
    dirty = false;
}

void OnePoleBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    if (dirty)
    {
        filter.setCutoff (values[0]);
        dirty = false;
    }
    for (auto& x : out)
        x = filter.process (x);
}

void TransistorBlock::prepare (double rate, int)
{
    sampleRate = coupling.sampleRate = rate;
    coupling.setCutoff (values[3]);
    coupling.s = 0.0f;
    // Gain, type and limits are derived in process only, so it must run its update first.
    dirty = true;
}

void TransistorBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    if (dirty)
    {
        gain = gainOf (values[1]);
        germanium = choiceOf (values[0]) == 1;
        const auto b = (float)values[2];
        // A bias of 0.2 gives ceilings of 5.4 and 3.6, so the negative half flattens earlier. The
        // bias has to stay strictly between -1 and 1, because both limits are divisors below.
        positiveLimit = (1.0f + b) * 4.5f;
        negativeLimit = (1.0f - b) * 4.5f;
        coupling.setCutoff (values[3]);
        dirty = false;
    }
    // The slope of the negative half near zero. The positive half has slope 1, so the two halves
    // differ even at low level and with no bias.
    const float k = germanium ? 0.7f : 1.3f;
    for (auto& x : out)
    {
        const float u = coupling.process (x) * gain;
        // Both curves approach the limit without reaching it, but the germanium one bends sooner:
        // with limit and u both 4.5 it gives 2.25, the tanh about 3.43.
        if (u > 0.0f)
            x = germanium ? positiveLimit * u / (positiveLimit + u) : positiveLimit * std::tanh (u / positiveLimit);
        else
            x = -negativeLimit * std::tanh (k * -u / negativeLimit);
    }
}

void OpAmpBlock::prepare (double rate, int)
{
    sampleRate = rate;
    const int diodes = choiceOf (values[1]);
    dsp::nonlinear::OpAmpStage::Design design;
    design.gainDb = values[0];
    design.gainBandwidthHz = values[3];
    design.railVolts = values[4];
    // Choice 0 is "None": the diode fields are still filled in, but the stage is told not to clip.
    design.clip = diodes > 0;
    design.diodes.diode = diodeOf (diodes, true);
    setCounts (design.diodes, choiceOf (values[2]));
    design.diodes.seriesOhms = 10000.0;
    design.diodes.rangeVolts = 12.0;
    stage.prepare (rate, design);
    // The gain is already part of the design, so no update is pending.
    dirty = false;
}

void OpAmpBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    if (dirty)
    {
        // Changes the gain on the running stage without building a new design.
        stage.setGainDb (values[0]);
        dirty = false;
    }
    for (auto& x : out)
        x = stage.processSample (x);
}

void DiodeBlock::prepare (double rate, int)
{
    sampleRate = rate;
    dsp::nonlinear::DiodeClipper::Design design;
    design.diode = diodeOf (choiceOf (values[0]), false);
    setCounts (design, choiceOf (values[1]));
    design.seriesOhms = values[3];
    design.rangeVolts = 12.0;
    // The clipper is built here, on the thread that may allocate, and process only scales its
    // input.
    clipper.build (design);
    // The drive is not part of the design, so process still has to work it out.
    dirty = true;
}

void DiodeBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    if (dirty)
    {
        drive = gainOf (values[2]);
        dirty = false;
    }
    for (auto& x : out)
        x = clipper.processSample (x * drive);
}

void FilterBlock::prepare (double rate, int)
{
    sampleRate = rate;
    filter.prepare (rate);
    dirty = true;
}

void FilterBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    using Mode = dsp::filters::StateVariableFilter::Mode;
    if (dirty)
    {
        const int mode = choiceOf (values[0]);
        // Anything but 1 and 2 means low-pass, so an unknown choice still gives a usable filter.
        filter.setMode (mode == 1 ? Mode::highPass : mode == 2 ? Mode::bandPass : Mode::lowPass);
        filter.setCutoff (values[1], (float)values[2]);
        dirty = false;
    }
    filter.process (out);
}

void EnvelopeFilterBlock::prepare (double rate, int)
{
    sampleRate = rate;
    filter.prepare (rate);
    filter.setMode (dsp::filters::StateVariableFilter::Mode::bandPass);
    // A quick attack lets the filter open with the pick, and the much longer release closes it
    // gradually as the note fades.
    follower.setAttackMs (4.0);
    follower.setReleaseMs (120.0);
    follower.prepare (rate);
}

void EnvelopeFilterBlock::reset() noexcept
{
    filter.reset();
    follower.reset();
}

void EnvelopeFilterBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    const double low = values[1];
    // At least 10 Hz above low, so a louder signal always moves the cutoff up, even if the two
    // values are set the wrong way round. low itself must be above zero, as it divides below.
    const double high = std::max (low + 10.0, values[2]);
    const float sensitivity = (float)values[0] * 8.0f;
    const auto resonance = (float)values[3];
    for (size_t i = 0; i < out.size(); ++i)
    {
        // Runs on every sample, although the cutoff is renewed only on every 16th, so the level
        // does not miss short peaks.
        const float e = follower.processSample (std::abs (out[i]));
        if (i % 16 == 0)
        {
            const float p = std::min (e * sensitivity, 1.0f);
            // Moves by ratio, so equal steps in level are equal steps in pitch. From 200 to 3200
            // Hz, p = 0.5 gives 200 * 16^0.5 = 800 Hz; the cap on p keeps loud input from going
            // past high.
            filter.setCutoff (low * std::pow (high / low, (double)p), resonance);
        }
        out[i] = 1.5f * filter.processSample (out[i]);
    }
}

void CompressorBlock::prepare (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    compressor.prepare (rate);
    scratch.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);
    dirty = true;
}

void CompressorBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    if (dirty)
    {
        struct Cell
        {
            float ratio, kneeDb;
            double attackMs, releaseMs;
        };
        static constexpr Cell cells[] = { { 4, 12, 10, 400 }, { 8, 4, 0.5, 80 }, { 3, 4, 3, 150 }, { 4, 4, 3, 150 } };
        const int type = choiceOf (values[0]);
        // Types 0 to 2 pick their row, anything else the last.
        const auto& cell = cells[type >= 0 && type <= 2 ? type : 3];
        // Turning the value up lowers the threshold, from -10 dB at 0 to -50 dB at 1.
        const float threshold = -10.0f - 40.0f * (float)values[1];
        compressor.setThresholdDb (threshold);
        compressor.setRatio (cell.ratio);
        compressor.setKneeDb (cell.kneeDb);
        compressor.setAttackMs (cell.attackMs);
        compressor.setReleaseMs (cell.releaseMs);
        // Gives back half of the reduction a 0 dB signal would get, leaving the knee aside. Ratio
        // 4 with a threshold of -30 dB: 0.75 * 30 * 0.5 = 11.25 dB.
        compressor.setMakeupGainDb ((1.0f - 1.0f / cell.ratio) * -threshold * 0.5f);
        dirty = false;
    }
    // Samples past the prepared block size have no room in scratch and stay as they are.
    const auto n = std::min (out.size(), scratch.size());
    std::copy_n (out.begin(), n, scratch.begin());
    // Linked detection on two copies of one signal: the copy is only there to fill the second side.
    compressor.process (out.first (n), std::span<float> (scratch.data(), n));
}

void GateBlock::prepare (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    gate.setHysteresisDb (6.0f);
    gate.setHoldMs (50.0);
    gate.prepare (rate);
    scratch.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);
    dirty = true;
}

void GateBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    if (dirty)
    {
        gate.setThresholdDb ((float)values[0]);
        dirty = false;
    }
    const auto n = std::min (out.size(), scratch.size());
    // Copied before the gate runs, so that it has the ungated signal to read while out is being
    // changed.
    std::copy_n (out.begin(), n, scratch.begin());
    gate.process (out.first (n), std::span<const float> (scratch.data(), n));
}

void BlendBlock::process (std::span<float> out, std::span<const float> in) noexcept
{
    // 0 gives the clean input and 1 the processed signal. With in = 0.2, out = 0.8 and m = 0.25
    // the result is 0.35.
    const auto m = (float)values[0];
    for (size_t i = 0; i < out.size() && i < in.size(); ++i)
        out[i] = in[i] + (out[i] - in[i]) * m;
}

void OutputBlock::process (std::span<float> out, std::span<const float>) noexcept
{
    // Worked out once per call, so a new level takes effect at a buffer's start, without a ramp.
    // At -100 dB or below the pedal is silent.
    const float gain = gainOf (values[0]);
    for (auto& x : out)
        x *= gain;
}
} // namespace nq::ampsim::pedalblocks
