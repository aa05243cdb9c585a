// The compressors: a 20 dB louder note comes out at most 8 dB louder within 50 ms at full sustain.
#include "PedalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace nq::ampsim;
using namespace nq::ampsim::test;

namespace
{
// Picks each compressor record by its position in the setup's list and plays sines through a
// PedalHost at 48 kHz. One test compares RMS windows around a level step, the other compares
// output with input at untouched knobs.
constexpr int sustainKnob = 0;

// An id that is not in the list gives the list's size, one past the last valid index.
int modelIndex (const std::string& id)
{
    const auto records = CircuitPedalModule::vintageCompSetup().records;
    return static_cast<int> (std::find (records.begin(), records.end(), id) - records.begin());
}

class Compressors : public ::testing::TestWithParam<std::string>
{
};
} // namespace

TEST_P (Compressors, HoldATwentyDecibelStepToEightWithinFiftyMilliseconds)
{
    PedalHost host (CircuitPedalModule::vintageCompSetup(), 48000.0, modelIndex (GetParam()));
    ASSERT_EQ (host.pedal().getFaceAssetId().toStdString(), "pedal-face/" + GetParam());
    host.setKnob (sustainKnob, 10.0f);
    auto in = nq::ampsim::test::sine (1.5, 440.0, 0.03);
    // From one second on the amplitude goes from 0.03 to 0.3, a factor of 10 or 20 dB.
    for (std::size_t i = 48000; i < in.size(); ++i)
        in[i] *= 10.0f;
    const auto out = host.process (in);
    const double quiet = nq::ampsim::test::rms (out, 43200, 48000);
    // Starts 2400 samples (50 ms) after the step and spans 960 samples (20 ms), nearly nine
    // cycles.
    const double loud = nq::ampsim::test::rms (out, 48000 + 2400, 48000 + 3360);
    const double settled = nq::ampsim::test::rms (out, 60000, 72000);
    EXPECT_LE (db (loud / quiet), 8.0) << quiet << " " << loud;
    EXPECT_LE (db (settled / quiet), 8.0) << quiet << " " << settled;
    // Keeps a near-silent output from passing on the ratios alone.
    EXPECT_GT (quiet, 0.003);
    for (const float y : out)
        ASSERT_TRUE (std::isfinite (y));
}

TEST_P (Compressors, AtTheDefaultsASineStaysNearTheBypassedLevel)
{
    PedalHost host (CircuitPedalModule::vintageCompSetup(), 48000.0, modelIndex (GetParam()));
    const auto in = nq::ampsim::test::sine (1.0, 440.0, 0.1);
    const auto out = host.process (in);
    const double ratio = nq::ampsim::test::rms (out, 24000, 48000) / nq::ampsim::test::rms (in, 24000, 48000);
    EXPECT_GT (ratio, 0.5);
    EXPECT_LT (ratio, 2.0);
}

INSTANTIATE_TEST_SUITE_P (Records, Compressors, ::testing::Values ("vintage-comp", "red-comp", "grey-comp"),
                          [] (const auto& row)
                          {
                              // GoogleTest allows no hyphens in parameter names, so "red-comp"
                              // becomes "red_comp".
                              auto name = row.param;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
