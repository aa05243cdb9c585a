#include "nq/piano/PianoProcessor.h"

#include "nq/piano/board/ScaleDesign.h"

#include <cmath>

namespace nq::piano
{
namespace
{
using Attributes = juce::AudioParameterFloatAttributes;

juce::String asFactor (float value, int) { return juce::String (value, 2) + "x"; }
juce::String asPercent (float value, int) { return juce::String (juce::roundToInt (value * 100.0f)) + " %"; }
juce::String asHardness (float value, int) { return juce::String (std::pow (4.0f, value), 2) + "x"; }
juce::String asRatio (float value, int) { return juce::String (value, 1) + ":1"; }

/** Skewed so that the middle of the knob is the neutral factor 1. */
std::unique_ptr<juce::AudioParameterFloat> factorParameter (const char* id, const char* name, float min, float max)
{
    juce::NormalisableRange<float> range (min, max);
    range.skew = (float)(std::log (0.5) / std::log ((1.0 - min) / (max - min)));
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, TRANS (name), range, 1.0f,
                                                        Attributes().withStringFromValueFunction (asFactor));
}

std::unique_ptr<juce::AudioParameterFloat> amountParameter (const char* id, const char* name, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, TRANS (name),
                                                        juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
                                                        Attributes().withStringFromValueFunction (asPercent));
}

std::unique_ptr<juce::AudioParameterFloat> plainParameter (const char* id, const char* name, float min, float max,
                                                           float step, float defaultValue, Attributes attributes)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, TRANS (name),
                                                        juce::NormalisableRange<float> (min, max, step), defaultValue,
                                                        attributes);
}

std::unique_ptr<juce::AudioParameterFloat> levelParameter (const char* id, const char* name, float min, float max,
                                                           float defaultValue)
{
    return plainParameter (id, name, min, max, 0.1f, defaultValue, Attributes().withLabel ("dB"));
}

/** Skewed so that the middle of the knob is the geometric mean of the ends. */
std::unique_ptr<juce::AudioParameterFloat> timeParameter (const char* id, const char* name, float min, float max,
                                                          float defaultValue)
{
    juce::NormalisableRange<float> range (min, max, 0.1f);
    range.skew = (float)(std::log (0.5) / std::log ((std::sqrt ((double)min * max) - min) / (max - min)));
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, TRANS (name), range, defaultValue,
                                                        Attributes().withLabel ("ms"));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PianoProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const juce::StringArray models { scaleDesign (ModelKind::SmallGrand).name, scaleDesign (ModelKind::Upright).name,
                                     scaleDesign (ModelKind::ConcertGrand).name };
    layout.add (
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "model", 1 }, TRANS ("Model"), models, 0));
    layout.add (plainParameter ("hardness", "Hammer hardness", -1.0f, 1.0f, 0.0f, 0.0f,
                                Attributes().withStringFromValueFunction (asHardness)));
    layout.add (factorParameter ("hammerWidth", "Hammer width", 0.5f, 2.0f));
    layout.add (factorParameter ("velocityCurve", "Velocity curve", 0.5f, 2.0f));
    layout.add (
        plainParameter ("unison", "Unison detune", 0.0f, 4.0f, 0.01f, 0.2f, Attributes().withLabel (TRANS ("cents"))));
    layout.add (factorParameter ("inharmonicity", "Inharmonicity", 0.25f, 2.0f));
    layout.add (factorParameter ("sustain", "Sustain", 0.5f, 2.0f));
    layout.add (factorParameter ("trebleDamping", "Treble damping", 0.25f, 4.0f));
    layout.add (amountParameter ("warmth", "Warmth", 0.5f));
    layout.add (amountParameter ("soundboard", "Soundboard", 1.0f));
    layout.add (amountParameter ("micPosition", "Microphone position", 0.5f));
    layout.add (amountParameter ("micDistance", "Microphone distance", 0.35f));
    layout.add (amountParameter ("width", "Stereo width", 0.7f));
    layout.add (amountParameter ("roomSize", "Room size", 0.4f));
    layout.add (amountParameter ("roomAmount", "Room amount", 0.25f));
    layout.add (std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { "transpose", 1 }, TRANS ("Transpose"), -24, 24, 0,
        juce::AudioParameterIntAttributes().withLabel (TRANS ("semitones"))));
    layout.add (plainParameter ("dynamics", "Touch dynamics", 0.5f, 2.5f, 0.01f, 1.4f,
                                Attributes().withStringFromValueFunction (asFactor)));
    layout.add (plainParameter ("actionNoise", "Action noise", 0.0f, 3.0f, 0.01f, 1.0f,
                                Attributes().withStringFromValueFunction (asFactor)));
    layout.add (
        plainParameter ("trebleLevel", "Treble strings", -6.0f, 12.0f, 0.1f, 4.0f, Attributes().withLabel ("dB")));
    layout.add (plainParameter ("bassLevel", "Bass strings", -12.0f, 6.0f, 0.1f, 0.0f, Attributes().withLabel ("dB")));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "lid", 1 }, TRANS ("Lid"),
                                                              juce::StringArray { "Closed", "Half open", "Open" }, 2));
    layout.add (levelParameter ("eqLow", "Bass", -12.0f, 12.0f, 0.0f));
    layout.add (levelParameter ("eqMid", "Mids", -12.0f, 12.0f, 0.0f));
    layout.add (levelParameter ("eqHigh", "Treble", -12.0f, 12.0f, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "compOn", 1 }, TRANS ("Comp"), false));
    layout.add (levelParameter ("compThreshold", "Threshold", -40.0f, 0.0f, -18.0f));
    {
        juce::NormalisableRange<float> range (1.0f, 10.0f, 0.1f);
        range.skew = 0.5f;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "compRatio", 1 }, TRANS ("Ratio"),
                                                                 range, 3.0f,
                                                                 Attributes().withStringFromValueFunction (asRatio)));
    }
    layout.add (timeParameter ("compAttack", "Attack", 1.0f, 100.0f, 15.0f));
    layout.add (timeParameter ("compRelease", "Release", 20.0f, 1000.0f, 200.0f));
    layout.add (levelParameter ("compMakeup", "Make-up", 0.0f, 18.0f, 0.0f));
    layout.add (plainParameter ("volume", "Volume", -24.0f, 12.0f, 0.1f, 0.0f, Attributes().withLabel ("dB")));
    return layout;
}
} // namespace nq::piano
