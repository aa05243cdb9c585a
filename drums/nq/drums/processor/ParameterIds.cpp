/*
 * Forms the parameter ids and the value texts that the other drum code shares. Ids are put
 * together from a piece or channel id and a name, and strip numbers past the last channel stand
 * for the master. Saved states refer to parameters by these ids, so a change in how they are
 * joined would orphan stored values.
 */
#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/processor/NumberText.h"

#include <array>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace nq::drums
{
namespace
{
// The order matters: SettingsReader appends "Freq", "Gain" and "Q" to each id in turn, as in
// "eqLowFreq", and fills its bands by position.
constexpr std::array<EqualizerPoint, 4> points { {
    { "eqLow", "Low", "L", 100.0f, 0.71f },
    { "eqLoMid", "Low Mid", "LM", 400.0f, 1.0f },
    { "eqHiMid", "High Mid", "HM", 2500.0f, 1.0f },
    { "eqHigh", "High", "H", 8000.0f, 0.71f },
} };

// Indexed by the value of Piece, so the order must be that of the enum.
constexpr std::array<const char*, pieceCount> prefixes { "BD", "SN",  "T1",  "T2", "T3", "T4",
                                                         "HH", "CR1", "CR2", "FX", "RD", "PC" };

} // namespace

namespace parameterIds
{
juce::String piece (Piece piece, const char* name) { return juce::String (pieceInfo (piece).id) + "." + name; }

juce::String channel (Channel channel, const char* name)
{
    return juce::String ("mix.") + channelId (channel) + "." + name;
}

juce::String effect (std::size_t strip, const char* name)
{
    // The joined name is a temporary that lives until the end of the full expression, so the
    // pointer from toRawUTF8 stays valid during the call to channel().
    if (strip < static_cast<std::size_t> (channelCount))
        return channel (static_cast<Channel> (strip), (juce::String ("fx.") + name).toRawUTF8());
    return juce::String ("master.fx.") + name;
}
} // namespace parameterIds

std::span<const EqualizerPoint> equalizerPoints() noexcept { return points; }

const char* piecePrefix (Piece piece) noexcept { return prefixes[static_cast<std::size_t> (piece)]; }

juce::String effectStripName (std::size_t strip)
{
    if (strip < static_cast<std::size_t> (channelCount))
        return juce::translate (channelName (static_cast<Channel> (strip)));
    return juce::translate ("Master");
}

float defaultMicDistanceCm (Piece piece) noexcept
{
    switch (pieceInfo (piece).family)
    {
        case Family::kick: return 10.0f;
        case Family::snare: return 4.0f;
        case Family::tom: return 5.0f;
        case Family::hihat: return 12.0f;
        case Family::cymbal: return piece == Piece::ride ? 20.0f : 25.0f;
        case Family::perc: return 15.0f;
    }
    // Reached only if the family holds a value outside the cases above.
    return 5.0f;
}

namespace valueText
{
juce::String signedPercent (float value)
{
    // Rounding comes before the sign test, so 0.004 shows "0 %" without a plus, while 0.25 shows
    // "+25 %".
    const double n = std::nearbyint (static_cast<double> (value * 100.0f));
    return (n > 0 ? "+" : "") + roundedText (n) + " %";
}

juce::String pan (float value)
{
    // The side comes from the sign and the number from the magnitude: -0.3 gives "L30". Values
    // that round to zero, such as 0.004, show "C".
    const double n = std::nearbyint (static_cast<double> (std::abs (value) * 100.0f));
    if (n == 0.0)
        return "C";
    return (value < 0.0f ? "L" : "R") + roundedText (n);
}

juce::String percent (float value) { return roundedText (static_cast<double> (value * 100.0f)) + " %"; }

juce::String decibels (float value)
{
    // From -59.9 down a fixed text replaces the number; -59.8 still shows "-59.8 dB".
    if (value <= -59.9f)
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB"));
    return fixedText (value, 1) + " dB";
}

juce::String factor (float value) { return fixedText (value, 2) + "x"; }

juce::String semitones (float value)
{
    return (value > 0.0f ? "+" : "") + fixedText (value, 1) + " " + juce::translate ("st");
}

juce::String frequency (float value)
{
    // 400 shows "400 Hz" and 2500 shows "2.5 kHz".
    if (value >= 1000.0f)
        return fixedText (static_cast<double> (value) / 1000.0, 1) + " kHz";
    return roundedText (value) + " Hz";
}

juce::String signedDecibels (float value) { return (value > 0.0f ? "+" : "") + fixedText (value, 1) + " dB"; }

juce::String twoDecimals (float value) { return fixedText (value, 2); }

juce::String ratio (float value) { return fixedText (value, 1) + ":1"; }

juce::String withUnit (float value, int decimals, const char* unit)
{
    return (decimals > 0 ? fixedText (value, decimals) : generalText (value)) + " " + unit;
}
} // namespace valueText
} // namespace nq::drums
