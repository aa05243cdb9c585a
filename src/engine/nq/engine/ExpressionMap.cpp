/*
 * Converts expression maps to and from JSON and applies them when a clip's notes become a playback
 * sequence. Reading is tolerant of single values, which fall back or are clamped, but gives up on
 * a text without the basic shape. For playback, the map text comes from the track and the
 * articulation id from each note; notes are grouped by the output they resolve to, each group is
 * rendered by the engine's default code on its own channel, and the results are merged.
 */
#include "nq/engine/ExpressionMap.h"

#include "nq/files/GuardedParse.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/MidiClip.h"

#include <map>

namespace nq::engine
{
namespace
{
// A map is a few hundred articulations at most; anything far larger is not one.
constexpr std::int64_t maxMapTextBytes = 4 * 1024 * 1024;

// Gives missing for an absent or null key and for a value that is not finite, belowLow under the
// range and high above it; fractions are cut off. With the keyswitch's arguments, 200 becomes 127,
// -5 becomes -1 and 36.7 becomes 36. The range is checked before the conversion because converting
// a double that doesn't fit an int is undefined.
int readOptionalNumber (const juce::var& output, const char* key, int missing, int low, int high, int belowLow)
{
    const auto& v = output[key];
    if (v.isVoid() || v.isUndefined())
        return missing;
    const auto n = static_cast<double> (v);
    if (!std::isfinite (n))
        return missing;
    if (n < low)
        return belowLow;
    if (n > high)
        return high;
    return static_cast<int> (n);
}

ArticulationOutput readOutput (const juce::var& output)
{
    ArticulationOutput o;
    // Without an output object the defaults stay: the clip's own channel, no keyswitch and no
    // controller.
    if (!output.isObject())
        return o;
    o.channel = readOptionalNumber (output, "channel", 0, 0, 16, 0);
    // A negative keyswitch or controller number reads as -1, meaning none, and is not raised to 0,
    // which is a valid number for both.
    o.keyswitch = readOptionalNumber (output, "keyswitch", -1, 0, 127, -1);
    o.cc = readOptionalNumber (output, "cc", -1, 0, 127, -1);
    o.ccValue = readOptionalNumber (output, "ccValue", 0, 0, 127, 0);
    return o;
}

// Only an absent or null key gives the fallback. An empty text that is present stays empty, so a
// map can ask for no symbol.
juce::String stringOr (const juce::var& object, const char* key, const juce::String& missing)
{
    const auto& v = object[key];
    return v.isVoid() || v.isUndefined() ? missing : v.toString();
}
} // namespace

const ExpressionMap::Articulation* ExpressionMap::find (const juce::String& articulationId) const
{
    for (auto& a : articulations)
        if (a.id == articulationId)
            return &a;
    return nullptr;
}

juce::String ExpressionMap::toJson() const
{
    juce::Array<juce::var> list;
    for (auto& a : articulations)
    {
        // This raw object has no owner until a juce::var wraps it below; a return added in between
        // would leak it.
        auto* output = new juce::DynamicObject();
        if (a.output.channel > 0)
            output->setProperty ("channel", a.output.channel);
        if (a.output.keyswitch >= 0)
            output->setProperty ("keyswitch", a.output.keyswitch);
        // The value is stored only together with its controller. An output with cc -1 and ccValue
        // 90 therefore reads back with ccValue 0.
        if (a.output.cc >= 0)
        {
            output->setProperty ("cc", a.output.cc);
            output->setProperty ("ccValue", a.output.ccValue);
        }
        auto* element = new juce::DynamicObject();
        element->setProperty ("id", a.id);
        element->setProperty ("name", a.name);
        element->setProperty ("symbol", a.symbol);
        element->setProperty ("output", juce::var (output));
        list.add (juce::var (element));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("id", id);
    root->setProperty ("name", name);
    root->setProperty ("articulations", list);
    return juce::JSON::toString (juce::var (root), false);
}

std::optional<ExpressionMap> ExpressionMap::fromJson (const juce::String& text)
{
    auto map = files::parseGuardedJson (text.toStdString(), { maxMapTextBytes, "Expression map" },
                                        [] (const juce::var& parsed) -> core::Result<ExpressionMap>
                                        {
                                            // Looking up a key in a var that is no object gives a
                                            // void var, so this may stand before the check of the
                                            // root.
                                            const auto& list = parsed["articulations"];
                                            if (!parsed.isObject() || !list.isArray())
                                                return core::fail (core::ErrorCode::unsupportedContent,
                                                                   "Expression map has no articulations");

                                            ExpressionMap read;
                                            read.id = stringOr (parsed, "id", {});
                                            read.name = stringOr (parsed, "name", "Expression Map");
                                            for (auto& element : *list.getArray())
                                            {
                                                Articulation a;
                                                a.id = stringOr (element, "id", {});
                                                if (a.id.isEmpty())
                                                    continue;
                                                // The order matters, as each fallback uses the field
                                                // before it: an element with only the id "Staccato"
                                                // gets that as its name and "Sta" as its symbol.
                                                a.name = stringOr (element, "name", a.id);
                                                a.symbol = stringOr (element, "symbol", a.name.substring (0, 3));
                                                a.output = readOutput (element["output"]);
                                                read.articulations.push_back (std::move (a));
                                            }
                                            return read;
                                        });
    // Each kind of failure ends as an empty result; the reason is dropped here.
    if (!map)
        return std::nullopt;
    return std::move (*map);
}

// The cheap tests come first, so the map is parsed only when a note carries the articulation
// property and the track has a map text. The parse is repeated on each such call.
juce::MidiMessageSequence createSequenceWithArticulations (const te::MidiList& list, te::MidiClip& clip,
                                                           te::MidiList::TimeBase timeBase, bool generateMPE)
{
    juce::String mapText;
    // A clip without an audio track leaves the text empty, which leads to the default sequence
    // below.
    if (auto* track = clip.getAudioTrack())
        mapText = track->state[expressionMapProperty].toString();

    const auto notes = list.getNotes();
    const bool anyArticulated = std::any_of (
        notes.begin(), notes.end(), [] (te::MidiNote* n) { return n->state.hasProperty (noteArticulationProperty); });
    if (!anyArticulated || mapText.isEmpty() || generateMPE)
        return te::MidiList::createDefaultPlaybackMidiSequence (list, clip, timeBase, generateMPE);

    const auto map = ExpressionMap::fromJson (mapText);
    if (!map)
        return te::MidiList::createDefaultPlaybackMidiSequence (list, clip, timeBase, false);

    // Articulations with equal outputs share a group. Notes with no articulation, or with an id
    // the map lacks, get the default output (0, -1, -1, 0), which sorts before the other outputs
    // that fromJson can produce.
    std::map<ArticulationOutput, std::vector<te::MidiNote*>> groups;
    for (auto* n : notes)
    {
        const auto* a = map->find (n->state[noteArticulationProperty].toString());
        groups[a != nullptr ? a->output : ArticulationOutput {}].push_back (n);
    }

    juce::MidiMessageSequence result;
    bool first = true;
    for (auto& [output, groupNotes] : groups)
    {
        const int channel = output.channel > 0 ? output.channel : list.getMidiChannel();
        // The notes are copied into a temporary list because a list has one channel; the clip's
        // own list stays as it is.
        te::MidiList groupList;
        groupList.setMidiChannel (channel);
        for (auto* n : groupNotes)
            groupList.addNote (n->getNoteNumber(), n->getStartBeat(), n->getLengthBeats(), n->getVelocity(),
                               n->getColour(), nullptr);
        // Controllers and SysEx go into one group only, or they would be repeated for each. At
        // least one note is articulated here, so a first group exists. They sit in a list set to
        // that group's channel: with groups on channels 3 and 5, that is 3.
        if (first)
        {
            for (auto* c : list.getControllerEvents())
                groupList.addControllerEvent (c->getBeatPosition(), c->getType(), c->getControllerValue(),
                                              c->getMetadata(), nullptr);
            for (auto* s : list.getSysexEvents())
                groupList.addSysExEvent (s->getMessage(), s->getBeatPosition(), nullptr);
            first = false;
        }

        auto sequence = te::MidiList::createDefaultPlaybackMidiSequence (groupList, clip, timeBase, false);
        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            const auto& m = sequence.getEventPointer (i)->message;
            if (!m.isNoteOn())
                continue;
            // The switch must come before its note: for a note at 2.0 it is placed at 1.9995, in
            // the units of the sequence's time stamps. A note at 0.0 would give a negative time,
            // so it is held at 0.0; the negated test also turns a NaN into 0.0.
            auto t = m.getTimeStamp() - 0.0005;
            if (!(t > 0.0))
                t = 0.0;
            if (output.cc >= 0)
                result.addEvent (juce::MidiMessage::controllerEvent (channel, output.cc, output.ccValue), t);
            if (output.keyswitch >= 0)
            {
                // Note-on and note-off share one time, and events with equal times keep the order
                // they were added in, so the on comes first. A chord of three notes sends the
                // keyswitch three times.
                result.addEvent (juce::MidiMessage::noteOn (channel, output.keyswitch, (juce::uint8)100), t);
                result.addEvent (juce::MidiMessage::noteOff (channel, output.keyswitch), t);
            }
        }
        // Added after the group's switches on purpose: for a note at 0.0 the times are equal, and
        // the switch stays in front only because it was added earlier.
        result.addSequence (sequence, 0.0);
    }
    // Links each note-on to its note-off once the groups are merged, as the events added one by
    // one above have no links yet.
    result.updateMatchedPairs();
    return result;
}
} // namespace nq::engine
