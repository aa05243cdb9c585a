/*
 * Builds the full list of the plug-in's parameters: first those of each piece, then the kit-wide
 * ones, then each mixer channel and last the effect strips. Small helpers turn an id, a name, a
 * range and a default into a description and pass it to the shared parameter table, which makes
 * the parameter. Lists of choices come from the catalogs in their own order, so a choice's index
 * is its place in that catalog. A piece gets only the parameters its family has use for, so code
 * that looks up an id must expect some to be absent.
 */
#include "nq/drums/processor/DrumsLayout.h"

#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/mixer/CloseMic.h"
#include "nq/drums/processor/ParameterIds.h"
#include "nq/drums/room/RoomShape.h"
#include "nq/plugins/ParameterTable.h"

#include <cmath>

namespace nq::drums
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using Spec = plugins::ParameterSpec;
using Attributes = Spec::ValueToText;

/** The layout parameters are added to and the prefix of their display names (a piece's, a channel's or a
    strip's, or none). */
struct Group
{
    // A reference, so a group must not outlive the layout it adds to.
    Layout& layout;
    juce::String prefix;
};

using TextFunction = juce::String (*) (float);

// Wraps a plain function of the value in the two-argument form the description takes; the second
// argument is ignored.
Attributes textOf (TextFunction function)
{
    return [function] (float value, int) { return function (value); };
}

// The lambda keeps the pointer, not a copy of the text, and runs long after this call. Pass string
// literals or other text that lives as long as the parameter.
Attributes withUnit (int decimals, const char* unit)
{
    return [decimals, unit] (float value, int) { return valueText::withUnit (value, decimals, unit); };
}

// Every parameter is made by the foundation's table from its description, as every plug-in's is.
void add (Layout& layout, const Spec& spec) { layout.add (plugins::ParameterTable::makeParameter (spec.name, spec)); }

// The centre is the value that sits at the middle of the control's travel. Without one the range
// stays linear.
void addFloat (const Group& group, const juce::String& id, const juce::String& name, float minimum, float maximum,
               float defaultValue, Attributes attributes, float centre = std::numeric_limits<float>::quiet_NaN())
{
    juce::NormalisableRange<float> range (minimum, maximum);
    // The skew is ln 0.5 / ln p, where p is the centre's share of the range, so that p raised to
    // the skew is 0.5. For 0.25 to 4 with centre 1, p is 0.2 and the skew about 0.43. The default
    // NaN fails both comparisons, and the strict bounds keep p away from 0 and 1, where the
    // logarithm or the division would break down.
    if (minimum < centre && centre < maximum)
        range.skew = -0.6931472f / std::log ((centre - minimum) / (maximum - minimum));
    add (group.layout, Spec::number (id, group.prefix + name, range, defaultValue).withText (std::move (attributes)));
}

// The default is a zero-based index into the choices, so reordering a list also changes which
// entry is the default.
void addChoice (const Group& group, const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                int defaultIndex)
{
    add (group.layout, Spec::choice (id, group.prefix + name, choices, defaultIndex));
}

void addBool (const Group& group, const juce::String& id, const juce::String& name, bool defaultValue)
{
    add (group.layout, Spec::toggle (id, group.prefix + name, defaultValue));
}

// Works for any row type with a name that can be translated. The row type is deduced from the
// argument, which must therefore already be a std::span of const rows; a vector or an array would
// not match.
template <typename Row>
juce::StringArray namesOf (std::span<const Row> rows)
{
    juce::StringArray names;
    for (const auto& row : rows)
        names.add (juce::translate (row.name));
    return names;
}

// The four toms share one list and so do the two crashes, so the same index means the same model
// within each group. A value outside the cases gives an empty list.
juce::StringArray modelNames (Piece piece)
{
    switch (piece)
    {
        case Piece::kick: return namesOf (kickModels());
        case Piece::snare: return namesOf (snareModels());
        case Piece::tom1:
        case Piece::tom2:
        case Piece::tom3:
        case Piece::tom4: return namesOf (tomSeries());
        case Piece::hihat: return namesOf (hihatModels());
        case Piece::crash1:
        case Piece::crash2: return namesOf (crashModels());
        case Piece::fx: return namesOf (fxModels());
        case Piece::ride: return namesOf (rideModels());
        case Piece::perc: return namesOf (percModels());
    }
    return {};
}

// Adds one piece's parameters. The two flags pick the optional sections; a piece that is neither
// drum nor metal gets just the common ones, and percussion goes without the stick choice too.
void addPiece (Layout& layout, Piece piece)
{
    const Family family = pieceInfo (piece).family;
    const bool drum = family == Family::kick || family == Family::snare || family == Family::tom;
    const bool metal = family == Family::hihat || family == Family::cymbal;
    auto id = [piece] (const char* word) { return parameterIds::piece (piece, word); };
    const Group group { layout, juce::String (piecePrefix (piece)) + " " };

    addChoice (group, id ("source"), juce::translate ("Sound"),
               { juce::translate ("Recording (measured)"), juce::translate ("Physical model") }, 0);
    // The second crash starts on entry 1 of the list it shares with the first, so the two differ
    // by default. The ride starts on its second model as well; both lists need at least two
    // entries.
    addChoice (group, id ("model"), juce::translate ("Model"), modelNames (piece),
               piece == Piece::crash2 || piece == Piece::ride ? 1 : 0);
    addFloat (group, id ("tune"), juce::translate ("Tuning"), -12.0f, 12.0f, 0.0f, textOf (valueText::semitones));
    addFloat (group, id ("decay"), juce::translate ("Decay"), 0.25f, 4.0f, 1.0f, textOf (valueText::factor), 1.0f);
    // The escaped bytes are UTF-8, hence the explicit pointer type: a juce::String made from a
    // plain char literal expects ASCII.
    addFloat (group, id ("strike"),
              juce::translate (metal ? juce::CharPointer_UTF8 ("Bell \xe2\x86\x94 Edge")
                                     : juce::CharPointer_UTF8 ("Center \xe2\x86\x94 Edge")),
              0.0f, 1.0f, family == Family::hihat ? 0.5f : 0.3f, textOf (valueText::percent));

    if (family != Family::perc)
    {
        // The index is a place in the kick's beater list or in the hand stick list, not a value of
        // Stick, so a reader must go through the same list.
        juce::StringArray sticks;
        for (const Stick stick : family == Family::kick ? kickBeaters() : handSticks())
            sticks.add (juce::translate (stickData (stick).name));
        addChoice (group, id ("stick"), family == Family::kick ? juce::String ("Beater") : juce::translate ("Stick"),
                   sticks, 0);
    }
    if (drum)
    {
        // The extra first entry shifts the rest by one: choice 0 leaves the head to the model and
        // choice i is selectable head i - 1.
        juce::StringArray heads { juce::translate ("As model") };
        for (const HeadType head : selectableHeads())
            heads.add (juce::translate (headData (head).name));
        addChoice (group, id ("head"), juce::translate ("Batter Head"), heads, 0);
        addFloat (group, id ("resoTune"), juce::translate ("Reso Head"), -12.0f, 12.0f, 0.0f,
                  textOf (valueText::semitones));
        // The range reaches below 0, so code that uses the value must not take it for a plain 0 to
        // 1 share.
        addFloat (group, id ("muffling"), juce::translate ("Muffling"), -0.2f, 1.0f,
                  family == Family::kick ? 0.5f : 0.0f, textOf (valueText::signedPercent));
        addFloat (group, id ("glide"), juce::translate ("Pitch Drop"), 0.0f, 1.0f, 0.5f, textOf (valueText::percent));
        addFloat (group, id ("micPosition"), juce::translate (juce::CharPointer_UTF8 ("Mic Center \xe2\x86\x94 Edge")),
                  0.0f, 1.0f, 0.6f, textOf (valueText::percent));
        if (family == Family::snare)
        {
            addBool (group, id ("wires"), juce::translate ("Snare Wires"), true);
            addFloat (group, id ("wireTension"), juce::translate ("Wire Tension"), 0.0f, 1.0f, 0.5f,
                      textOf (valueText::percent));
            addFloat (group, id ("sympathy"), juce::translate ("Sympathetic Resonance"), 0.0f, 1.0f, 0.3f,
                      textOf (valueText::percent));
        }
        if (family == Family::kick)
        {
            addBool (group, id ("port"), juce::translate ("Port Hole"), true);
            addFloat (group, id ("portSize"), juce::translate ("Port Size"), 5.0f, 15.0f, 10.0f, withUnit (1, "cm"));
        }
    }
    if (metal)
    {
        // The centre puts the neutral factor 1 at mid-travel; in a linear range from 0.7 to 1.4 it
        // would sit at about 43 percent.
        addFloat (group, id ("weight"), juce::translate ("Weight"), 0.7f, 1.4f, 1.0f, textOf (valueText::factor), 1.0f);
        addFloat (group, id ("bloom"), juce::translate ("Bloom"), 0.0f, 1.0f, 0.5f, textOf (valueText::percent));
        if (family == Family::hihat)
            addFloat (group, id ("gap"), juce::translate ("Gap (Clutch)"), 0.0f, 1.0f, 0.5f,
                      textOf (valueText::percent));
    }

    juce::StringArray mics;
    for (const MicType type : allMicTypes())
        mics.add (juce::translate (micTypeData (type).name));
    // These defaults are places in the list of all microphone types: 1 for the kick, 2 for metal
    // and 0 for the others. Inserting or reordering types there changes them without a compile
    // error.
    addChoice (group, id ("micType"), juce::translate ("Microphone"), mics,
               family == Family::kick ? 1 : (metal ? 2 : 0));
    // The default depends on the piece and has to lie within 2 to 40 cm. Centre 10 gives half the
    // travel to the close positions, which fill only about a fifth of the range.
    addFloat (group, id ("micDistance"), juce::translate ("Mic Distance"), 2.0f, 40.0f, defaultMicDistanceCm (piece),
              withUnit (0, "cm"), 10.0f);
}

// Starting level in decibels and pan from -1 (left) to 1 (right) of one channel.
struct ChannelDefault
{
    float level, pan;
};

// One row per channel in the order of the Channel enumeration, which is used as the index. Too
// many rows fail to compile, but missing rows at the end silently become 0 dB and centre, so a new
// channel needs its row at the matching place.
constexpr std::array<ChannelDefault, channelCount> channelDefaults { {
    { 0, 0 },
    { -3, 0 },
    { 0, -0.25f },
    { -8, -0.25f },
    { 0, -0.1f },
    { 0, 0.15f },
    { 0, 0.5f },
    { 0, 0.7f },
    { -4, -0.6f },
    { -6, -0.5f },
    { -6, 0.4f },
    { -6, 0.8f },
    { -6, 0.7f },
    { -4, 0.3f },
    { 0, 0 },
    { -4, 0 },
} };

// These belong to no piece, channel or strip: the prefix is empty and the ids are written out in
// full here.
void addGlobals (Layout& layout)
{
    const Group group { layout, {} };
    addFloat (group, "kit.variation", "Variation", 0.0f, 1.0f, 0.3f, textOf (valueText::percent));
    addFloat (group, "kit.velocityCurve", juce::translate ("Velocity Curve"), 0.5f, 2.0f, 1.0f,
              textOf (valueText::factor), 1.0f);
    juce::StringArray rooms;
    // Keeps the order of the room definitions, so the room type is an index into them and 0 is the
    // first room.
    for (const RoomDefinition& room : roomDefinitions())
        rooms.add (juce::translate (room.name));
    addChoice (group, "room.type", juce::translate ("Room"), rooms, 0);
    addFloat (group, "room.size", juce::translate ("Room Size"), 0.7f, 1.4f, 1.0f, textOf (valueText::factor), 1.0f);
    addFloat (group, "room.damping", juce::translate ("Wall Damping"), 0.5f, 2.0f, 1.0f, textOf (valueText::factor),
              1.0f);
    addFloat (group, "room.ohAmbience", juce::translate ("Room in Overheads"), 0.0f, 1.0f, 0.5f,
              textOf (valueText::percent));
    addFloat (group, "room.distance", juce::translate ("Room Mic Distance"), 1.5f, 8.0f, 3.5f, withUnit (2, "m"));
    addFloat (group, "room.compression", juce::translate ("Room Compressor"), 0.0f, 1.0f, 0.0f,
              textOf (valueText::percent));
    addChoice (group, "oh.pattern", juce::translate ("Overhead Pattern"),
               { juce::translate ("AB (spaced)"), juce::translate ("XY (coincident)"), "ORTF" }, 0);
    addFloat (group, "oh.height", juce::translate ("Overhead Height"), 0.4f, 2.0f, 0.9f, withUnit (2, "m"));
    addFloat (group, "oh.spacing", juce::translate ("Overhead Spacing"), 0.3f, 1.6f, 0.9f, withUnit (2, "m"));
    addFloat (group, "mics.bleed", juce::translate ("Bleed"), 0.0f, 1.0f, 0.5f, textOf (valueText::percent));
    addFloat (group, "master.volume", juce::translate ("Master"), -24.0f, 12.0f, -6.0f, textOf (valueText::decibels));
}

void addChannel (Layout& layout, Channel channel)
{
    // The cast is not checked, so the channel must be below channelCount; the loop in
    // createDrumsLayout keeps to that.
    const ChannelDefault& defaults = channelDefaults[static_cast<std::size_t> (channel)];
    const Group group { layout, juce::translate (channelName (channel)) + " " };
    auto id = [channel] (const char* word) { return parameterIds::channel (channel, word); };
    // Here the centre lies above the middle of the range: -6 dB is at 54/72 = 0.75, which gives a
    // skew of about 2.4. The levels near full volume thus get more travel than the very quiet
    // ones.
    addFloat (group, id ("level"), juce::translate ("Level"), -60.0f, 12.0f, defaults.level,
              textOf (valueText::decibels), -6.0f);
    addFloat (group, id ("pan"), juce::translate ("Pan"), -1.0f, 1.0f, defaults.pan, textOf (valueText::pan));
    addBool (group, id ("mute"), "Mute", false);
    addBool (group, id ("solo"), "Solo", false);
    // The bottom snare microphone is the one channel that starts with this switch on; it faces the
    // drum from the opposite side to a top microphone, so its signal comes with opposite polarity.
    addBool (group, id ("phase"), "Phase", channel == Channel::snareBottom);
}

// Adds the five effect sections of one strip, each as a switch that is off by default, followed by
// its settings. The settings exist whether or not their section is on.
void addStrip (Layout& layout, std::size_t strip)
{
    const juce::String stripName = effectStripName (strip);
    auto id = [strip] (const char* word) { return parameterIds::effect (strip, word); };
    const Group group { layout, stripName + " " };
    // A section's switch names its strip after the section, not before.
    auto addSection = [&] (const char* word, const juce::String& label) {
        // A temporary group with an empty prefix goes in place of the strip's own; otherwise the
        // strip's name would appear twice.
        addBool ({ layout, {} }, id (word), label + " (" + stripName + ")", false);
    };

    addSection ("gate", "Gate");
    addFloat (group, id ("gateThreshold"), juce::translate ("Gate Threshold"), -70.0f, 0.0f, -40.0f,
              withUnit (1, "dB"));
    addFloat (group, id ("gateRelease"), juce::translate ("Gate Release"), 10.0f, 1000.0f, 120.0f, withUnit (0, "ms"),
              120.0f);
    addSection ("eq", "EQ");
    // The two cuts start at the outer ends of their ranges, 20 Hz here and 20 kHz for the high
    // cut, so that switching the equalizer on leaves the widest band.
    addFloat (group, id ("eqLowCut"), "EQ " + juce::translate ("Low Cut"), 20.0f, 1000.0f, 20.0f,
              textOf (valueText::frequency), 120.0f);
    addFloat (group, id ("eqHighCut"), "EQ " + juce::translate ("High Cut"), 1000.0f, 20000.0f, 20000.0f,
              textOf (valueText::frequency), 8000.0f);
    // Each point gives three parameters, whose ids are the point's own id with Freq, Gain or Q
    // appended. The point's id is thus part of the parameter id, and renaming it renames all
    // three.
    for (const EqualizerPoint& point : equalizerPoints())
    {
        const juce::String band = "EQ " + juce::translate (point.name);
        const juce::String stem (point.id);
        // The raw pointer refers to a temporary string that lives until the end of this statement,
        // so it must not be stored. Centre 640 lies close to the geometric mean of 20 and 20000,
        // about 632, which makes the travel nearly even in octaves.
        addFloat (group, id ((stem + "Freq").toRawUTF8()), band + " " + juce::translate ("Freq"), 20.0f, 20000.0f,
                  point.frequency, textOf (valueText::frequency), 640.0f);
        addFloat (group, id ((stem + "Gain").toRawUTF8()), band, -18.0f, 18.0f, 0.0f,
                  textOf (valueText::signedDecibels));
        addFloat (group, id ((stem + "Q").toRawUTF8()), band + " Q", 0.3f, 8.0f, point.q,
                  textOf (valueText::twoDecimals), 1.0f);
    }
    addSection ("comp", juce::translate ("Compressor"));
    addFloat (group, id ("compThreshold"), juce::translate ("Comp Threshold"), -50.0f, 0.0f, -18.0f,
              withUnit (1, "dB"));
    addFloat (group, id ("compRatio"), juce::translate ("Comp Ratio"), 1.0f, 20.0f, 4.0f, textOf (valueText::ratio),
              4.0f);
    addFloat (group, id ("compAttack"), juce::translate ("Comp Attack"), 0.1f, 100.0f, 10.0f, withUnit (1, "ms"),
              10.0f);
    addFloat (group, id ("compRelease"), juce::translate ("Comp Release"), 10.0f, 1000.0f, 120.0f, withUnit (0, "ms"),
              120.0f);
    addFloat (group, id ("compMakeup"), juce::translate ("Comp Makeup"), 0.0f, 24.0f, 0.0f,
              textOf (valueText::signedDecibels));
    addSection ("trans", juce::translate ("Transients"));
    addFloat (group, id ("transAttack"), juce::translate ("Transient Attack"), -1.0f, 1.0f, 0.0f,
              textOf (valueText::signedPercent));
    addFloat (group, id ("transSustain"), juce::translate ("Transient Sustain"), -1.0f, 1.0f, 0.0f,
              textOf (valueText::signedPercent));
    addSection ("sat", juce::translate ("Saturation"));
    addFloat (group, id ("satDrive"), juce::translate ("Saturation Drive"), 0.0f, 24.0f, 6.0f, withUnit (1, "dB"));
}
} // namespace

// The order of the calls is the order in which the parameters enter the layout.
juce::AudioProcessorValueTreeState::ParameterLayout createDrumsLayout()
{
    Layout layout;
    for (const Piece piece : allPieces)
        addPiece (layout, piece);
    addGlobals (layout);
    for (int c = 0; c < channelCount; ++c)
        addChannel (layout, static_cast<Channel> (c));
    // The bound is inclusive on purpose: there is one strip more than there are channels, with
    // index channelCount. Both effectStripName and parameterIds::effect are called with that extra
    // index.
    for (std::size_t strip = 0; strip <= static_cast<std::size_t> (channelCount); ++strip)
        addStrip (layout, strip);
    return layout;
}
} // namespace nq::drums
