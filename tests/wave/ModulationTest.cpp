/*
 * Checks the law that turns a base value and a modulation sum into a parameter value, and the
 * tables that name sources and targets. The law is tested as a free function; names and ids come
 * from static calls, so no processor is built here. Numbers outside the enums pin down the
 * fallbacks.
 */
#include "nq/wave/WaveProcessor.h"

#include <gtest/gtest.h>

namespace
{
using nq::wave::WaveProcessor;
using nq::wave::engine::modulated;
using T = nq::wave::engine::ModTarget;
using S = nq::wave::engine::ModSource;

TEST (Modulation, EachTargetFollowsItsLawAndLimits)
{
    struct Case
    {
        T target;
        float base, modulation, expected;
    };
    // Worked cases: 0.1 on Cutoff doubles 2400, so 1 overshoots and stops at 20000. A quarter on
    // Osc3Pitch gives 6, or 24 per unit, so -1 on Osc1Pitch would reach -24 and stops at -12. For
    // target 40, 0.5 + 0.8 is capped at 1.
    const Case cases[] { { T::Cutoff, 2400, 0.1f, 4800 }, { T::Cutoff, 2400, 1, 20000 },
                         { T::Master, -12, 0.5f, 0 },     { T::Osc1Pan, 0.5f, 0.5f, 1 },
                         { T::Osc1Pitch, 0, -1, -12 },    { T::EnvelopeAmount, 2, -1, 0 },
                         { T::Lfo1Rate, 4, -1, 0.02f },   { T::Drive, 0, 1, 24 },
                         { T::None, 0.3f, 1, 0.3f },      { T::Osc1Level, 0.8f, 0.1f, 0.9f },
                         { T::Osc3Pitch, 0, 0.25f, 6 },   { T::Osc2Pan, 0, -0.25f, -0.5f },
                         { T::Osc1Level, 0, 1.2f, 1 },    { static_cast<T> (40), 0.5f, 0.8f, 1 } };
    // The tolerance is a thousandth of the expected value but at least 0.001: 20 at 20000, 0.001
    // at 0.02.
    for (const auto& c : cases)
        EXPECT_NEAR (modulated (c.target, c.base, c.modulation), c.expected,
                     1.0e-3f * std::max (1.0f, std::abs (c.expected)))
            << "target " << static_cast<int> (c.target);
}

TEST (Modulation, NamesAndParameterIdsOfSourcesAndTargets)
{
    EXPECT_EQ (WaveProcessor::targetName (static_cast<T> (29)), "None");
    EXPECT_EQ (WaveProcessor::sourceName (static_cast<S> (13)), "");
    EXPECT_EQ (WaveProcessor::sourceShortName (S::None), "");
    EXPECT_EQ (WaveProcessor::sourceShortName (S::Macro3), "M3");
    EXPECT_EQ (WaveProcessor::sourceName (S::Macro2), "Macro 2");
    EXPECT_EQ (WaveProcessor::targetName (T::Osc2Detune), "Osc 2 Detune");
    EXPECT_EQ (WaveProcessor::targetName (T::Lfo2Rate), "LFO 2 rate");
    EXPECT_EQ (WaveProcessor::targetParameterId (T::Osc3Stereo), "osc3.spread");
    EXPECT_EQ (WaveProcessor::targetParameterId (T::None), "");
    EXPECT_EQ (WaveProcessor::targetForParameter ("osc2.semi"), T::Osc2Pitch);
    EXPECT_EQ (WaveProcessor::targetForParameter ("lfo2.rate"), T::Lfo2Rate);
    EXPECT_EQ (WaveProcessor::targetForParameter ("osc1.octave"), T::None);
    EXPECT_EQ (WaveProcessor::targetForParameter ("vcf1.type"), T::None);
    // The round trip fails if two targets share an id, because the lookup can return only one of
    // them.
    for (int t = 1; t <= 28; ++t)
        EXPECT_EQ (WaveProcessor::targetForParameter (WaveProcessor::targetParameterId (static_cast<T> (t))),
                   static_cast<T> (t));
}
} // namespace
