// The octave pedals: the rectifier doubles the note, the divider adds one and two octaves down.
#include "PedalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    const double fundamental = nq::ampsim::test::amplitudeAt (out, 0, out.size(), 220.0),
                 octave = nq::ampsim::test::amplitudeAt (out, 0, out.size(), 440.0);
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
