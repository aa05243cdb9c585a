/*
 * Feeds NaN and infinity into the drum signal path and checks that finite, audible sound comes
 * back without any reset. The first test runs single stages: each gets sixteen blocks from
 * signalFor through an in-place callback, one of them poisoned, and is judged only after a short
 * grace period. The second loads the built plug-in in a VST3 host, sends non-finite values through
 * its parameters or its audio buffer and measures the output with play. Several cases share one
 * object, so damage left by one case can also fail the next.
 */
#include "SampleFixtures.h"

#include "nq/drums/mixer/ChannelEffects.h"
#include "nq/drums/mixer/Mixer.h"
#include "nq/drums/room/RoomStage.h"

#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/dynamics/NoiseGate.h"
#include "nq/dsp/modal/ModalBank.h"
#include "nq/test/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
using namespace nq::drums;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr int block = 64;
constexpr double rate = 48000.0;

/** A stage under test: processes one block of the signal in place. */
struct Stage
{
    const char* what;
    float poison; ///< the value one sample of the poisoned block carries
    // Gets block samples and leaves the stage's output in the same vector. The callbacks hold
    // their objects by reference, so those must outlive the table of stages.
    std::function<void (std::vector<float>&)> process;
};

// Switches all five effects on and moves their values off zero, so that the poison has to pass
// through each of them; gate and compressor keep their default settings.
EffectSettings everyEffect()
{
    EffectSettings e;
    e.gate = e.eq = e.comp = e.trans = e.sat = true;
    e.eqLowCut = 40.0f;
    e.eqHighCut = 16000.0f;
    for (auto& band : e.bands)
        band.gain = 3.0f;
    e.transAttack = 0.5f;
    e.transSustain = -0.3f;
    e.satDrive = 3.0f;
    return e;
}

/** A quiet sine (gates closed, followers low), one block carrying the poison, then a loud sine. */
std::vector<float> signalFor (int blockIndex, int poisoned, float poison)
{
    std::vector<float> x (block);
    // 1.0e-4 is -80 dB and 0.5 about -6 dB. The level jumps with the poisoned block itself: with
    // poisoned = 4, block 3 is quiet and block 4 already loud.
    const float level = blockIndex < poisoned ? 1.0e-4f : 0.5f;
    for (int k = 0; k < block; ++k)
        x[static_cast<std::size_t> (k)] = level * std::sin (0.07f * static_cast<float> (blockIndex * block + k));
    // The first modal bank case looks for the poison at this same index, so the two must change
    // together.
    if (blockIndex == poisoned)
        x[10] = poison;
    return x;
}

TEST (NonFiniteRecovery, EveryRecursiveStageRecoversFromANonFiniteSampleByItself)
{
    nq::dsp::modal::ModalBank bank;
    bank.prepare (rate, 8);
    bank.setModes (std::vector<nq::dsp::modal::Mode> {
        { 220.0, 5.0, 1.0e6, 1.0f, 0.5f }, { 470.0, 8.0, 1.0e6, 1.0f, 0.5f }, { 1300.0, 20.0, 1.0e6, 1.0f, 0.5f } });
    nq::dsp::dynamics::Compressor compressor;
    compressor.prepare (rate);
    // The loud sine peaks about 14 dB over this threshold and the quiet one stays 60 dB under it.
    compressor.setThresholdDb (-20.0f);
    compressor.setRatio (4.0f);
    nq::dsp::dynamics::NoiseGate gate;
    gate.prepare (rate);
    // Lies between the two sine levels, so the gate must open after the poison to pass the energy
    // check.
    gate.setThresholdDb (-40.0f);
    ChannelEffects strip;
    strip.prepare (rate, block);
    strip.configure (everyEffect());
    Mixer mixer;
    mixer.prepare (rate, block);
    mixer.setEffects (0, everyEffect());
    mixer.setEffects (16, everyEffect());
    RoomStage room;
    // A fixed response with two taps. The tap at 3 returns sound within the block that feeds it.
    // The tap at 700 tests late echoes: the poison at sample 4 * 64 + 10 = 266 would return at
    // 966, in block 15, the last one judged.
    room.setSynthesis (
        [] (const RoomRequest&, const std::atomic<bool>&)
        {
            StereoImpulse response;
            response.left.assign (4000, 0.0f);
            response.left[3] = 0.5f;
            response.left[700] = 0.25f;
            response.right = response.left;
            return RoomImpulses { response, response };
        });
    room.prepare (rate, block);
    room.updateResponses (RoomShape(), MicSetup());
    std::array<std::vector<float>, 4> roomOut;
    // Both feeds and both sides of the response are alike, so the two left outputs, 0 and 2, stand
    // for the right ones. x is overwritten only after process has read it.
    const auto runRoom = [&room, &roomOut] (std::vector<float>& x)
    {
        for (auto& o : roomOut)
            o.assign (block, 0.0f);
        room.process (x.data(), x.data(), roomOut[0].data(), roomOut[1].data(), roomOut[2].data(), roomOut[3].data(),
                      block, {});
        for (int k = 0; k < block; ++k)
            x[static_cast<std::size_t> (k)] =
                roomOut[0][static_cast<std::size_t> (k)] + roomOut[2][static_cast<std::size_t> (k)];
    };
    // The response is built on another thread and taken up while blocks run, so silence is
    // processed until it plays. The bound turns a build that never arrives into a failed assertion
    // instead of a hang.
    for (int wait = 0; wait < 1000000 && room.currentResponseSize() == 0; ++wait)
    {
        std::vector<float> silence (block, 0.0f);
        runRoom (silence);
        std::this_thread::yield();
    }
    ASSERT_GT (room.currentResponseSize(), 0);

    const Stage stages[] {
        { "a modal bank plucked with NaN", nan,
          [&bank] (std::vector<float>& x)
          {
              // Every block plucks; the poisoned one with its poison.
              const std::vector<float> amplitudes (3, std::isfinite (x[10]) ? 0.1f : x[10]), phases (3, 0.3f);
              bank.pluck (amplitudes, phases);
              // The sine only carried the pluck's value here; once it is cleared, the energy check
              // hears the bank alone.
              std::fill (x.begin(), x.end(), 0.0f);
              bank.renderBlock (x, {});
          } },
        { "a modal bank driven by an infinite force", infinity,
          [&bank] (std::vector<float>& x)
          {
              for (auto& v : x)
                  v = bank.processSample (v);
          } },
        { "a compressor keyed by infinity", infinity,
          [&compressor] (std::vector<float>& x)
          {
              std::vector<float> right = x;
              compressor.process (x, right);
          } },
        { "a compressor keyed by NaN", nan,
          [&compressor] (std::vector<float>& x)
          {
              std::vector<float> right = x;
              compressor.process (x, right);
          } },
        { "a gate keyed by NaN", nan,
          [&gate] (std::vector<float>& x)
          {
              // The gate works on x in place, so the key is a copy that keeps the NaN as it came
              // in.
              const std::vector<float> key = x;
              gate.process (x, key);
          } },
        { "a channel strip with every effect", nan,
          [&strip] (std::vector<float>& x) { strip.process (x.data(), nullptr, block); } },
        { "a channel strip fed infinity", infinity,
          [&strip] (std::vector<float>& x) { strip.process (x.data(), nullptr, block); } },
        { "the mixer", nan,
          [&mixer] (std::vector<float>& x)
          {
              Mixer::Inputs inputs;
              inputs.buffers[0] = x.data();
              std::vector<float> left (block), right (block);
              mixer.mix (inputs, left.data(), right.data(), block);
              x = left;
          } },
        { "the room", nan, runRoom },
    };

    for (const auto& stage : stages)
    {
        // Blocks 0 to 3 are quiet, 4 carries the poison, 5 is left for recovery and 6 to 15 are
        // judged.
        constexpr int poisoned = 4;
        int nonFinite = 0, silentBlocks = 0;
        for (int b = 0; b < 16; ++b)
        {
            auto x = signalFor (b, poisoned, stage.poison);
            stage.process (x);
            if (b <= poisoned + 1)
                continue;
            // From the second block after the poison on: finite, and still passing sound.
            double energy = 0.0;
            for (const float v : x)
            {
                nonFinite += std::isfinite (v) ? 0 : 1;
                // One NaN would turn the whole sum into NaN, so only finite samples count as
                // energy.
                energy += std::isfinite (v) ? static_cast<double> (v) * v : 0.0;
            }
            // A full block of the quiet sine stays below 6.4e-7, so a stage stuck near that level
            // counts as silent too.
            silentBlocks += energy > 1.0e-6 ? 0 : 1;
        }
        EXPECT_EQ (nonFinite, 0) << stage.what;
        EXPECT_EQ (silentBlocks, 0) << stage.what;
    }
}

/** The host's view of every parameter set to one value at once. */
void setEvery (juce::AudioPluginInstance& plugin, float value)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValue (value);
}

void setEveryToDefault (juce::AudioPluginInstance& plugin)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValue (parameter->getDefaultValue());
}

// The peak covers finite samples only; a wholly non-finite output leaves it at 0.
struct Heard
{
    int nonFinite = 0;
    float peak = 0.0f;
};

/** Blocks of a groove; the input buffer carries what the host left in it. */
Heard play (juce::AudioPluginInstance& plugin, int blocks, float leftInBuffer)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    Heard heard;
    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        // Strikes every 1024 samples: block 0 plays notes 36 and 49, block 4 plays 38 and 42,
        // block 8 plays 36 and 42.
        if (b % 4 == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (10, b % 8 == 0 ? 36 : 38, 0.9f), 5);
            midi.addEvent (juce::MidiMessage::noteOn (10, b % 16 == 0 ? 49 : 42, 0.7f), 9);
        }
        // processBlock leaves its output in the buffer, so the host's leftovers are written anew
        // for each block.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), leftInBuffer, 256);
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 256; ++k)
            {
                const float x = buffer.getSample (c, k);
                heard.nonFinite += std::isfinite (x) ? 0 : 1;
                heard.peak = std::isfinite (x) ? std::max (heard.peak, std::abs (x)) : heard.peak;
            }
    }
    return heard;
}

TEST (NonFiniteRecovery, NonFiniteParametersAndInputFromTheHostNeverReachTheOutput)
{
    nq::test::useTemporaryHome();
    nq::test::Vst3Host host;
    const auto description = host.describe (nq::test::vst3BundleInBuildTree ("Kettavo"));
    ASSERT_TRUE (description.has_value()) << description.error().message;
    // 256 is also the block length play uses; the two must stay equal.
    auto plugin = host.instantiate (*description, rate, 256);
    ASSERT_TRUE (plugin.has_value()) << plugin.error().message;
    auto& kettavo = **plugin;

    struct Case
    {
        const char* what;
        std::optional<float> parameters; ///< every parameter's value, or the defaults
        float input;
    };
    const Case cases[] {
        { "every parameter NaN", nan, 0.0f },
        { "every parameter +infinity", infinity, 0.0f },
        { "every parameter -infinity", -infinity, 0.0f },
        { "NaN in the buffer", std::nullopt, nan },
        { "infinity in the buffer", std::nullopt, infinity },
    };
    for (const auto& c : cases)
    {
        // Cases without a value run on the defaults that the previous case restored at its end.
        if (c.parameters)
            setEvery (kettavo, *c.parameters);
        const auto during = play (kettavo, 48, c.input);
        EXPECT_EQ (during.nonFinite, 0) << c.what;

        // Back to sane values the kit sounds again: nothing stayed stuck.
        setEveryToDefault (kettavo);
        // These 8 blocks, about 43 ms, are not judged; they give the kit time to settle on the
        // defaults.
        play (kettavo, 8, 0.0f);
        const auto after = play (kettavo, 48, 0.0f);
        EXPECT_EQ (after.nonFinite, 0) << c.what;
        EXPECT_GT (after.peak, 0.01f) << c.what;
        // The upper bound catches a state that is finite again but has blown up.
        EXPECT_LT (after.peak, 8.0f) << c.what;
    }
}
} // namespace
