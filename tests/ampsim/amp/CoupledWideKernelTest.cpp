#include "nq/dsp/nonlinear/CoupledPowerStage.h"
#include "nq/dsp/nonlinear/CoupledPrimarySolve.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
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

// Both push-pull sides in one vector pass must give each side's own plate current and slopes to the
// bit: above and below idle, at cut-off, across and beyond the knee's table and for a plate at NaN.
TEST (CoupledWideKernels, BothSidesInOneVectorGiveEachSidesPlateCurrent)
{
    PushPullDesign amp;
    amp.tubeModel = true;
    CoupledPowerStage stage;
    ASSERT_TRUE (stage.prepare (48000.0, amp, {}));
    const double b = amp.powerStage.plateVolts;
    const double factors[] = { -0.2, 0.0, 1e-12, 1e-6, 1e-4, 1e-3, 3e-3, 0.01, 0.1, 1.0 };
    const double plates[] = { -1e6, -50.0, 0.0, 0.3, 20.0, 95.5, 0.5 * b, b, 2.0 * b, 1e7, std::nan ("") };
    const auto same = [] (double a, double c)
    { return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (c); };
    int cases = 0;
    for (const double f0 : factors)
        for (const double p0 : plates)
        {
            // The other lane takes another case, so that neither lane can borrow the other's result.
            const double f1 = factors[(std::size_t) (cases * 7 + 3) % std::size (factors)];
            const double p1 = plates[(std::size_t) (cases * 5 + 2) % std::size (plates)];
            CoupledPowerStage::Evaluation e;
            e.factor = { f0, f1 };
            e.plateVolts = { p0, p1 };
            stage.plateCurrents (e);
            const double f[2] = { f0, f1 }, p[2] = { p0, p1 };
            for (int side = 0; side < 2; ++side)
            {
                double byFactor = 0.0, byPlate = 0.0;
                const double amps = stage.plateCurrent (side, f[side], p[side], byFactor, byPlate);
                const auto s = (std::size_t)side;
                EXPECT_TRUE (same (e.plateAmps[s], amps)) << side << ": " << f[side] << " at " << p[side];
                EXPECT_TRUE (same (e.ampsByFactor[s], byFactor)) << side << ": " << f[side] << " at " << p[side];
                EXPECT_TRUE (same (e.ampsByPlate[s], byPlate)) << side << ": " << f[side] << " at " << p[side];
            }
            ++cases;
        }
    // Both branches of the current met: conducting and cut off.
    CoupledPowerStage::Evaluation e;
    e.factor = { 0.1, -0.1 };
    e.plateVolts = { b, b };
    stage.plateCurrents (e);
    EXPECT_GT (e.plateAmps[0], 0.0);
    EXPECT_EQ (e.plateAmps[1], 0.0);
}
