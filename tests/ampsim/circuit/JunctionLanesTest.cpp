// The lanes' pass of transistors and diode pairs gives the devices' own pass's values to the bit, and
// is taken only for the devices it works out so.
#include "nq/dsp/circuit/DeviceEquations.h"
#include "nq/dsp/circuit/JunctionLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace nq::dsp::circuit;

namespace
{
Device placed (DeviceType type, std::int32_t firstPort, std::int32_t slopeOffset, std::initializer_list<double> p)
{
    Device d;
    d.type = type;
    d.ports = 2;
    d.firstPort = firstPort;
    d.slopeOffset = slopeOffset;
    std::copy (p.begin(), p.end(), d.p);
    prepareDevice (d);
    return d;
}

// A sustain fuzz's devices: three transistors and two clipping pairs (the pairs between them, as
// its netlist lays them out), the last transistor's slope block placed apart.
std::vector<Device> fuzzDevices()
{
    const std::initializer_list<double> transistor { 1.0e-14, thermalVoltage, 0.0, 0.0, 0.0 };
    const std::initializer_list<double> pair { 2.52e-9, 1.752 * thermalVoltage };
    return { placed (DeviceType::bjt, 0, 0, transistor),  placed (DeviceType::bjt, 2, 4, transistor),
             placed (DeviceType::diodePair, 4, 8, pair),  placed (DeviceType::bjt, 6, 12, transistor),
             placed (DeviceType::diodePair, 8, 16, pair), placed (DeviceType::bjt, 10, 24, transistor) };
}

bool sameBits (double a, double b) { return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b); }
} // namespace

TEST (JunctionLanes, GiveTheDevicePassesCurrentsAndSlopesToTheBit)
{
    const auto devices = fuzzDevices();
    JunctionLanes lanes;
    lanes.prepare (devices);
    if (!__builtin_cpu_supports ("avx2"))
    {
        EXPECT_FALSE (lanes.isReady());
        return;
    }
    ASSERT_TRUE (lanes.isReady());
    // Port voltages: at rest, a transistor on and saturated, one far in reverse (under the exponent's
    // floor), a pair conducting either way, a junction past the straight-line continuation, a pair
    // whose two voltages are not opposite (both go to the devices' own pass), and not a number.
    const double cases[][12] {
        { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
        { 0.62, -3.9, 0.71, 0.55, 0.31, -0.31, 0.58, -4.2, -0.52, 0.52, 0.6, -2.0 },
        { -30.0, -25.0, 0.65, -4.0, 0.7, -0.7, 0.66, -3.8, 0.12, -0.12, 0.64, -3.0 },
        { 0.6, -4.0, 2.5, 0.1, 0.2, -0.2, 0.6, -4.0, 0.2, -0.2, 0.6, -4.0 },
        { 0.6, -4.0, 0.6, -4.0, 0.4, -0.3, 0.6, -4.0, 0.2, -0.2, 0.6, -4.0 },
        { 0.6, -4.0, 0.6, -4.0, 0.2, -0.2, std::nan (""), -4.0, 0.2, -0.2, 0.6, -4.0 },
    };
    for (std::size_t c = 0; c < std::size (cases); ++c)
    {
        // Every entry starts written over, so that one the lanes leave unwritten shows.
        std::vector<double> want (12, 7.0), wantSlopes (28, 7.0), got (12, -7.0), gotSlopes (28, -7.0);
        evaluateDevices (devices, cases[c], want.data(), wantSlopes.data());
        lanes.evaluate (devices, cases[c], got.data(), gotSlopes.data());
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_TRUE (sameBits (got[k], want[k]))
                << "case " << c << ", port " << k << ": " << got[k] << " against " << want[k];
        for (const auto& d : devices)
            for (std::size_t k = 0; k < 4; ++k)
            {
                const auto at = static_cast<std::size_t> (d.slopeOffset) + k;
                EXPECT_TRUE (sameBits (gotSlopes[at], wantSlopes[at]))
                    << "case " << c << ", slope " << at << ": " << gotSlopes[at] << " against " << wantSlopes[at];
            }
    }
}

TEST (JunctionLanes, AreNotTakenForDevicesTheyDoNotWorkOut)
{
    const auto fuzz = fuzzDevices();
    auto leaking = fuzz;
    leaking[3] = placed (DeviceType::bjt, 6, 12, { 1.0e-14, thermalVoltage, 2.0e-9, 0.3, 0.7 });
    std::vector<Device> odd (fuzz.begin(), fuzz.begin() + 5);
    auto diode = fuzz;
    diode[4].type = DeviceType::diode;
    auto apart = fuzz;
    apart[1].firstPort = 3;
    for (const auto* list : { &leaking, &odd, &diode, &apart })
    {
        JunctionLanes lanes;
        lanes.prepare (*list);
        EXPECT_FALSE (lanes.isReady());
    }
}
