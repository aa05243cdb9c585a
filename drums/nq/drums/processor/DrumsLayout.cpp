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

/** Display-name prefix of the group being added; per thread, so layouts built side by side keep their names. */
thread_local juce::String namePrefix;

using TextFunction = juce::String (*) (float);

Attributes textOf (TextFunction function)
{
    return [function] (float value, int) { return function (value); };
}

Attributes withUnit (int decimals, const char* unit)
{
    return [decimals, unit] (float value, int) { return valueText::withUnit (value, decimals, unit); };
}

// Every parameter is made by the foundation's table from its description, as every plug-in's is.
void add (Layout& layout, const Spec& spec) { layout.add (plugins::ParameterTable::makeParameter (spec.name, spec)); }

void addFloat (Layout& layout, const juce::String& id, const juce::String& name, float minimum, float maximum,
               float defaultValue, Attributes attributes, float centre = std::numeric_limits<float>::quiet_NaN())
{
    juce::NormalisableRange<float> range (minimum, maximum);
    if (minimum < centre && centre < maximum)
        range.skew = -0.6931472f / std::log ((centre - minimum) / (maximum - minimum));
    add (layout, Spec::number (id, namePrefix + name, range, defaultValue).withText (std::move (attributes)));
}

void addChoice (Layout& layout, const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                int defaultIndex)
{
    add (layout, Spec::choice (id, namePrefix + name, choices, defaultIndex));
}

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    add (layout, Spec::toggle (id, namePrefix + name, defaultValue));
}

template <typename Row>
juce::StringArray namesOf (std::span<const Row> rows)
{
    juce::StringArray names;
    for (const auto& row : rows)
        names.add (juce::translate (row.name));
    return names;
}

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

void addPiece (Layout& layout, Piece piece)
{
    const Family family = pieceInfo (piece).family;
    const bool drum = family == Family::kick || family == Family::snare || family == Family::tom;
    const bool metal = family == Family::hihat || family == Family::cymbal;
    auto id = [piece] (const char* word) { return parameterIds::piece (piece, word); };
    namePrefix = juce::String (piecePrefix (piece)) + " ";

    addChoice (layout, id ("source"), juce::translate ("Sound"),
               { juce::translate ("Recording (measured)"), juce::translate ("Physical model") }, 0);
    addChoice (layout, id ("model"), juce::translate ("Model"), modelNames (piece),
               piece == Piece::crash2 || piece == Piece::ride ? 1 : 0);
    addFloat (layout, id ("tune"), juce::translate ("Tuning"), -12.0f, 12.0f, 0.0f, textOf (valueText::semitones));
    addFloat (layout, id ("decay"), juce::translate ("Decay"), 0.25f, 4.0f, 1.0f, textOf (valueText::factor), 1.0f);
    addFloat (layout, id ("strike"),
              juce::translate (metal ? juce::CharPointer_UTF8 ("Bell \xe2\x86\x94 Edge")
                                     : juce::CharPointer_UTF8 ("Center \xe2\x86\x94 Edge")),
              0.0f, 1.0f, family == Family::hihat ? 0.5f : 0.3f, textOf (valueText::percent));

    if (family != Family::perc)
    {
        juce::StringArray sticks;
        for (const Stick stick : family == Family::kick ? kickBeaters() : handSticks())
            sticks.add (juce::translate (stickData (stick).name));
        addChoice (layout, id ("stick"), family == Family::kick ? juce::String ("Beater") : juce::translate ("Stick"),
                   sticks, 0);
    }
    if (drum)
    {
        juce::StringArray heads { juce::translate ("As model") };
        for (const HeadType head : selectableHeads())
            heads.add (juce::translate (headData (head).name));
        addChoice (layout, id ("head"), juce::translate ("Batter Head"), heads, 0);
        addFloat (layout, id ("resoTune"), juce::translate ("Reso Head"), -12.0f, 12.0f, 0.0f,
                  textOf (valueText::semitones));
        addFloat (layout, id ("muffling"), juce::translate ("Muffling"), -0.2f, 1.0f,
                  family == Family::kick ? 0.5f : 0.0f, textOf (valueText::signedPercent));
        addFloat (layout, id ("glide"), juce::translate ("Pitch Drop"), 0.0f, 1.0f, 0.5f, textOf (valueText::percent));
        addFloat (layout, id ("micPosition"), juce::translate (juce::CharPointer_UTF8 ("Mic Center \xe2\x86\x94 Edge")),
                  0.0f, 1.0f, 0.6f, textOf (valueText::percent));
        if (family == Family::snare)
        {
            addBool (layout, id ("wires"), juce::translate ("Snare Wires"), true);
            addFloat (layout, id ("wireTension"), juce::translate ("Wire Tension"), 0.0f, 1.0f, 0.5f,
                      textOf (valueText::percent));
            addFloat (layout, id ("sympathy"), juce::translate ("Sympathetic Resonance"), 0.0f, 1.0f, 0.3f,
                      textOf (valueText::percent));
        }
        if (family == Family::kick)
        {
            addBool (layout, id ("port"), juce::translate ("Port Hole"), true);
            addFloat (layout, id ("portSize"), juce::translate ("Port Size"), 5.0f, 15.0f, 10.0f, withUnit (1, "cm"));
        }
    }
    if (metal)
    {
        addFloat (layout, id ("weight"), juce::translate ("Weight"), 0.7f, 1.4f, 1.0f, textOf (valueText::factor),
                  1.0f);
        addFloat (layout, id ("bloom"), juce::translate ("Bloom"), 0.0f, 1.0f, 0.5f, textOf (valueText::percent));
        if (family == Family::hihat)
            addFloat (layout, id ("gap"), juce::translate ("Gap (Clutch)"), 0.0f, 1.0f, 0.5f,
                      textOf (valueText::percent));
    }

    juce::StringArray mics;
    for (const MicType type : allMicTypes())
        mics.add (juce::translate (micTypeData (type).name));
    addChoice (layout, id ("micType"), juce::translate ("Microphone"), mics,
               family == Family::kick ? 1 : (metal ? 2 : 0));
    addFloat (layout, id ("micDistance"), juce::translate ("Mic Distance"), 2.0f, 40.0f, defaultMicDistanceCm (piece),
              withUnit (0, "cm"), 10.0f);
    namePrefix.clear();
}

struct ChannelDefault
{
    float level, pan;
};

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

void addGlobals (Layout& layout)
{
    addFloat (layout, "kit.variation", "Variation", 0.0f, 1.0f, 0.3f, textOf (valueText::percent));
    addFloat (layout, "kit.velocityCurve", juce::translate ("Velocity Curve"), 0.5f, 2.0f, 1.0f,
              textOf (valueText::factor), 1.0f);
    juce::StringArray rooms;
    for (const RoomDefinition& room : roomDefinitions())
        rooms.add (juce::translate (room.name));
    addChoice (layout, "room.type", juce::translate ("Room"), rooms, 0);
    addFloat (layout, "room.size", juce::translate ("Room Size"), 0.7f, 1.4f, 1.0f, textOf (valueText::factor), 1.0f);
    addFloat (layout, "room.damping", juce::translate ("Wall Damping"), 0.5f, 2.0f, 1.0f, textOf (valueText::factor),
              1.0f);
    addFloat (layout, "room.ohAmbience", juce::translate ("Room in Overheads"), 0.0f, 1.0f, 0.5f,
              textOf (valueText::percent));
    addFloat (layout, "room.distance", juce::translate ("Room Mic Distance"), 1.5f, 8.0f, 3.5f, withUnit (2, "m"));
    addFloat (layout, "room.compression", juce::translate ("Room Compressor"), 0.0f, 1.0f, 0.0f,
              textOf (valueText::percent));
    addChoice (layout, "oh.pattern", juce::translate ("Overhead Pattern"),
               { juce::translate ("AB (spaced)"), juce::translate ("XY (coincident)"), "ORTF" }, 0);
    addFloat (layout, "oh.height", juce::translate ("Overhead Height"), 0.4f, 2.0f, 0.9f, withUnit (2, "m"));
    addFloat (layout, "oh.spacing", juce::translate ("Overhead Spacing"), 0.3f, 1.6f, 0.9f, withUnit (2, "m"));
    addFloat (layout, "mics.bleed", juce::translate ("Bleed"), 0.0f, 1.0f, 0.5f, textOf (valueText::percent));
    addFloat (layout, "master.volume", juce::translate ("Master"), -24.0f, 12.0f, -6.0f, textOf (valueText::decibels));
}

void addChannel (Layout& layout, Channel channel)
{
    const ChannelDefault& defaults = channelDefaults[static_cast<std::size_t> (channel)];
    namePrefix = juce::translate (channelName (channel)) + " ";
    auto id = [channel] (const char* word) { return parameterIds::channel (channel, word); };
    addFloat (layout, id ("level"), juce::translate ("Level"), -60.0f, 12.0f, defaults.level,
              textOf (valueText::decibels), -6.0f);
    addFloat (layout, id ("pan"), juce::translate ("Pan"), -1.0f, 1.0f, defaults.pan, textOf (valueText::pan));
    addBool (layout, id ("mute"), "Mute", false);
    addBool (layout, id ("solo"), "Solo", false);
    addBool (layout, id ("phase"), "Phase", channel == Channel::snareBottom);
    namePrefix.clear();
}

void addStrip (Layout& layout, std::size_t strip)
{
    const juce::String stripName = effectStripName (strip);
    auto id = [strip] (const char* word) { return parameterIds::effect (strip, word); };
    auto addSection = [&] (const char* word, const juce::String& label)
    {
        namePrefix.clear();
        addBool (layout, id (word), label + " (" + stripName + ")", false);
        namePrefix = stripName + " ";
    };

    namePrefix = stripName + " ";
    addSection ("gate", "Gate");
    addFloat (layout, id ("gateThreshold"), juce::translate ("Gate Threshold"), -70.0f, 0.0f, -40.0f,
              withUnit (1, "dB"));
    addFloat (layout, id ("gateRelease"), juce::translate ("Gate Release"), 10.0f, 1000.0f, 120.0f, withUnit (0, "ms"),
              120.0f);
    addSection ("eq", "EQ");
    addFloat (layout, id ("eqLowCut"), "EQ " + juce::translate ("Low Cut"), 20.0f, 1000.0f, 20.0f,
              textOf (valueText::frequency), 120.0f);
    addFloat (layout, id ("eqHighCut"), "EQ " + juce::translate ("High Cut"), 1000.0f, 20000.0f, 20000.0f,
              textOf (valueText::frequency), 8000.0f);
    for (const EqualizerPoint& point : equalizerPoints())
    {
        const juce::String band = "EQ " + juce::translate (point.name);
        const juce::String stem (point.id);
        addFloat (layout, id ((stem + "Freq").toRawUTF8()), band + " " + juce::translate ("Freq"), 20.0f, 20000.0f,
                  point.frequency, textOf (valueText::frequency), 640.0f);
        addFloat (layout, id ((stem + "Gain").toRawUTF8()), band, -18.0f, 18.0f, 0.0f,
                  textOf (valueText::signedDecibels));
        addFloat (layout, id ((stem + "Q").toRawUTF8()), band + " Q", 0.3f, 8.0f, point.q,
                  textOf (valueText::twoDecimals), 1.0f);
    }
    addSection ("comp", juce::translate ("Compressor"));
    addFloat (layout, id ("compThreshold"), juce::translate ("Comp Threshold"), -50.0f, 0.0f, -18.0f,
              withUnit (1, "dB"));
    addFloat (layout, id ("compRatio"), juce::translate ("Comp Ratio"), 1.0f, 20.0f, 4.0f, textOf (valueText::ratio),
              4.0f);
    addFloat (layout, id ("compAttack"), juce::translate ("Comp Attack"), 0.1f, 100.0f, 10.0f, withUnit (1, "ms"),
              10.0f);
    addFloat (layout, id ("compRelease"), juce::translate ("Comp Release"), 10.0f, 1000.0f, 120.0f, withUnit (0, "ms"),
              120.0f);
    addFloat (layout, id ("compMakeup"), juce::translate ("Comp Makeup"), 0.0f, 24.0f, 0.0f,
              textOf (valueText::signedDecibels));
    addSection ("trans", juce::translate ("Transients"));
    addFloat (layout, id ("transAttack"), juce::translate ("Transient Attack"), -1.0f, 1.0f, 0.0f,
              textOf (valueText::signedPercent));
    addFloat (layout, id ("transSustain"), juce::translate ("Transient Sustain"), -1.0f, 1.0f, 0.0f,
              textOf (valueText::signedPercent));
    addSection ("sat", juce::translate ("Saturation"));
    addFloat (layout, id ("satDrive"), juce::translate ("Saturation Drive"), 0.0f, 24.0f, 6.0f, withUnit (1, "dB"));
    namePrefix.clear();
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createDrumsLayout()
{
    Layout layout;
    for (const Piece piece : allPieces)
        addPiece (layout, piece);
    addGlobals (layout);
    for (int c = 0; c < channelCount; ++c)
        addChannel (layout, static_cast<Channel> (c));
    for (std::size_t strip = 0; strip <= static_cast<std::size_t> (channelCount); ++strip)
        addStrip (layout, strip);
    namePrefix.clear();
    return layout;
}
} // namespace nq::drums
