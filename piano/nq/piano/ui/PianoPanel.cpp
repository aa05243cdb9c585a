/*
 * Builds the description of the piano's control panel as plain data, so nothing is drawn here. Two
 * small helpers translate the texts and fill in the structs, and describePanel() appends the
 * sections in the order in which they are meant to appear. The first section holds a custom view,
 * the drawing of the instrument; the others hold controls tied to parameters by id. Two of the
 * lambdas stored in the result capture the processor, so the description must not be used after
 * the processor is gone.
 */
#include "nq/piano/board/BoardFile.h"
#include "nq/piano/ui/InstrumentView.h"
#include "nq/piano/PianoProcessor.h"

#include <cmath>

namespace nq::piano
{
namespace
{
using plugins::ui::Control;
using plugins::ui::PanelDescription;
using plugins::ui::Section;

// Callers pass the untranslated text, which is also the key for the lookup. The id is stored as it
// stands, because it names a parameter and must stay the same in every language.
Control control (const char* id, const char* text, const char* tooltip = "")
{
    Control c;
    c.parameterId = id;
    c.text = juce::translate (text);
    // An empty tooltip skips the lookup and stays an empty string, as for "Model".
    c.tooltip = *tooltip != 0 ? juce::translate (tooltip) : juce::String();
    return c;
}

Section section (const char* title, std::vector<Control> controls)
{
    // The values are matched to the members of Section by position, so a change in the order of
    // those members has to be followed here. The list of controls is moved in, not copied.
    return { juce::translate (title), std::move (controls), {}, 220, {} };
}
} // namespace

PanelDescription PianoProcessor::describePanel()
{
    // Read afresh on every call: the drawing's height follows the model selected now.
    const auto* modelValue = getParameterState().getRawParameterValue ("model");
    // The parameter's raw value is a float, so 2.0 becomes index 2. If no parameter has this id
    // the pointer is null and the first model is taken.
    const int index = modelValue != nullptr ? (int)std::trunc (modelValue->load()) : 0;
    // The clamp comes before the cast, so an index of 5 is looked up as 2 and never turns into a
    // ModelKind beyond the third.
    const bool upright = boardData (static_cast<ModelKind> (juce::jlimit (0, 2, index))).upright;

    PanelDescription panel;
    panel.title = "Sostavo";

    Section instrument;
    instrument.title = juce::translate ("Instrument");
    // This is a factory: each call makes a new view, and the caller owns it. The view holds on to
    // the processor by reference.
    instrument.customView = [this]
    { return std::unique_ptr<juce::Component> (std::make_unique<ui::InstrumentView> (*this)); };
    // The height is fixed at the time of the call, so after a change between an upright and
    // another model the panel has to be described again.
    instrument.customViewHeight = upright ? 360 : 410;
    panel.sections.push_back (std::move (instrument));

    panel.sections.push_back (section (
        "Body and soundboard",
        { control ("model", "Model"),
          control ("warmth", "Warmth", "How much the soundboard absorbs high frequencies: warm and dark to bright"),
          control ("soundboard", "Soundboard",
                   "Share of the sound that comes through the soundboard; the rest is the bare string") }));
    panel.sections.push_back (
        section ("Hammer", { control ("hardness", "Hardness"), control ("hammerWidth", "Hammer width"),
                             control ("velocityCurve", "Velocity curve") }));
    panel.sections.push_back (
        section ("Strings", { control ("unison", "Unison detune"), control ("inharmonicity", "Inharmonicity"),
                              control ("sustain", "Sustain"), control ("trebleDamping", "Treble damping") }));
    panel.sections.push_back (
        section ("Lid, action and touch",
                 { control ("lid", "Lid",
                            "Closed: darker, boxier, quieter and narrower. Half open: in between. "
                            "Open: the full sound. The switch on the instrument does the same."),
                   control ("actionNoise", "Action noise",
                            "Loudness of the mechanics: keys knocking on the keybed, keys and "
                            "hammers falling back, dampers and pedal. 0 turns them off."),
                   control ("bassLevel", "Bass strings",
                            "Level of the low strings: full effect up to C2, fading out towards C3"),
                   control ("trebleLevel", "Treble strings",
                            "Level of the high strings: full effect from C6 up, fading out towards F#4"),
                   control ("dynamics", "Touch dynamics",
                            "How strongly touch changes loudness and tone. Turn up if your "
                            "keyboard sends a narrow velocity range.") }));
    panel.sections.push_back (
        section ("Microphone", { control ("micPosition", "Position"), control ("micDistance", "Distance"),
                                 control ("width", "Stereo width") }));
    panel.sections.push_back (
        section ("Room", { control ("roomSize", "Room size"), control ("roomAmount", "Room amount") }));
    panel.sections.push_back (section ("Tone control", { control ("eqLow", "Bass", "Shelf below 120 Hz"),
                                                         control ("eqMid", "Mids", "Broad band around 900 Hz"),
                                                         control ("eqHigh", "Treble", "Shelf above 3.5 kHz") }));
    // The last entry is a meter, not a parameter. Its lambda asks the output stage for the gain
    // reduction each time it is called, so it follows the signal while the rest of the description
    // stays as built.
    panel.sections.push_back (section (
        "Compressor",
        { control ("compOn", "On", "Evens out loud and soft after the instrument, like on a mixing desk"),
          control ("compThreshold", "Threshold", "Level above which the compressor turns down"),
          control ("compRatio", "Ratio", "How strongly it turns down above the threshold"),
          control ("compAttack", "Attack", "How fast it reacts: short tames the hammer attack, long lets it through"),
          control ("compRelease", "Release", "How fast it lets go again"),
          control ("compMakeup", "Make-up", "Gain after compression"),
          plugins::ui::reductionMeter ([this] { return outputStage.getGainReductionDb(); }) }));
    panel.sections.push_back (section ("Output", { control ("volume", "Volume") }));
    return panel;
}
} // namespace nq::piano
