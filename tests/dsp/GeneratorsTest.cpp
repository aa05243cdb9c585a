/*
 * Tests the oscillators, the test signal generator and the envelope at sample rates chosen so that
 * the expected values can be worked out by hand. Tones are set to whole or quarter cycles, and at
 * 1000 Hz one envelope sample lasts one millisecond. The block tests run two equal objects side by
 * side, one through process and one sample by sample, and ask for identical bits. Neither object
 * is reset between blocks, so phase, level and stage have to carry over exactly.
 */
#include "nq/dsp/envelopes/Adsr.h"
#include "nq/dsp/generators/Oscillator.h"
#include "nq/dsp/generators/SignalGenerator.h"
#include "nq/dsp/generators/SineOscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace nq::dsp::generators;
using nq::dsp::envelopes::Adsr;

TEST (SineOscillator, FollowsTheSineAndKeepsPhaseOnFrequencyChange)
{
    SineOscillator osc;
    // An oscillator that was never set up reports 440 Hz.
    EXPECT_EQ (osc.getFrequency(), 440.0);
    osc.prepare (48000.0);
    osc.setFrequency (1000.0);
    std::vector<float> out (96);
    // The first value belongs to phase 0: the oscillator gives its sample before it moves the
    // phase on.
    osc.process (out);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR (out[i], std::sin (2.0 * std::numbers::pi * 1000.0 * static_cast<double> (i) / 48000.0), 1.0e-6);
    // 96 samples of 1 kHz are two whole cycles: the phase is back at 0.
    osc.setFrequency (12000.0);
    // 12 kHz is a quarter of the rate, so each sample moves on by 90 degrees: sin 0 = 0, then sin
    // 90 = 1.
    EXPECT_NEAR (osc.nextSample(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (osc.nextSample(), 1.0f, 1.0e-6f);
    osc.reset();
    // After a reset the phase is exactly 0, so no tolerance is needed.
    EXPECT_EQ (osc.nextSample(), 0.0f);
}

TEST (Oscillator, SawWrapIsSmoothedByThePolyBlepResidue)
{
    Oscillator osc;
    osc.prepare (48000.0);
    osc.setWaveform (Waveform::Saw);
    osc.setFrequency (1000.0);
    std::vector<float> out (480);
    for (auto& v : out)
        v = osc.nextSample();
    float largestStep = 0.0f;
    // Between wraps the saw rises by only 2 * 1000 / 48000 = 0.042 per sample, so the largest step
    // is found at one of the wraps in these ten cycles.
    for (std::size_t i = 1; i < out.size(); ++i)
        largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
    // A naive saw would jump by 2 at every wrap.
    EXPECT_LT (largestStep, 1.1f);
    // The residue acts only close to the wrap, so half a cycle away it is 0. At phase 0 it is -1,
    // half the height of the jump, which splits the step of 2 into two of about 1.
    EXPECT_FLOAT_EQ (osc.polyBlep (0.5), 0.0f);
    EXPECT_FLOAT_EQ (osc.polyBlep (0.0), -1.0f);
}

TEST (Oscillator, TriangleSettlesSymmetricAndUnknownWaveformIsSilent)
{
    Oscillator osc;
    osc.prepare (48000.0);
    osc.setWaveform (Waveform::Triangle);
    osc.setFrequency (100.0);
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        const float v = osc.nextSample();
        // The first half second is left out while the wave settles around zero; about 50 cycles
        // remain to measure.
        if (i > 24000)
        {
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
    }
    // The tolerance is a tenth of the peak itself. The next check makes sure that the peak is not
    // close to zero, where this one would say little.
    EXPECT_NEAR (hi, -lo, 0.1f * hi);
    EXPECT_GT (hi, 0.5f);
    osc.setWaveform (static_cast<Waveform> (9));
    // An unknown waveform gives exact silence, not the last triangle value held.
    EXPECT_EQ (osc.nextSample(), 0.0f);
}

TEST (Oscillator, FrequencyBeforePrepareUsesTheDefaultRate)
{
    Oscillator osc;
    osc.setWaveform (Waveform::Sine);
    // A quarter of 44100 Hz reaches the peak on the second sample. With 48000 as the default rate
    // it would read about 0.992 and miss the tolerance.
    osc.setFrequency (44100.0 / 4.0);
    EXPECT_NEAR (osc.nextSample(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (osc.nextSample(), 1.0f, 1.0e-6f);
}

TEST (SignalGenerator, SettersLimitTheirValues)
{
    SignalGenerator gen;
    // Has to come before the setters, since the highest frequency is 0.49 of the rate: 0.49 *
    // 48000 = 23520 Hz.
    gen.prepare (48000.0);
    struct Case
    {
        float in;
        // The value after limiting: 0.5 Hz is raised to 1 Hz.
        double stored;
    };
    for (const auto c : { Case { 0.5f, 1.0 }, Case { 30000.0f, 23520.0 }, Case { 440.0f, 440.0 } })
    {
        gen.setFrequencyHz (c.in);
        EXPECT_DOUBLE_EQ (gen.getFrequencyHz(), c.stored) << c.in;
    }
    gen.setSweepSeconds (0.1f);
    // A sweep cannot be shorter than half a second.
    EXPECT_DOUBLE_EQ (gen.getSweepSeconds(), 0.5);
}

TEST (SignalGenerator, NoiseLevelIsItsRms)
{
    for (const auto type : { SignalGenerator::Type::White, SignalGenerator::Type::Pink })
    {
        SignalGenerator gen;
        gen.prepare (48000.0);
        gen.setType (type);
        gen.setLevelDb (-20.0f);
        // Ten seconds of noise, so that the measured rms settles near its true value.
        std::vector<float> left (480000), right (480000);
        gen.process (left, right);
        // Both channels carry the same noise, not two independent ones.
        EXPECT_EQ (left, right);
        double sum = 0.0;
        // Summed in double, because a float total would lose small squares over 480000 samples.
        for (const float v : left)
            sum += static_cast<double> (v) * v;
        const double rmsDb = 10.0 * std::log10 (sum / static_cast<double> (left.size()));
        // Pink noise has more of its energy in slow movements, which average out less in the same
        // time, so it gets the wider tolerance.
        EXPECT_NEAR (rmsDb, -20.0, type == SignalGenerator::Type::White ? 0.1 : 1.5) << static_cast<int> (type);
    }
}

TEST (SignalGenerator, SweepRunsLogarithmicallyFromTwentyHertz)
{
    SignalGenerator gen;
    gen.prepare (48000.0);
    gen.setType (SignalGenerator::Type::Sweep);
    gen.setSweepSeconds (1.0f);
    gen.setLevelDb (0.0f);
    std::vector<float> left (48000), right (48000);
    gen.process (left, right);
    // Instantaneous frequency from zero crossings around a point in time.
    const auto frequencyAt = [&] (std::size_t centre)
    {
        int crossings = 0;
        // The window of 4800 samples lasts 0.1 s and a sine crosses zero twice per cycle. Around
        // sample 4800 that is about eight crossings for 40 Hz; one crossing more or less moves the
        // result by 5 Hz.
        for (std::size_t i = centre - 2400; i < centre + 2400; ++i)
            if ((left[i] < 0.0f) != (left[i + 1] < 0.0f))
                ++crossings;
        return crossings / 2.0 / 0.1;
    };
    // The sweep covers a factor of 1000 in one second, so halfway it is at 20 * sqrt 1000 = 632
    // Hz, and after a tenth at about 40 Hz.
    EXPECT_NEAR (frequencyAt (24000), 632.0, 40.0);
    EXPECT_NEAR (frequencyAt (4800), 20.0 * std::pow (1000.0, 0.1), 10.0);
    std::vector<float> next (10), nextRight (10);
    gen.process (next, nextRight); // restarted at 20 Hz, phase running on
    // At 20 Hz a full-scale sine moves by at most 0.0026 per sample, far less than it would near
    // 20 kHz.
    EXPECT_LT (std::abs (next[9] - next[8]), 0.01f);
}

TEST (Adsr, SegmentsAreLinearWithTheirTimes)
{
    Adsr env;
    env.prepare (1000.0);
    env.setAttackMs (0.0);
    env.setDecayMs (10.0);
    env.setSustainLevel (0.5f);
    env.setReleaseMs (100.0);
    env.noteOff(); // idle: nothing happens
    EXPECT_FALSE (env.isActive());
    env.noteOn();
    EXPECT_EQ (env.nextValue(), 1.0f); // attack 0 reaches 1 in one sample
    EXPECT_EQ (env.getStage(), Adsr::Decay);
    for (int i = 0; i < 10; ++i)
        env.nextValue();
    EXPECT_EQ (env.getStage(), Adsr::Sustain);
    EXPECT_FLOAT_EQ (env.nextValue(), 0.5f);
    env.noteOff();
    // The release time is that of a fall from 1 to 0, so starting at 0.5 takes half of the 100
    // samples.
    int samples = 0;
    while (env.isActive())
    {
        env.nextValue();
        ++samples;
    }
    EXPECT_NEAR (samples, 50, 1); // from 0.5 at 1/100 per sample (float steps)
    env.setSustainLevel (2.0f);
    env.noteOn();
    // Changing the attack after the note has started still takes effect: the first step is 1/10
    // instead of a jump to 1.
    env.setAttackMs (10.0);
    EXPECT_NEAR (env.nextValue(), 0.1f, 1.0e-6f);
}

TEST (Adsr, NoteOnDuringReleaseRestartsFromTheCurrentValue)
{
    Adsr env;
    env.prepare (1000.0);
    env.setAttackMs (10.0);
    // A sustain level of 1 leaves the decay nothing to fall, so the release starts from 1.
    env.setSustainLevel (1.0f);
    env.setReleaseMs (10.0);
    env.noteOn();
    for (int i = 0; i < 20; ++i)
        env.nextValue();
    env.noteOff();
    for (int i = 0; i < 5; ++i)
        env.nextValue();
    // Falling by 0.1 per sample, the five values before this one reach 0.5 and this is the sixth.
    EXPECT_NEAR (env.nextValue(), 0.4f, 1.0e-5f);
    env.noteOn();
    // The attack goes on from 0.4 by one step of 0.1. A restart from zero would give 0.1 here.
    EXPECT_NEAR (env.nextValue(), 0.5f, 1.0e-5f);
    EXPECT_EQ (env.getStage(), Adsr::Attack);
}

TEST (Oscillator, BlocksGiveExactlyTheSampleBySampleValues)
{
    // Every waveform (and an unknown one) in uneven blocks, with a frequency
    // change between blocks: the block path must not drift from nextSample.
    const std::size_t blocks[] = { 1, 31, 7, 64, 1, 200, 3 };
    for (const int w : { 0, 1, 2, 3, 7 })
    {
        Oscillator perSample, inBlocks;
        for (auto* o : { &perSample, &inBlocks })
        {
            o->prepare (48000.0);
            o->setWaveform (static_cast<Waveform> (w));
            o->setFrequency (1234.5);
        }
        double hz = 1234.5;
        for (const auto n : blocks)
        {
            std::vector<float> block (n);
            inBlocks.process (block);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ (block[i], perSample.nextSample()) << "waveform " << w << ", block " << n << ", sample " << i;
            // The frequency grows with each block and is about 8.2 kHz for the last one, still
            // below half the rate.
            hz *= 1.37;
            perSample.setFrequency (hz);
            inBlocks.setFrequency (hz);
        }
    }
}

TEST (Adsr, BlocksGiveExactlyTheSampleBySampleValues)
{
    // Blocks that straddle every stage change: attack into decay, decay into
    // sustain, a note-off into the release and the release into idle.
    struct Case
    {
        double attackMs, decayMs, releaseMs;
        float sustain;
    };
    // At 48 kHz the first case has an attack of 48 samples, which ends inside the second block,
    // and a decay of 96, which ends inside the fourth. The second case has no length in any stage.
    const Case cases[] = {
        { 1.0, 2.0, 3.0, 0.5f }, { 0.0, 0.0, 0.0, 0.0f }, { 0.7, 5.0, 0.4, 1.0f }, { 2.0, 1.0, 2.0, 0.0f }
    };
    for (const auto& c : cases)
    {
        Adsr perSample, inBlocks;
        for (auto* e : { &perSample, &inBlocks })
        {
            e->prepare (48000.0);
            e->setAttackMs (c.attackMs);
            e->setDecayMs (c.decayMs);
            e->setReleaseMs (c.releaseMs);
            e->setSustainLevel (c.sustain);
            e->noteOn();
        }
        for (const std::size_t n : { 13u, 50u, 1u, 120u, 77u, 300u, 9u, 64u })
        {
            // The block of 300 marks the note-off, after 261 samples. The longest release here is
            // 144 samples, so every case is idle by the end.
            if (n == 300u)
            {
                perSample.noteOff();
                inBlocks.noteOff();
            }
            // Filled with -1, a value the envelope does not take, so a sample that process left
            // unwritten would show.
            std::vector<float> block (n, -1.0f);
            inBlocks.process (block);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ (block[i], perSample.nextValue())
                    << c.attackMs << " ms attack, block " << n << ", sample " << i;
            ASSERT_EQ (inBlocks.getStage(), perSample.getStage());
        }
        EXPECT_EQ (inBlocks.getStage(), Adsr::Idle);
    }
}
