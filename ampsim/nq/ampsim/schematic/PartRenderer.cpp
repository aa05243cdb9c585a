#include "nq/ampsim/schematic/PartRenderer.h"

#include <cmath>

namespace nq::ampsim::parts
{
namespace
{
juce::Colour digitColour (int digit)
{
    static const juce::uint32 colours[] = { 0xff1a1a1a, 0xff7a4a1e, 0xffd0312d, 0xffef8a17, 0xfff2d21b,
                                            0xff2e9e44, 0xff2a5fd0, 0xff8a3fc0, 0xff8a8a8a, 0xfff2f2f2 };
    return juce::Colour (colours[juce::jlimit (0, 9, digit)]);
}

const juce::Colour gold { 0xffc9a227 }, silver { 0xffc0c0c8 };
} // namespace

std::array<juce::Colour, 4> resistorBands (double ohms)
{
    if (!(ohms > 0.0))
        return { digitColour (0), digitColour (0), digitColour (0), gold };
    const auto b = static_cast<int> (std::floor (std::log10 (ohms)));
    int m = b - 1;
    auto n = std::lround (ohms / std::pow (10.0, m));
    if (n > 99)
    {
        m = b;
        n = n / 10;
    }
    const auto multiplier = m == -1 ? gold : (m == -2 ? silver : digitColour (m));
    return { digitColour (static_cast<int> (n / 10)), digitColour (static_cast<int> (n % 10)), multiplier, gold };
}

int capacitorStyleFor (double farads)
{
    if (farads >= 1e-6)
        return 2;
    if (farads >= 1e-9)
        return 1;
    return 0;
}
} // namespace nq::ampsim::parts
