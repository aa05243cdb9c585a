// The octave pedals: the rectifier doubles the note, the divider adds one and two octaves down.
#include "PedalTestSupport.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
constexpr int vintageOctave = 0, brownOctave = 1;
constexpr int directKnob = 0, octaveKnob = 1, octave2Knob = 2;

/** The octave voices alone (direct at 0), every voice at full, fed a steady 0.1 V 220 Hz sine; the
    last second, whose 1 Hz bins hold every line of 55 Hz exactly. */
std::vector<float> octaveVoices (int model)
{
    PedalHost host (CircuitPedalModule::vintageOctaveSetup(), 48000.0, model);
    host.setKnob (directKnob, 0.0f);
    host.setKnob (octaveKnob, 10.0f);
    host.setKnob (octave2Knob, 10.0f);
    auto out = host.process (nq::ampsim::test::sine (2.0, 220.0, 0.1));
    out.erase (out.begin(), out.end() - 48000);
    return out;
}
} // namespace

TEST (OctavePedals, TheRectifierDoublesTheNote)
{
    const auto out = octaveVoices (vintageOctave);
    const double fundamental = nq::ampsim::test::amplitudeAt (out, 0, out.size(), 220.0), octave = nq::ampsim::test::amplitudeAt (out, 0, out.size(), 440.0);
    EXPECT_GT (octave, 2.0 * fundamental) << octave << " " << fundamental;
    EXPECT_GT (octave, 0.01);
}

TEST (OctavePedals, TheDividerAddsLinesOneAndTwoOctavesDownOverTheFloor)
{
    const auto out = octaveVoices (brownOctave);
    double floor = 1e-9;
    for (const double hz : { 40.0, 70.0, 95.0, 125.0, 150.0, 190.0 })
        floor = std::max (floor, nq::ampsim::test::amplitudeAt (out, 0, out.size(), hz));
    for (const double hz : { 110.0, 55.0 })
        EXPECT_GT (nq::ampsim::test::amplitudeAt (out, 0, out.size(), hz), 10.0 * floor) << hz << " floor " << floor;
}

TEST (OctavePedals, AtTheDefaultsASineStaysNearTheBypassedLevel)
{
    for (const int model : { vintageOctave, brownOctave })
    {
        PedalHost host (CircuitPedalModule::vintageOctaveSetup(), 48000.0, model);
        const auto in = nq::ampsim::test::sine (1.0, 440.0, 0.1);
        const auto out = host.process (in);
        const double ratio = nq::ampsim::test::rms (out, 24000, 48000) / nq::ampsim::test::rms (in, 24000, 48000);
        EXPECT_GT (ratio, 0.5) << model;
        EXPECT_LT (ratio, 2.0) << model;
    }
}

TEST (OctavePedals, HostileKnobsAndInputGiveFiniteOutputWithoutAllocating)
{
    for (const int model : { vintageOctave, brownOctave })
    {
        PedalHost host (CircuitPedalModule::vintageOctaveSetup(), 48000.0, model);
        auto& pedal = host.pedal();
        auto fresh = nq::ampsim::test::sine (256.0 / 48000.0, 110.0, 1.0);
        fresh[10] = std::numeric_limits<float>::quiet_NaN();
        fresh[20] = 1e30f;
        auto signal = fresh;
        float* channels[] = { signal.data() };
        const juce::dsp::AudioBlock<float> block (channels, 1, signal.size());
        const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f, 1e30f, 0.0f, 10.0f };
        std::array<std::atomic<float>*, 4> knobs {};
        for (int k = 0; k < 4; ++k)
            knobs[(std::size_t)k] = &host.tree().raw (pedal.getKnobParameterId (k));
        nq::test::AllocationCounter counter;
        for (int round = 0; round < 48; ++round)
        {
            for (int k = 0; k < 4; ++k)
                knobs[(std::size_t)k]->store (hostile[(std::size_t) (round + k) % std::size (hostile)]);
            pedal.process (block);
            for (const float y : signal)
                ASSERT_TRUE (std::isfinite (y)) << model << " " << round;
            std::copy (fresh.begin(), fresh.end(), signal.begin());
        }
        pedal.processBypassed (block);
        EXPECT_EQ (counter.count(), 0u) << model;
    }
}
