#pragma once

#include "nq/drums/kit/KitPieces.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <span>

namespace nq::drums
{
namespace parameterIds
{
/** "snare.tune". */
juce::String piece (Piece piece, const char* name);
/** "mix.snareBottom.phase". */
juce::String channel (Channel channel, const char* name);
/** "mix.kickIn.fx.gate" for strips 0-15, "master.fx.<name>" for any other strip. */
juce::String effect (std::size_t strip, const char* name);
} // namespace parameterIds

/** One equaliser band: the stem of its ids and its default centre and Q. */
struct EqualizerPoint
{
    const char* id;
    const char* name;
    const char* shortName;
    float frequency;
    float q;
};

std::span<const EqualizerPoint> equalizerPoints() noexcept;

/** The piece's two-letter name prefix ("BD", "SN" ...), never translated. */
const char* piecePrefix (Piece piece) noexcept;

/** The translated channel name for strips 0-15, the translated "Master" for any other. */
juce::String effectStripName (std::size_t strip);

/** Default close-microphone distance in cm, by the piece's family. */
float defaultMicDistanceCm (Piece piece) noexcept;

/** The value texts hosts and controls show. Pure; any thread. */
namespace valueText
{
juce::String signedPercent (float value);
juce::String pan (float value);
juce::String percent (float value);
juce::String decibels (float value);
juce::String factor (float value);
juce::String semitones (float value);
juce::String frequency (float value);
juce::String signedDecibels (float value);
juce::String twoDecimals (float value);
juce::String ratio (float value);
/** "10.0 cm" with decimals > 0, "123.457 ms" (six significant digits, no trailing zeros) with 0. */
juce::String withUnit (float value, int decimals, const char* unit);
} // namespace valueText
} // namespace nq::drums
