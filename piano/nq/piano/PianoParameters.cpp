/*
 * Builds the plug-in's parameter layout. Small helpers turn an id, a label and a range into a Spec
 * with its display text, and createLayout gathers these in one table that fills the JUCE layout.
 * The ids tie it to PianoProcessor, which looks its values up by the same strings and reads them
 * for each block, so ranges and choice orders here decide what the engine and output stage
 * receive.
 */
#include "nq/piano/PianoProcessor.h"

#include "nq/piano/board/ScaleDesign.h"
#include "nq/plugins/ParameterTable.h"

#include <cmath>

namespace nq::piano
{
namespace
{
using Spec = plugins::ParameterSpec;

juce::String asFactor (float value, int) { return juce::String (value, 2) + "x"; }
juce::String asPercent (float value, int) { return juce::String (juce::roundToInt (value * 100.0f)) + " %"; }
// Uses the same power of four as applyParameters, so the text shows the factor the engine gets: -1
// reads 0.25x, 0 reads 1.00x and 1 reads 4.00x.
juce::String asHardness (float value, int) { return juce::String (std::pow (4.0f, value), 2) + "x"; }
juce::String asRatio (float value, int) { return juce::String (value, 1) + ":1"; }

/** Skewed so that the middle of the knob is the neutral factor 1. */
Spec factor (const char* id, const char* name, float min, float max)
{
    juce::NormalisableRange<float> range (min, max);
    // JUCE raises the proportion of the range to the skew, so this solves p^skew = 0.5 for the
    // value 1. For 0.5 to 2, p is 1/3 and the skew 0.63. It needs min < 1 < max, or the logarithm
    // has no usable value.
    range.skew = (float)(std::log (0.5) / std::log ((1.0 - min) / (max - min)));
    return Spec::number (id, TRANS (name), range, 1.0f).withText (asFactor);
}

Spec amount (const char* id, const char* name, float defaultValue)
{
    return Spec::number (id, TRANS (name), { 0.0f, 1.0f }, defaultValue).withText (asPercent);
}

Spec plain (const char* id, const char* name, float min, float max, float step, float defaultValue,
            const juce::String& unit = {})
{
    // A step of 0, as hardness passes, leaves the value continuous.
    return Spec::number (id, TRANS (name), { min, max, step }, defaultValue, unit);
}

Spec level (const char* id, const char* name, float min, float max, float defaultValue)
{
    return plain (id, name, min, max, 0.1f, defaultValue, "dB");
}

/** Skewed so that the middle of the knob is the geometric mean of the ends. */
Spec time (const char* id, const char* name, float min, float max, float defaultValue)
{
    juce::NormalisableRange<float> range (min, max, 0.1f);
    // For 1 to 100 ms the geometric mean is 10, its proportion 9/99 and the skew 0.29. min has to
    // be above zero and below max.
    range.skew = (float)(std::log (0.5) / std::log ((std::sqrt ((double)min * max) - min) / (max - min)));
    return Spec::number (id, TRANS (name), range, defaultValue, "ms");
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PianoProcessor::createLayout()
{
    // getEffectiveModel casts the chosen index straight to ModelKind, so this order has to follow
    // the enum's values.
    const juce::StringArray models { scaleDesign (ModelKind::SmallGrand).name, scaleDesign (ModelKind::Upright).name,
                                     scaleDesign (ModelKind::ConcertGrand).name };
    juce::NormalisableRange<float> ratioRange (1.0f, 10.0f, 0.1f);
    // Gives the low ratios more travel: the middle of the knob is 1 + 9 * 0.25 = 3.25, close to
    // the default of 3.
    ratioRange.skew = 0.5f;
    auto transpose = Spec::integer ("transpose", TRANS ("Transpose"), -24, 24, 0);
    transpose.unit = TRANS ("semitones");

    // Each id has to appear in the processor's parameterIds, though the order may differ because
    // the lookup goes by id. The lid choices are different: their index picks an entry of
    // lidOpenings in applyParameters, so both lists keep the same order.
    const plugins::ParameterTable table (
        {}, { Spec::choice ("model", TRANS ("Model"), models, 0),
              plain ("hardness", "Hammer hardness", -1.0f, 1.0f, 0.0f, 0.0f).withText (asHardness),
              factor ("hammerWidth", "Hammer width", 0.5f, 2.0f),
              factor ("velocityCurve", "Velocity curve", 0.5f, 2.0f),
              plain ("unison", "Unison detune", 0.0f, 4.0f, 0.01f, 0.2f, TRANS ("cents")),
              factor ("inharmonicity", "Inharmonicity", 0.25f, 2.0f),
              factor ("sustain", "Sustain", 0.5f, 2.0f),
              factor ("trebleDamping", "Treble damping", 0.25f, 4.0f),
              amount ("warmth", "Warmth", 0.5f),
              amount ("soundboard", "Soundboard", 1.0f),
              amount ("micPosition", "Microphone position", 0.5f),
              amount ("micDistance", "Microphone distance", 0.35f),
              amount ("width", "Stereo width", 0.7f),
              amount ("roomSize", "Room size", 0.4f),
              amount ("roomAmount", "Room amount", 0.25f),
              transpose,
              plain ("dynamics", "Touch dynamics", 0.5f, 2.5f, 0.01f, 1.4f).withText (asFactor),
              plain ("actionNoise", "Action noise", 0.0f, 3.0f, 0.01f, 1.0f).withText (asFactor),
              plain ("trebleLevel", "Treble strings", -6.0f, 12.0f, 0.1f, 4.0f, "dB"),
              plain ("bassLevel", "Bass strings", -12.0f, 6.0f, 0.1f, 0.0f, "dB"),
              Spec::choice ("lid", TRANS ("Lid"), { "Closed", "Half open", "Open" }, 2),
              level ("eqLow", "Bass", -12.0f, 12.0f, 0.0f),
              level ("eqMid", "Mids", -12.0f, 12.0f, 0.0f),
              level ("eqHigh", "Treble", -12.0f, 12.0f, 0.0f),
              Spec::toggle ("compOn", TRANS ("Comp"), false),
              level ("compThreshold", "Threshold", -40.0f, 0.0f, -18.0f),
              Spec::number ("compRatio", TRANS ("Ratio"), ratioRange, 3.0f).withText (asRatio),
              time ("compAttack", "Attack", 1.0f, 100.0f, 15.0f),
              time ("compRelease", "Release", 20.0f, 1000.0f, 200.0f),
              level ("compMakeup", "Make-up", 0.0f, 18.0f, 0.0f),
              plain ("volume", "Volume", -24.0f, 12.0f, 0.1f, 0.0f, "dB") });
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    table.addTo (layout);
    return layout;
}
} // namespace nq::piano
