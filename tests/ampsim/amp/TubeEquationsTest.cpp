/*
 * Covers the random spread between tubes and its effect on the current equations. makeTubeSet
 * draws a repeatable set of deviations from a seed, a count and a matching grade; plateCurrent and
 * screenCurrent then take one such deviation. Each deviation is checked by finding an ideal tube
 * with other inputs that must give the same current.
 */
#include "nq/dsp/nonlinear/PowerTubeTransfer.h"
#include "nq/dsp/nonlinear/TubeSet.h"

#include <gtest/gtest.h>

using namespace nq::dsp::nonlinear;

namespace
{
const PentodeParameters el34 { 11.0, 1.35, 650.0, 4200.0, 60.0, 24.0 };
}

TEST (TubeSet, ReproducibleAndEmptyForNoTubes)
{
    // A count of zero or below gives an empty set rather than an error.
    EXPECT_TRUE (makeTubeSet (1, 0, TubeMatching::typical).empty());
    EXPECT_TRUE (makeTubeSet (1, -3, TubeMatching::typical).empty());

    const auto a = makeTubeSet (40, 4, TubeMatching::matched);
    EXPECT_EQ (a, makeTubeSet (40, 4, TubeMatching::matched));
    EXPECT_NE (a, makeTubeSet (41, 4, TubeMatching::matched));
    ASSERT_EQ (a.size(), 4u);

    // Spreads scale with the matching; every draw is clamped to 2.5 standard deviations.
    for (auto [matching, bias] :
         { std::pair { TubeMatching::matched, 0.3 }, std::pair { TubeMatching::unmatched, 3.0 } })
        for (const auto& tube : makeTubeSet (7, 64, matching))
            EXPECT_LE (std::abs (tube.biasOffsetVolts), 2.5 * bias + 1e-12);
    // The first tube of a set does not depend on how many follow.
    EXPECT_EQ (makeTubeSet (9, 1, TubeMatching::typical)[0], makeTubeSet (9, 5, TubeMatching::typical)[0]);
}

TEST (PowerTubeTransfer, DeviationsActAsCurrentScaleGridShiftAndMuScale)
{
    const TubeDeviation ideal;
    const double nominal = PowerTubeTransfer::plateCurrent (-20.0, 300.0, 300.0, el34, ideal);
    EXPECT_GT (nominal, 0.01);
    EXPECT_DOUBLE_EQ (PowerTubeTransfer::plateCurrent (-20.0, 300.0, 300.0, el34, { 2.0, 0.0, 1.0 }), 2.0 * nominal);
    // The 5 V shift makes up for the lower grid: -25 + 5 = -20, the nominal grid voltage.
    EXPECT_DOUBLE_EQ (PowerTubeTransfer::plateCurrent (-25.0, 300.0, 300.0, el34, { 1.0, 5.0, 1.0 }), nominal);

    auto moreMu = el34;
    moreMu.mu *= 1.1;
    // Scaling mu by 1.1 in the deviation must equal an ideal tube whose own mu is 12.1 instead of
    // 11.
    EXPECT_DOUBLE_EQ (PowerTubeTransfer::plateCurrent (-20.0, 300.0, 300.0, el34, { 1.0, 0.0, 1.1 }),
                      PowerTubeTransfer::plateCurrent (-20.0, 300.0, 300.0, moreMu, ideal));

    // Without plate or screen voltage the current is exactly 0.
    EXPECT_EQ (PowerTubeTransfer::plateCurrent (-20.0, 0.0, 300.0, el34, ideal), 0.0);
    EXPECT_EQ (PowerTubeTransfer::plateCurrent (-20.0, 300.0, 0.0, el34, ideal), 0.0);
    // The screen draws nothing at or below -vs / mu - bias offset.
    EXPECT_EQ (PowerTubeTransfer::screenCurrent (-300.0 / 11.0, 300.0, el34, ideal), 0.0);
    EXPECT_GT (PowerTubeTransfer::screenCurrent (-300.0 / 11.0 + 1.0, 300.0, el34, ideal), 0.0);
    // Cutoff is at -300 / 11 = -27.27 V, so -26.27 V conducts in an ideal tube; a bias offset of
    // -1 V moves the cutoff up to that same voltage and the current is 0 again.
    EXPECT_EQ (PowerTubeTransfer::screenCurrent (-300.0 / 11.0 + 1.0, 300.0, el34, { 1.0, -1.0, 1.0 }), 0.0);
}
