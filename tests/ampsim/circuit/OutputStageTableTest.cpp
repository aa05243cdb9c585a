// An op-amp's output stage and its clamp from their table: within the error it measured of the
// stage's own evaluation everywhere inside it, over the stage's swing, its rails' knees and past them;
// outside it and for a voltage not a number, no answer.
#include "nq/dsp/circuit/OutputStageTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nq::test::circuit
{
using namespace nq::dsp::circuit;

TEST (OutputStageTable, GivesTheStagesOwnCurrentsWithinItsErrorInsideAndNothingOutside)
{
    // A distortion's stage (rails 1.5 and 7.5 V: a half swing of 3 V) and its clamp at three half swings.
    std::vector<Device> devices (2);
    devices[0].type = DeviceType::opampOutput;
    devices[0].p[0] = 1.0 / 75.0;
    devices[0].p[1] = 4.5;
    devices[0].p[2] = 3.0;
    devices[1].type = DeviceType::railClamp;
    devices[1].firstPort = devices[1].slopeOffset = 1;
    devices[1].p[0] = 9.0;
    devices[1].p[1] = -9.0;
    for (auto& d : devices)
        prepareDevice (d);
    OutputStageTable table;
    table.build (devices);
    ASSERT_TRUE (table.isReady());
    // A tenth of a millivolt at most at an inner node behind a kilohm, far under the solve's stop.
    EXPECT_LT (table.currentError(), 1.0e-7);
    EXPECT_LT (table.slopeError(), 1.0e-4) << table.currentError();
    int answered = 0;
    for (double v = -12.0; v <= 12.0; v += 0.0007)
    {
        double exact[2], exactSlopes[2], tabled[2], tabledSlopes[2];
        evaluateOutputStage (devices, v, exact, exactSlopes);
        if (!table.lookup (v, tabled, tabledSlopes))
        {
            EXPECT_GT (std::abs (v), 9.0 + OutputStageTable::margin - 0.02) << v;
            continue;
        }
        ++answered;
        for (int d = 0; d < 2; ++d)
        {
            EXPECT_NEAR (tabled[d], exact[d], table.currentError()) << v << " V, device " << d;
            EXPECT_NEAR (tabledSlopes[d], exactSlopes[d], table.slopeError()) << v << " V, device " << d;
        }
    }
    EXPECT_GT (answered, 30000);
    double i[2] {}, s[2] {};
    for (const double v : { -11.2, 11.2, 40.0, std::nan ("") })
        EXPECT_FALSE (table.lookup (v, i, s)) << v;
}
} // namespace nq::test::circuit
