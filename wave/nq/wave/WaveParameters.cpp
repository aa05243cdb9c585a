/*
 * Defines the synth's parameters with their ids, names, ranges, defaults and value texts, and maps
 * modulation numbers to names and parameter ids. The WaveParameters constructor adds each
 * parameter to a table and keeps the returned handle for reading the value later; createLayout
 * builds such an object to fill the host layout. The modulation choice lists are filled by the
 * same name functions in enum order. Names are translated while the object is built, so the
 * language has to be set before that.
 */
#include "nq/wave/WaveParameters.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/circuit/OutputStageParts.h"
#include "nq/wave/engine/FactoryWavetables.h"

#include "nq/plugins/ParameterTable.h"
#include "nq/plugins/i18n/Format.h"

#include <cmath>
#include <cstdio>

namespace nq::wave
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using TextFunction = juce::String (*) (float value, int maximumLength);

juce::String fixed (float value, int decimals) { return juce::String (static_cast<double> (value), decimals); }

// The unnamed int is the maximum length that TextFunction passes; these formatters ignore it.
// 0.756 becomes 76 %.
juce::String asPercent (float value, int) { return juce::String (juce::roundToInt (value * 100.0f)) + " %"; }
juce::String asCents (float value, int) { return juce::String (juce::roundToInt (value)) + " ct"; }
juce::String asRate (float value, int) { return fixed (value, 2) + " Hz"; }
juce::String asDecibels (float value, int) { return fixed (value, 1) + " dB"; }
juce::String asOctaves (float value, int) { return fixed (value, 1) + " oct"; }

juce::String asPan (float value, int)
{
    // Rounding comes before the test for the centre, so 0.004 shows as C, while -0.25 gives L 25.
    const int r = juce::roundToInt (value * 100.0f);
    if (r == 0)
        return "C";
    return r < 0 ? "L " + juce::String (-r) : "R " + juce::String (r);
}

juce::String asMilliseconds (float value, int)
{
    // 1500 reads 1.50 s, while 250 reads 250 ms.
    if (value >= 1000.0f)
        return fixed (value / 1000.0f, 2) + " s";
    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String asHertz (float value, int)
{
    if (value >= 1000.0f)
        return fixed (value / 1000.0f, 2) + " kHz";
    return juce::String (juce::roundToInt (value)) + " Hz";
}

juce::String asSemitones (float value, int)
{
    // Whole steps drop the decimals, so 7 reads 7 st and 2.5 reads 2.50 st. The small tolerance
    // lets a value that is a hair off after normalising still count as whole.
    if (std::abs (value - std::round (value)) < 0.005f)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%g", static_cast<double> (value));
        return juce::String (text) + " st";
    }
    return fixed (value, 2) + " st";
}

using Spec = plugins::ParameterSpec;

Spec number (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue,
             TextFunction text)
{
    return Spec::number (id, name, range, defaultValue).withText (text);
}

// An interval of 0 leaves the value stepless; the last 1 is the skew, which keeps the travel
// straight.
juce::NormalisableRange<float> linear (float low, float high, float interval = 0.0f)
{
    return { low, high, interval, 1.0f };
}

// Bends the range so that centre sits at half travel: the cutoff range 20 to 20000 with centre 640
// gives 640 Hz at normalised 0.5. The centre has to lie strictly between low and high.
juce::NormalisableRange<float> centred (float low, float high, float centre)
{
    juce::NormalisableRange<float> range (low, high);
    range.setSkewForCentre (centre);
    return range;
}

using plugins::i18n::numbered;

juce::StringArray translated (std::initializer_list<const char*> texts)
{
    juce::StringArray out;
    for (const auto* t : texts)
        out.add (juce::translate (t));
    return out;
}

// Names and, below, parameter ids for the six modulated controls of an oscillator. Both arrays are
// read with the same index, so they must stay in step: Pitch pairs with semi, Stereo with spread.
constexpr std::array<const char*, 6> targetControls { "Position", "Pitch", "Level", "Pan", "Detune", "Stereo" };
constexpr std::array<const char*, 6> targetIds { "pos", "semi", "level", "pan", "detune", "spread" };
constexpr std::array<const char*, 10> otherTargets {
    "Sub level",       "Noise level", "Cutoff", "Resonance",         "Drive",
    "Envelope amount", "Pitch",       "Master", "LFO {number} rate", "LFO {number} rate"
};
// Entry 0 belongs to target 19, in the same order as otherTargets: target 25 reads entry 6, Pitch
// and voice.pitch.
constexpr std::array<const char*, 10> otherTargetIds { "sub.level",  "noise.level", "vcf1.cutoff", "vcf1.resonance",
                                                       "vcf1.drive", "vcf1.env",    "voice.pitch", "master.volume",
                                                       "lfo1.rate",  "lfo2.rate" };
// Indexed by source number like the names in sourceName: Envelope 2 follows the empty None entry,
// and Envelope 1 sits at 8. These labels are not translated.
constexpr std::array<const char*, 13> sourceShortNames { "",    "E2", "L1", "L2", "VEL", "MW", "KEY",
                                                         "RND", "E1", "M1", "M2", "M3",  "M4" };
} // namespace

// Indices start at 0 and ids at 1: index 0 with pos gives osc1.pos. Panel, parameter table and
// target lookup all build oscillator ids here, so they agree on the format.
juce::String WaveProcessor::oscillatorId (int index, const char* control)
{
    return "osc" + juce::String (index + 1) + "." + control;
}

// otherTargetIds spells out lfo1.rate and lfo2.rate, so a change to this format has to be made
// there too.
juce::String WaveProcessor::lfoId (int index, const char* control)
{
    return "lfo" + juce::String (index + 1) + "." + control;
}

juce::String WaveProcessor::modulationId (int index, const char* field)
{
    return "mod" + juce::String (index + 1) + "." + field;
}

juce::String WaveProcessor::macroId (int index) { return "macro" + juce::String (index + 1) + ".value"; }

juce::String WaveProcessor::sourceName (engine::ModSource source)
{
    static constexpr std::array<const char*, 9> names { "None",      "Envelope 2", "LFO 1",  "LFO 2",     "Velocity",
                                                        "Mod wheel", "Key",        "Random", "Envelope 1" };
    const int s = engine::index (source);
    // An unknown number gives an empty text, whereas 0 gives the word None.
    if (s < 0 || s > 12)
        return {};
    // Sources 9 to 12 are the macros, so 9 becomes Macro 1.
    if (s >= 9)
        return numbered ("Macro {number}", s - 8);
    return juce::translate (names[static_cast<std::size_t> (s)]);
}

juce::String WaveProcessor::sourceShortName (engine::ModSource source)
{
    const int s = engine::index (source);
    return s < 0 || s > 12 ? juce::String() : juce::String (sourceShortNames[static_cast<std::size_t> (s)]);
}

// Targets 1 to 18 are three oscillators of six controls each, 19 to 26 are single controls, and 27
// and 28 are the LFO rates. 0 and numbers out of range read None.
juce::String WaveProcessor::targetName (engine::ModTarget target)
{
    const int t = engine::index (target);
    if (t < 1 || t > 28)
        return juce::translate ("None");
    // For target 10, 9 / 6 + 1 = 2 and 9 % 6 = 3, which gives Osc 2 with Pan.
    if (t <= 18)
        return plugins::i18n::format (
            juce::translate ("Osc {number} {control}"),
            { { "number", juce::String ((t - 1) / 6 + 1) },
              { "control", juce::translate (targetControls[static_cast<std::size_t> ((t - 1) % 6)]) } });
    if (t >= 27)
        return numbered ("LFO {number} rate", t - 26);
    return juce::translate (otherTargets[static_cast<std::size_t> (t - 19)]);
}

// Uses the same numbering as targetName, so target 10 gives osc2.pan and 28 gives lfo2.rate. With
// no target the id is empty.
juce::String WaveProcessor::targetParameterId (engine::ModTarget target)
{
    const int t = engine::index (target);
    if (t < 1 || t > 28)
        return {};
    if (t <= 18)
        return oscillatorId ((t - 1) / 6, targetIds[static_cast<std::size_t> ((t - 1) % 6)]);
    return otherTargetIds[static_cast<std::size_t> (t - 19)];
}

// Inverts targetParameterId by trying each target in turn, so the two cannot disagree. A parameter
// that is no modulation target, such as chorus.mix, gives None.
engine::ModTarget WaveProcessor::targetForParameter (const juce::String& id)
{
    for (int t = 1; t <= 28; ++t)
        if (targetParameterId (static_cast<engine::ModTarget> (t)) == id)
            return static_cast<engine::ModTarget> (t);
    return engine::ModTarget::None;
}

WaveParameters::WaveParameters()
{
    auto& t = table;
    juce::StringArray tables;
    // The wavetable choice follows the order of factoryWavetables, so a new table in the middle
    // would shift the index of those after it.
    for (const auto& w : engine::factoryWavetables())
        tables.add (juce::String::fromUTF8 (w.name.data(), static_cast<int> (w.name.size())));

    // The whole phrase goes through translate with placeholders, so a language can reorder number
    // and control.
    const auto oscName = [] (int number, const char* control)
    {
        return plugins::i18n::format (
            juce::translate ("Osc {number} {control}"),
            { { "number", juce::String (number) }, { "control", juce::translate (control) } });
    };
    using P = WaveProcessor;
    for (int i = 0; i < 3; ++i)
    {
        const int n = i + 1;
        auto& o = oscillators[static_cast<std::size_t> (i)];
        o.table = t.addIndex (Spec::choice (P::oscillatorId (i, "table"), oscName (n, "Wavetable"), tables, 0));
        o.position =
            t.add (number (P::oscillatorId (i, "pos"), oscName (n, "Position"), linear (0, 1), 0.4f, asPercent));
        o.octave = t.addIndex (Spec::integer (P::oscillatorId (i, "octave"), oscName (n, "Octave"), -3, 3, 0));
        o.semitones = t.add (
            number (P::oscillatorId (i, "semi"), oscName (n, "Semitones"), linear (-12, 12, 1), 0.0f, asSemitones));
        o.fine = t.add (number (P::oscillatorId (i, "fine"), oscName (n, "Fine"), linear (-100, 100), 0.0f, asCents));
        // Just the first oscillator has a level above zero by default; the other two start at 0 %.
        o.level = t.add (number (P::oscillatorId (i, "level"), oscName (n, "Level"), linear (0, 1),
                                 i == 0 ? 0.8f : 0.0f, asPercent));
        o.pan = t.add (number (P::oscillatorId (i, "pan"), oscName (n, "Pan"), linear (-1, 1), 0.0f, asPan));
        o.unison = t.addIndex (Spec::integer (P::oscillatorId (i, "unison"), oscName (n, "Unison"), 1, 8, 1));
        o.detune =
            t.add (number (P::oscillatorId (i, "detune"), oscName (n, "Detune"), linear (0, 1), 0.2f, asPercent));
        o.spread =
            t.add (number (P::oscillatorId (i, "spread"), oscName (n, "Stereo"), linear (0, 1), 0.5f, asPercent));
    }

    const auto tr = [] (const char* text) { return juce::translate (text); };
    subLevel = t.add (number ("sub.level", tr ("Sub level"), linear (0, 1), 0.0f, asPercent));
    subShape = t.addIndex (Spec::choice ("sub.shape", tr ("Sub shape"), translated ({ "Sine", "Square" }), 0));
    noiseLevel = t.add (number ("noise.level", tr ("Noise level"), linear (0, 1), 0.0f, asPercent));
    cutoff = t.add (number ("vcf1.cutoff", tr ("Cutoff"), centred (20, 20000, 640), 2400.0f, asHertz));
    resonance = t.add (number ("vcf1.resonance", tr ("Resonance"), linear (0, 1), 0.2f, asPercent));
    envelopeAmount = t.add (number ("vcf1.env", tr ("Envelope amount"), linear (0, 6), 2.0f, asOctaves));
    keyTracking = t.add (number ("vcf1.keytrack", tr ("Key tracking"), linear (0, 1), 0.5f, asPercent));
    filterDrive = t.add (number ("vcf1.drive", tr ("Drive"), linear (-12, 24), 0.0f, asDecibels));

    // The unit of defaultValue depends on the row: milliseconds for times, a fraction from 0 to 1
    // for sustain.
    struct EnvelopeRow
    {
        const char* id;
        const char* name;
        float defaultValue;
    };
    // The row order carries meaning: the loop takes the envelope from i / 4 and the stage from i %
    // 4. Row 6 gives 6 / 4 = 1 and 6 % 4 = 2, the sustain of the second envelope. Inserting or
    // swapping a row would attach handles to the wrong stage.
    const std::array<EnvelopeRow, 8> envelopeRows { { { "env1.attack", "Amp attack", 4.0f },
                                                      { "env1.decay", "Amp decay", 600.0f },
                                                      { "env1.sustain", "Amp sustain", 0.75f },
                                                      { "env1.release", "Amp release", 300.0f },
                                                      { "env2.attack", "Filter attack", 2.0f },
                                                      { "env2.decay", "Filter decay", 500.0f },
                                                      { "env2.sustain", "Filter sustain", 0.3f },
                                                      { "env2.release", "Filter release", 300.0f } } };
    for (std::size_t i = 0; i < envelopeRows.size(); ++i)
    {
        const auto& row = envelopeRows[i];
        auto& e = envelopes[i / 4];
        // Times use bent ranges that give short values more travel: half travel is 200 ms for the
        // attack and 600 ms for decay and release.
        switch (i % 4)
        {
            case 0:
                e.attack =
                    t.add (number (row.id, tr (row.name), centred (0.5f, 8000, 200), row.defaultValue, asMilliseconds));
                break;
            case 1:
                e.decay =
                    t.add (number (row.id, tr (row.name), centred (5, 10000, 600), row.defaultValue, asMilliseconds));
                break;
            case 2:
                e.sustain = t.add (number (row.id, tr (row.name), linear (0, 1), row.defaultValue, asPercent));
                break;
            default:
                e.release =
                    t.add (number (row.id, tr (row.name), centred (5, 10000, 600), row.defaultValue, asMilliseconds));
                break;
        }
    }

    for (int i = 0; i < 2; ++i)
    {
        const auto n = static_cast<std::size_t> (i);
        // The index doubles as the default shape: LFO 1 starts as Sine and LFO 2 as Triangle.
        lfoShapes[n] =
            t.addIndex (Spec::choice (P::lfoId (i, "shape"), numbered ("LFO {number} shape", i + 1),
                                      translated ({ "Sine", "Triangle", "Saw", "Square", "Random steps" }), i));
        lfoRates[n] = t.add (number (P::lfoId (i, "rate"), numbered ("LFO {number} rate", i + 1),
                                     centred (0.02f, 30, 2), i == 0 ? 4.0f : 0.5f, asRate));
    }

    juce::StringArray sources, targets;
    // Position in each list equals the enum value that getModulation casts back to. The upper
    // bounds 12 and 28 have to agree with the checks in sourceName and targetName; higher ones
    // would add entries that are empty or read None.
    for (int s = 0; s <= 12; ++s)
        sources.add (P::sourceName (static_cast<engine::ModSource> (s)));
    for (int m = 0; m <= 28; ++m)
        targets.add (P::targetName (static_cast<engine::ModTarget> (m)));
    for (int i = 0; i < 16; ++i)
    {
        auto& slot = slots[static_cast<std::size_t> (i)];
        // Source and target default to 0, None, so a fresh state has sixteen empty slots.
        slot.source = t.addIndex (
            Spec::choice (P::modulationId (i, "source"), numbered ("Mod {number} source", i + 1), sources, 0));
        slot.target = t.addIndex (
            Spec::choice (P::modulationId (i, "target"), numbered ("Mod {number} target", i + 1), targets, 0));
        slot.amount = t.add (number (P::modulationId (i, "amount"), numbered ("Mod {number} amount", i + 1),
                                     linear (-1, 1), 0.0f, asPercent));
    }

    voiceMode =
        t.addIndex (Spec::choice ("voice.mode", tr ("Voice mode"), translated ({ "Poly", "Mono", "Legato" }), 0));
    glide = t.add (number ("voice.glide", tr ("Glide"), centred (0, 2000, 200), 0.0f, asMilliseconds));
    voicePitch = t.add (number ("voice.pitch", tr ("Pitch"), linear (-12, 12), 0.0f, asSemitones));
    for (int i = 0; i < 4; ++i)
        macros[static_cast<std::size_t> (i)] =
            t.add (number (P::macroId (i), numbered ("Macro {number}", i + 1), linear (0, 1), 0.0f, asPercent));

    chorusMix = t.add (number ("chorus.mix", tr ("Chorus mix"), linear (0, 1), 0.0f, asPercent));
    chorusRate = t.add (number ("chorus.rate", tr ("Chorus rate"), centred (0.05f, 8, 1), 0.6f, asRate));
    chorusDepth = t.add (number ("chorus.depth", tr ("Chorus depth"), linear (0, 1), 0.5f, asPercent));
    delayMix = t.add (number ("delay.mix", tr ("Delay mix"), linear (0, 1), 0.0f, asPercent));
    // Centre and default are both 375 ms, so the knob starts in the middle.
    delayTime = t.add (number ("delay.time", tr ("Delay time"), centred (20, 2000, 375), 375.0f, asMilliseconds));
    // The range ends at 0.9, so a full 100 % feedback cannot be set.
    delayFeedback = t.add (number ("delay.feedback", tr ("Delay feedback"), linear (0, 0.9f), 0.35f, asPercent));
    delayPingPong = t.addToggle (Spec::toggle ("delay.pingpong", tr ("Ping-pong"), true));
    reverbMix = t.add (number ("reverb.mix", tr ("Reverb mix"), linear (0, 1), 0.0f, asPercent));
    reverbSize = t.add (number ("reverb.size", tr ("Reverb size"), linear (0, 1), 0.5f, asPercent));
    reverbDamping = t.add (number ("reverb.damping", tr ("Reverb damping"), linear (0, 1), 0.4f, asPercent));
    masterVolume = t.add (number ("master.volume", tr ("Master"), linear (-48, 0), -12.0f, asDecibels));
    masterVoices = t.addIndex (Spec::integer ("master.voices", tr ("Voices"), 1, 8, 8));
    powerMode =
        t.addIndex (Spec::choice ("power.mode", tr ("Power amp"), translated ({ "Digital", "Transistor", "Tube" }), 0));
    powerTransistor = t.addIndex (Spec::choice ("power.transistor", tr ("Power transistor"),
                                                translated ({ "Silicon", "Germanium", "MOSFET" }), 0));
    // As with the wavetables, the stored choice is a position in tubeTypes, so its order matters.
    juce::StringArray tubes;
    for (const auto& tube : circuit::tubeTypes())
        tubes.add (juce::String (tube.name.data(), tube.name.size()));
    powerTube = t.addIndex (Spec::choice ("power.tube", tr ("Power tube"), tubes, 0));
    powerDrive = t.add (number ("power.drive", tr ("Power drive"), linear (0, 36), 12.0f, asDecibels));
    // The abbreviations stay the same in every language; Notch alone is looked up.
    filterType = t.addIndex (Spec::choice (
        "vcf1.type", tr ("Filter type"),
        juce::StringArray { "LP 24", "LP 12", "BP 12", "BP 24", "HP 12", "HP 24", juce::translate ("Notch") }, 0));
    filterCharacter = t.addIndex (
        Spec::choice ("vcf1.character", tr ("Filter character"),
                      translated ({ "Classic", "Spread", "Hot", "Open", "Deep", "Starved", "Vintage" }), 0));
    dizoAmount = t.add (number ("dizo.amount", tr ("Dizo"), linear (0, 1), 0.0f, asPercent));
}

// A temporary WaveParameters is built just for its table and is gone once the layout is filled;
// its handles are not used here.
juce::AudioProcessorValueTreeState::ParameterLayout WaveProcessor::createLayout()
{
    Layout layout;
    WaveParameters().table.addTo (layout);
    return layout;
}
} // namespace nq::wave
