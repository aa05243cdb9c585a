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

// Both sides' grid side in one vector pass must give each side's own curve, drive factor and slopes to
// the bit: cut off below and within the plate table, at the start of grid conduction, through the grid
// table and beyond it, with the curve plain and as its mean over the substep, where the drive moved and
// where it held still; for fixed and cathode bias.
TEST (CoupledWideKernels, BothSidesGridInOneVectorGiveEachSidesCurve)
{
    const double drives[] = { -1e4, -300.0, -60.0, -20.0, -1.5, -1.5 + 1e-7, -1.2, 0.0, 3.0, 80.0, 599.0, 700.0, 1e5 };
    const auto same = [] (double a, double c)
    { return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (c); };
    for (const bool antialiased : { false, true })
        for (const bool cathodeBias : { false, true })
        {
            PushPullDesign amp;
            amp.tubeModel = true;
            amp.powerStage.cathodeBias = cathodeBias;
            CoupledDesign coupled;
            coupled.antialiased = antialiased;
            CoupledPowerStage stage;
            ASSERT_TRUE (stage.prepare (48000.0, amp, coupled));
            // Driven hard first: the coupling capacitors charged, the screens and the cathode moved.
            for (int i = 0; i < 3000; ++i)
                (void)stage.processSample (4.0f * std::sin (0.05f * (float)i));
            const auto t = stage.getTelemetry();
            const double offset = cathodeBias ? t.cathodeVolts : stage.getBiasVolts();
            const auto held = stage.getLastTrial().gridDrive;
            // A grid drive g of a side comes from the inverter's drive g + coupling + offset; the last
            // case of each side is where the last substep left it, so that its mean is its value.
            const auto driveOf = [&] (int side, std::size_t k)
            {
                const auto s = (std::size_t)side;
                const double g = k < std::size (drives) ? drives[k] : held[s];
                return g + t.couplingVolts[s] + offset;
            };
            const std::size_t n = std::size (drives) + 1;
            bool conducted = false, cut = false;
            for (std::size_t k0 = 0; k0 < n; ++k0)
                for (std::size_t k1 : { k0, (k0 * 7 + 3) % n })
                {
                    const std::array<double, 2> in = { driveOf (0, k0), driveOf (1, k1) };
                    CoupledPowerStage::Evaluation both;
                    stage.gridSides (in, both);
                    for (int side = 0; side < 2; ++side)
                    {
                        CoupledPowerStage::Evaluation one;
                        stage.gridSide (side, in[(std::size_t)side], one);
                        const auto s = (std::size_t)side;
                        const auto where = ::testing::Message() << "side " << side << " at " << in[s] << ", "
                                                                << (antialiased ? "means" : "plain") << ", "
                                                                << (cathodeBias ? "cathode" : "fixed");
                        EXPECT_TRUE (same (both.gridDrive[s], one.gridDrive[s])) << where;
                        EXPECT_TRUE (same (both.gridVolts[s], one.gridVolts[s])) << where;
                        EXPECT_TRUE (same (both.curve[s], one.curve[s])) << where;
                        EXPECT_TRUE (same (both.factor[s], one.factor[s])) << where;
                        EXPECT_TRUE (same (both.ratio[s], one.ratio[s])) << where;
                        EXPECT_TRUE (same (both.factorSlope[s], one.factorSlope[s])) << where;
                        conducted = conducted || one.gridVolts[s] != one.gridDrive[s];
                        cut = cut || (one.gridDrive[s] <= -1.5 && one.curve[s] > 0.0);
                    }
                }
            EXPECT_TRUE (conducted && cut) << "the cases missed a branch of the curve";
        }
}
