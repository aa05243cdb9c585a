#include "nq/dsp/nonlinear/CoupledPowerStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace nq::dsp::nonlinear;

// The four-row free response must give the very samples of the two-row one, for each size of the
// output network and through hard clipping, where substeps and extra trials come in.
TEST (CoupledWideKernels, GiveTheSameSamplesAsTheBaseline)
{
    PushPullDesign amp;
    amp.tubeModel = true;
    CoupledPowerStage wide;
    ASSERT_TRUE (wide.prepare (48000.0, amp, {}));
    if (!wide.usesWideKernels())
        GTEST_SKIP() << "the processor has no AVX2";
    const SpeakerLoad speaker {};
    for (const auto& loads : { std::vector<SpeakerLoad> {}, std::vector<SpeakerLoad> { speaker },
                               std::vector<SpeakerLoad> { speaker, speaker, speaker } })
    {
        if (!loads.empty())
            wide.setLoads (loads);
        CoupledPowerStage baseline = wide;
        baseline.useWideKernels (false);
        ASSERT_FALSE (baseline.usesWideKernels());
        wide.reset();
        baseline.reset();
        int differing = 0;
        for (int i = 0; i < 6000; ++i)
        {
            // A swell from quiet to far past clipping, with a step halfway.
            const float level = 0.002f * (float)i + (i > 3000 ? 4.0f : 0.0f);
            const float x = level * std::sin (0.031f * (float)i) + 0.3f * level * std::sin (0.177f * (float)i);
            const float a = wide.processSample (x), b = baseline.processSample (x);
            ASSERT_TRUE (std::isfinite (a));
            differing += a != b ? 1 : 0;
        }
        EXPECT_EQ (differing, 0) << wide.getStateCount() << " states";
        EXPECT_GT (wide.getAverageSubsteps(), 1.0) << "the input never drove the stage into substeps";
    }
}
