// The tremolos: the photocell shunt swings the level by the depth knob, and the harmonic tremolo's
// two bands move in opposite phase.
#include "ModulationTestSupport.h"

#include <gtest/gtest.h>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
constexpr int tremoloDepthKnob = 1;
const char* const tremoloModels[] = { "tremolo", "harmonic-tremolo" };

class TremoloModels : public ::testing::TestWithParam<const char*>
{
};
} // namespace

// One bound from each side: with the depth at 0 the level may move by less than 1 dB, and at 10 it
// must move by more than 10 or 20 dB, so neither a dead knob nor a swing that never stops can
// pass.
TEST_P (TremoloModels, TheDepthSetsTheSwing)
{
    const auto setup = CircuitPedalModule::tremoloSetup();
    const bool harmonic = std::string (GetParam()) == "harmonic-tremolo";
    const double hz = harmonic ? 100.0 : 440.0; // inside the low band for the harmonic one
    for (const float depth : { 0.0f, 10.0f })
    {
        PedalHost host (setup, 48000.0, modelOf (setup, GetParam()));
        host.setKnob (tremoloDepthKnob, depth);
        host.settle();
        const auto out = host.process (sine (2.0, hz, 0.1));
        const double swing = swingDb (envelopeAt (out, 48000, 960, hz));
        // As amplitude ratios, 20 dB is ten to one and 10 dB about 3.2 to one, so the harmonic
        // model has the looser bound.
        if (depth == 0.0f)
            EXPECT_LT (swing, 1.0);
        else
            EXPECT_GT (swing, harmonic ? 10.0 : 20.0);
    }
}

TEST_P (TremoloModels, AtTheDefaultsASineStaysNearTheBypassedLevel)
{
    const auto setup = CircuitPedalModule::tremoloSetup();
    PedalHost host (setup, 48000.0, modelOf (setup, GetParam()));
    const auto in = sine (2.0, 440.0, 0.1);
    const auto out = host.process (in);
    // Two seconds at 48 kHz are 96000 samples; the levels are taken over the second half, past the
    // start. The bounds of 0.5 and 2 allow about 6 dB either way.
    const double ratio = rms (out, 48000, 96000) / rms (in, 48000, 96000);
    EXPECT_GT (ratio, 0.5);
    EXPECT_LT (ratio, 2.0);
}

INSTANTIATE_TEST_SUITE_P (Records, TremoloModels, ::testing::ValuesIn (tremoloModels),
                          [] (const auto& row)
                          {
                              // The hyphen of "harmonic-tremolo" is not allowed in a gtest name.
                              std::string name = row.param;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

TEST (TremoloModels, TheHarmonicTremolosBandsMoveInOppositePhase)
{
    const auto setup = CircuitPedalModule::tremoloSetup();
    PedalHost host (setup, 48000.0, modelOf (setup, "harmonic-tremolo"));
    host.setKnob (tremoloDepthKnob, 10.0f);
    host.settle();
    // One tone for each band, played together so that both bands are heard over the same cycles.
    // The two peaks of 0.05 add up to at most 0.1, the level of the single tones above.
    auto in = sine (2.0, 100.0, 0.05);
    const auto treble = sine (2.0, 3000.0, 0.05);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] += treble[i];
    const auto out = host.process (in);
    // Both envelopes come from the same output and the same stretch, so their points pair up in
    // time for the correlation.
    const auto low = envelopeAt (out, 48000, 960, 100.0), high = envelopeAt (out, 48000, 960, 3000.0);
    EXPECT_GT (swingDb (low), 3.0);
    EXPECT_GT (swingDb (high), 3.0);
    // The sign tells the phase: bands moving together would come near +1, opposite ones near -1.
    // The swings checked above give it meaning, as two nearly flat envelopes would correlate by
    // chance.
    EXPECT_LT (correlation (low, high), -0.5);
}
