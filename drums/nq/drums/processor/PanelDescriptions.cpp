/*
 * Describes the drum panels as data: the room and master page, a page for one piece and a page for
 * one effects strip. The descriptions name parameters by id and carry captions and tooltips. Which
 * controls a piece gets depends on its family, and a last pass over the finished page shortens
 * their captions. Model text and gain reduction are callbacks into the processor, so they show the
 * state at the time of the call.
 */
#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/processor/NumberText.h"
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/processor/ParameterIds.h"

#include "nq/plugins/i18n/Format.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace nq::drums
{
namespace
{
using plugins::ui::Control;
using plugins::ui::PanelDescription;
using plugins::ui::Section;

// Joins the piece and the name into the parameter id and leaves the caption empty. describePiece
// relies on that: it fills in only captions that are still empty. The tooltip must arrive already
// translated, unlike the title that section() takes.
Control pieceKnob (Piece piece, const char* name, const juce::String& tooltip)
{
    Control control;
    control.parameterId = parameterIds::piece (piece, name);
    control.tooltip = tooltip;
    return control;
}

// Shows a fixed line of text and belongs to no parameter, so the caption pass in describePiece
// skips it by its kind.
Control textDisplay (const juce::String& text)
{
    Control control;
    control.kind = Control::display;
    control.text = text;
    return control;
}

// Translates the title itself, so callers pass the English key. The controls are taken by value
// and moved on, which lets callers hand over a vector they built step by step.
Section section (const char* title, std::vector<Control> controls)
{
    return { juce::translate (title), std::move (controls), {}, 220, {} };
}

/** The text before the first occurrence of the separator, or all of it. */
juce::String before (const juce::String& text, const char* separator)
{
    // indexOf gives -1 when the separator is missing, and the text then comes back whole. With ","
    // the text "Studio kit, stereo" becomes "Studio kit"; a separator at position 0 gives an empty
    // string.
    const int at = text.indexOf (separator);
    return at < 0 ? text : text.substring (0, at);
}
} // namespace

PanelDescription DrumsProcessor::describePanel()
{
    // The Room page has the room for whole captions ("Overhead Spacing", "Room Mic Distance").
    const auto knob = [] (const char* id, const char* tooltip)
    {
        auto control = plugins::ui::knobWithTooltip (id, tooltip);
        control.wholeText = true;
        return control;
    };
    PanelDescription panel;
    panel.title = "Kettavo";
    // Controls appear here by parameter id alone. The ids must match those SettingsReader looks
    // up, or a knob and the sound it should change drift apart.
    panel.sections.push_back (
        section ("Room", { knob ("room.type", "Small studio, large studio, wood room, large ambience, warehouse"),
                           knob ("room.size", "Scales all dimensions: larger = later, longer"),
                           knob ("room.damping", "Wall absorption: more = shorter, drier") }));
    panel.sections.push_back (section (
        "Overheads",
        { knob ("oh.pattern", "AB: two omnis spaced apart (wide); XY: coincident (pinpoint); ORTF: in between"),
          knob ("oh.height", "Height above the cymbals: lower = more cymbals, higher = more kit and room"),
          knob ("oh.spacing", "Spacing of the AB mics: wider = wider stereo image"),
          knob ("room.ohAmbience", "How much room the overheads pick up") }));
    panel.sections.push_back (section (
        "Room Mics", { knob ("room.distance", "Distance in front of the kick: farther = later, more diffuse, darker"),
                       knob ("room.compression", "Compressor on the room mics: brings up the reverb tail"),
                       knob ("mics.bleed", "How much the close mics pick up of the other pieces") }));
    panel.sections.push_back (
        section ("Play and Master",
                 { knob ("kit.variation", "Every hit lands slightly differently: position and force vary"),
                   knob ("kit.velocityCurve", "Velocity response: below 1 gets loud more easily, above 1 more finesse"),
                   knob ("master.volume", "Volume of the master") }));
    return panel;
}

// Tells whether at least one of the strip's five effects is switched on, and stops at the first it
// finds. Switches are stored as floats, so 0.5 divides off from on, the same threshold
// SettingsReader uses. An id without a parameter counts as off. Strip numbers follow
// parameterIds::effect, so one past the channels means the master.
bool DrumsProcessor::hasActiveEffects (std::size_t strip)
{
    for (const char* name : { "gate", "eq", "comp", "trans", "sat" })
        if (const auto* value = getParameterState().getRawParameterValue (parameterIds::effect (strip, name));
            value != nullptr && value->load() >= 0.5f)
            return true;
    return false;
}

// Adds the sections in the order they are shown. Knobs that only make sense for some families are
// added under a condition, so a page has no control for a parameter its piece has no use for. The
// captions are set at the end, once the sections are complete.
PanelDescription DrumsProcessor::describePiece (Piece piece)
{
    const auto& info = pieceInfo (piece);
    const Family family = info.family;
    // Percussion is neither drum nor metal. It therefore gets no muffling, head, stick, wires,
    // port or cymbal controls, only the ones common to the families.
    const bool drum = family == Family::kick || family == Family::snare || family == Family::tom;
    const bool metal = family == Family::hihat || family == Family::cymbal;
    const auto t = [] (const char* text) { return juce::translate (text); };

    PanelDescription panel;
    panel.title = t (info.name);

    Control status;
    status.kind = Control::status;
    // The text is worked out when the callback runs, not here, so it follows later changes of
    // model, tuning and source. The callback holds a plain pointer to the processor and must not
    // be called after the processor is gone.
    status.statusText = [this, piece] { return describeModel (piece); };
    panel.sections.push_back (section (
        "Model",
        { pieceKnob (piece, "source",
                     t ("Recording: measured hits of a real kit, physically altered; Model: purely calculated")),
          pieceKnob (piece, "model", t ("Build of the model: shell, size, heads or alloy")), status }));

    std::vector<Control> tuning { pieceKnob (piece, "tune",
                                             t ("Head tension or size: higher or lower, in semitones")) };
    if (drum)
        tuning.push_back (pieceKnob (piece, "muffling", t ("Damping ring, gel, pillow: fewer overtones, shorter")));
    panel.sections.push_back (section ("Tuning", std::move (tuning)));

    // Built once because both branches use it: drums show the decay among the head controls, while
    // the other families get it as the only knob of a "Sound" section.
    const auto decay = pieceKnob (piece, "decay", t ("Decay time of all vibrations"));
    if (drum)
        panel.sections.push_back (section (
            "Head", { pieceKnob (piece, "head",
                                 t ("Head type: single-ply bright and open, double-ply fat, oil short, calfskin warm")),
                      pieceKnob (piece, "resoTune", t ("Tuning of the resonant head: changes body and decay")), decay,
                      pieceKnob (piece, "glide", t ("Loud hits start higher and fall to the tuning")) }));
    else
        panel.sections.push_back (section ("Sound", { decay }));

    std::vector<Control> strike;
    // Percussion has no stick choice. For the kick the same "stick" parameter selects the beater,
    // so only its tooltip differs.
    if (family != Family::perc)
        strike.push_back (pieceKnob (piece, "stick",
                                     family == Family::kick ? t ("Beater: felt round, wood and plastic with click")
                                                            : t ("Stick: wood, nylon (brighter), rods, felt mallet")));
    strike.push_back (pieceKnob (piece, "strike",
                                 metal ? t ("Where the stick hits: bell, bow, edge")
                                       : t ("Where the stick hits: center full and short, rim rich in overtones")));
    panel.sections.push_back (section ("Strike", std::move (strike)));

    // The branches exclude each other: snare wires, the kick's resonant head or the cymbal
    // controls. Toms and percussion match none of them and get no extra section here.
    if (family == Family::snare)
        panel.sections.push_back (
            section ("Snare Wires",
                     { pieceKnob (piece, "wires", t ("Snare wires on or off")),
                       pieceKnob (piece, "wireTension", t ("Loose: rattles early and long; tight: short and crisp")),
                       pieceKnob (piece, "sympathy", t ("How strongly kick and toms make the snare wires vibrate")) }));
    else if (family == Family::kick)
        panel.sections.push_back (section (
            "Resonant Head",
            { pieceKnob (piece, "port",
                         t ("Port hole in the resonant head: shorter, more punch, Kick Out hears the shell")),
              pieceKnob (piece, "portSize", t ("Size of the hole: shifts the Helmholtz resonance of the shell")) }));
    else if (metal)
    {
        std::vector<Control> cymbal {
            pieceKnob (piece, "weight", t ("Thickness: heavy = higher, more ping, less bloom")),
            pieceKnob (piece, "bloom", t ("Energy cascade: how strongly the cymbal swells after the hit"))
        };
        // Only the hi-hat has a pedal gap; the other cymbals stop at weight and bloom.
        if (family == Family::hihat)
            cymbal.push_back (
                pieceKnob (piece, "gap", t ("Gap between the cymbals with the pedal open; small = more sizzle")));
        panel.sections.push_back (section ("Cymbal", std::move (cymbal)));
    }

    std::vector<Control> microphone {
        pieceKnob (piece, "micType", t ("Type: frequency response and proximity effect")),
        pieceKnob (piece, "micDistance", t ("Close: louder, more bass and overtones; far: rounder, more bleed"))
    };
    // The position between center and rim is offered for drum heads only. SettingsReader has a
    // fallback of its own for pieces where this parameter does not exist.
    if (drum)
        microphone.push_back (pieceKnob (
            piece, "micPosition", t ("Over the head center: fuller tone; toward the rim: more overtones and ring")));
    panel.sections.push_back (section ("Microphone", std::move (microphone)));

    std::vector<Control> zones;
    // A piece can answer to several notes, so each of its zones gives one line with the note
    // number and the translated name, in the order of the zone table.
    for (const auto& zone : allZones())
        if (zone.piece == piece)
            zones.push_back (textDisplay (juce::String (zone.note) + " " + t (zone.name)));
    panel.sections.push_back (section ("Strike zones (MIDI note)", std::move (zones)));

    // The inspector shows one piece under its name: its captions need not repeat the piece's
    // prefix ("SN Tuning"), which hosts list to tell the pieces apart. It has the room to show every
    // caption and choice whole ("Recording (measured)", "Mic Center ↔ Edge").
    const auto prefix = juce::String (piecePrefix (piece)) + " ";
    // This must come after the last push_back, since sections added later would keep an empty
    // caption. For the snare, "SN Tuning" starts with "SN " and becomes "Tuning". A name without
    // the prefix leaves the caption empty, and a caption that is already set stays. Only parameter
    // controls take part; the status line and the zone texts have no parameter to ask for a name.
    for (auto& group : panel.sections)
        for (auto& control : group.controls)
            if (control.kind == Control::parameter)
            {
                control.wholeText = true;
                if (auto* parameter = getParameterState().getParameter (control.parameterId);
                    parameter != nullptr && control.text.isEmpty())
                    if (const auto name = parameter->getName (64); name.startsWith (prefix))
                        control.text = name.substring (prefix.length());
            }
    return panel;
}

// Gives one line on what the piece currently sounds from: the source of a recording, the pitch of
// percussion, the alloy and thickness of a cymbal, or the size, material and tuning of a drum. The
// first case that fits returns.
juce::String DrumsProcessor::describeModel (Piece piece) const
{
    // Reads the settings of the whole kit and keeps one piece, so the line is based on the same
    // converted values as any other user of the reader.
    const auto settings = settingsReader.read().pieces[static_cast<std::size_t> (piece)];
    const auto family = pieceInfo (piece).family;
    // The short recording line needs three things: the user prefers the recording, one exists, and
    // there is no body for the piece. With a body the text goes on to the model description, and a
    // drum names the body's source at its end.
    if (settings.preferMeasured && kit.hasMeasurement (piece) && !kit.hasBodyFor (piece))
        return plugins::i18n::format (juce::translate ("Recording: {source}, CC BY 4.0"),
                                      { { "source", before (kit.measurementSource (piece), ",") } });

    // Turns semitones into a frequency ratio: +12 gives 2, 0 gives 1 and -12 gives 0.5. Percussion
    // and drums multiply their pitch by it; the cymbal line does not use it.
    const double factor = std::exp2 (static_cast<double> (settings.tune) / 12.0);
    if (family == Family::perc)
        return roundedText (factor * percModels()[clampIndex (settings.model, percModels().size())].fundamental) +
               " Hz";
    if (family == Family::hihat || family == Family::cymbal)
    {
        // Hi-hat, ride and effects cymbal have tables of their own, and any other cymbal falls
        // through to the crash models. The index is clamped against the chosen table, as the
        // tables need not be equally long.
        const auto models =
            piece == Piece::hihat
                ? hihatModels()
                : (piece == Piece::ride ? rideModels() : (piece == Piece::fx ? fxModels() : crashModels()));
        const auto& model = models[clampIndex (settings.model, models.size())];
        // The weight scales the thickness of the model: a weight of 1.5 on a thickness of 1.0
        // shows "1.50 mm".
        return juce::translate (alloyData (model.alloy).name) + ", " +
               fixedText (static_cast<double> (settings.weight) * model.thickness, 2) + " mm";
    }

    // For toms the second argument is the distance from tom1, so tom1 passes 0 and the next value
    // in the enum passes 1. This needs the toms to stand next to each other in Piece.
    const DrumModel model =
        family == Family::kick
            ? kickModels()[clampIndex (settings.model, kickModels().size())]
            : (family == Family::snare
                   ? snareModels()[clampIndex (settings.model, snareModels().size())]
                   : tomModel (settings.model, static_cast<int> (piece) - static_cast<int> (Piece::tom1)));
    // The placeholders have names so that a translation can put them in another order. The
    // diameter is written without trailing zeros and the depth with one decimal, as in "22x16.0".
    // The head frequency includes the tuning: 60 Hz at +12 semitones shows as 120 Hz.
    auto text = plugins::i18n::format (juce::translate ("{diameter}x{depth}\" {material}, head {tuning} Hz"),
                                       { { "diameter", generalText (model.diameter) },
                                         { "depth", fixedText (model.depth, 1) },
                                         { "material", juce::translate (materialData (model.material).name) },
                                         { "tuning", roundedText (factor * model.tuning) } });
    // The separator is given as UTF-8 bytes, so it has to go through fromUTF8; the plain String
    // constructor expects ASCII. The two nested cuts keep the source up to the first " (" or ",",
    // whichever comes earlier: "Studio kit (stereo), close" becomes "Studio kit".
    if (kit.hasBodyFor (piece))
        text << juce::String::fromUTF8 (" \xc2\xb7 ")
             << plugins::i18n::format (juce::translate ("from {source}, CC BY 4.0"),
                                       { { "source", before (before (kit.bodySource (piece), " ("), ",") } });
    return text;
}

// Works for channel strips and the master alike, because the ids and the title both come from the
// strip number. The equaliser has no section here, although hasActiveEffects counts its switch.
PanelDescription DrumsProcessor::describeEffects (std::size_t strip)
{
    // Labels and tooltips are passed in English and translated here. The check on the first
    // character keeps an empty label out of the translation. The strip is captured by value, so
    // the lambda does not depend on the argument.
    const auto control = [strip] (const char* name, const char* label, const char* tooltip)
    {
        Control c;
        c.parameterId = parameterIds::effect (strip, name);
        c.text = label[0] != 0 ? juce::translate (label) : juce::String();
        c.tooltip = juce::translate (tooltip);
        return c;
    };
    PanelDescription panel;
    panel.title = effectStripName (strip);
    panel.sections.push_back (section (
        "Gate", { control ("gate", "", "Gate on or off: mutes the channel between hits (bleed from the other pieces)"),
                  control ("gateThreshold", "Threshold", "Level above which the gate opens"),
                  control ("gateRelease", "Release",
                           "How fast the gate closes after the hit: short cuts the ring, long lets the drum decay") }));
    panel.sections.push_back (section (
        "Transients", { control ("trans", "", "Transient shaper on or off"),
                        control ("transAttack", "Attack", "More or less stick attack, independent of the level"),
                        control ("transSustain", "Sustain", "Longer or shorter ring after the hit") }));
    panel.sections.push_back (section (
        "Saturation", { control ("sat", "", "Saturation on or off"),
                        control ("satDrive", "Drive",
                                 "Drive into a soft tube-like curve: density and harmonics, level stays similar") }));
    // The meter asks the mixer for the strip's current gain reduction at each call. Like the model
    // status it holds a pointer to the processor, which must outlive the use of the panel.
    auto meter = plugins::ui::reductionMeter ([this, strip] { return kit.getMixer().readGainReductionDb (strip); });
    panel.sections.push_back (section (
        "Compressor", { control ("comp", "", "Compressor on or off"),
                        control ("compThreshold", "Threshold", "Level above which the compressor reduces the gain"),
                        control ("compRatio", "Ratio", "How strongly levels above the threshold are reduced"),
                        control ("compAttack", "Attack", "Slow lets the stick attack through, fast tames it"),
                        control ("compRelease", "Release", "How fast the gain comes back: short pumps, long is smooth"),
                        control ("compMakeup", "Makeup", "Gain after compression"), meter }));
    return panel;
}
} // namespace nq::drums
