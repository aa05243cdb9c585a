/*
 * Checks how an articulation map is read from JSON, written back, and applied when a MIDI clip is
 * turned into playback events. The JSON tests work on the map alone. The clip tests store the map
 * as text on the track and an articulation id on single notes, then compare the exported sequence,
 * flattened to text lines, with the default sequence or with literal lines. The last fixture plays
 * the same kind of clip through the engine block by block and expects an instrument's log to match
 * that export.
 */
#include "ServicesFixture.h"
#include "LoggingInstrument.h"
#include "TestAudioDevice.h"

#include "nq/engine/ExpressionMap.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/playback/TransportControl.h"

using nq::engine::ArticulationOutput;
using nq::engine::ExpressionMap;
using nq::te::MidiList;

namespace
{
/** Each event as "time channel kind number value", times to 0.1 ms. */
std::vector<juce::String> describe (const juce::MidiMessageSequence& sequence)
{
    std::vector<juce::String> lines;
    for (auto* e : sequence)
    {
        const auto& m = e->message;
        juce::String kind = m.isNoteOn() ? "on" : m.isNoteOff() ? "off" : m.isController() ? "cc" : "other";
        const int number = m.isController() ? m.getControllerNumber() : m.getNoteNumber();
        const int value = m.isController() ? m.getControllerValue() : m.getVelocity();
        lines.push_back (juce::String (m.getTimeStamp(), 4) + " " + juce::String (m.getChannel()) + " " + kind + " " +
                         juce::String (number) + " " + juce::String (value));
    }
    return lines;
}

// Builds a map in which each id also serves as the name and its first letter as the symbol. The
// braces after an id fill channel, keyswitch, controller number and controller value in that
// order; 0 for the channel and -1 for the keyswitch or controller mean unset.
ExpressionMap mapOf (std::vector<std::pair<juce::String, ArticulationOutput>> articulations)
{
    ExpressionMap map { "test", "Test", {} };
    for (auto& [id, output] : articulations)
        map.articulations.push_back ({ id, id, id.substring (0, 1), output });
    return map;
}
} // namespace

TEST (ExpressionMapJson, ReadingClampsFillsAndDrops)
{
    // Out-of-range numbers are pulled to the nearest bound instead of failing the read: channel 20
    // becomes 16 and -3 becomes 0, keyswitch 200 becomes 127 and -7 becomes -1. The entry without
    // an id is dropped, so four entries give three articulations.
    auto map = ExpressionMap::fromJson (R"({"articulations":[
        {"id":"a","output":{"channel":20,"keyswitch":-7,"cc":300,"ccValue":300}},
        {"id":"pizz","name":"Pizzicato"},
        {"name":"no id"},
        {"id":"b","output":{"channel":-3,"keyswitch":200,"cc":-2,"ccValue":-9}}]})");
    ASSERT_TRUE (map);
    EXPECT_EQ (map->name, "Expression Map");
    EXPECT_EQ (map->id, "");
    ASSERT_EQ (map->articulations.size(), 3u);
    EXPECT_EQ (map->articulations[0].output, (ArticulationOutput { 16, -1, 127, 127 }));
    EXPECT_EQ (map->articulations[0].name, "a") << "a missing name is the id";
    // With no symbol in the JSON, the first three letters of the name are used, so "Pizzicato"
    // gives "Piz".
    EXPECT_EQ (map->articulations[1].symbol, "Piz");
    EXPECT_EQ (map->articulations[1].output, ArticulationOutput {});
    EXPECT_EQ (map->articulations[2].output, (ArticulationOutput { 0, 127, -1, 0 }));
    EXPECT_EQ (map->find ("pizz"), &map->articulations[1]);
    // An empty id finds nothing, and the lookup is case-sensitive.
    EXPECT_EQ (map->find (""), nullptr);
    EXPECT_EQ (map->find ("PIZZ"), nullptr);

    // A readable map needs an object at the top with an array under "articulations"; anything else
    // gives no map. The bracket pieces join into one literal, a deeply nested text that must be
    // refused too.
    for (auto* bad : { "", "[1,2]", "{\"articulations\":{}}", "{\"name\":\"x\"}", "{oops",
                       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                       "[[[[[[[[[[[[[" })
        EXPECT_FALSE (ExpressionMap::fromJson (bad)) << bad;
    // A map whose entries are all dropped is still a valid, empty map, unlike the texts above.
    auto empty = ExpressionMap::fromJson (R"({"articulations":[{"name":"x"}]})");
    ASSERT_TRUE (empty);
    EXPECT_TRUE (empty->articulations.empty());
}

TEST (ExpressionMapJson, WritingLeavesUnsetOutputsOutAndRoundTrips)
{
    // The second entry sets controller 1 to value 0. The value has to be written even though it is
    // 0, because the controller is set.
    auto map = mapOf ({ { "plain", {} }, { "mod", { 0, -1, 1, 0 } }, { "full", { 4, 24, 11, 90 } } });
    // A symbol outside ASCII shows that the text keeps its UTF-8 characters through the round
    // trip.
    map.articulations[0].symbol = juce::String::fromUTF8 ("\xc2\xb7");
    const auto text = map.toJson();
    EXPECT_TRUE (text.containsChar ('\n')) << "multi-line form";
    const auto parsed = juce::JSON::parse (text);
    // The output object is still written when nothing in it is set, just without properties.
    EXPECT_EQ (parsed["articulations"][0]["output"].getDynamicObject()->getProperties().size(), 0);
    EXPECT_TRUE (parsed["articulations"][1]["output"].hasProperty ("ccValue"));
    EXPECT_FALSE (parsed["articulations"][1]["output"].hasProperty ("channel"));
    // indexOf finds the first occurrence. Articulations have ids and names of their own, so these
    // two checks hold only if the map's own id and name are written ahead of the array.
    EXPECT_LT (text.indexOf ("\"id\""), text.indexOf ("\"name\""));
    EXPECT_LT (text.indexOf ("\"name\""), text.indexOf ("\"articulations\""));

    auto back = ExpressionMap::fromJson (text);
    ASSERT_TRUE (back);
    ASSERT_EQ (back->articulations.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (back->articulations[i].id, map.articulations[i].id);
        EXPECT_EQ (back->articulations[i].symbol, map.articulations[i].symbol);
        EXPECT_EQ (back->articulations[i].output, map.articulations[i].output);
    }
}

class ArticulationPlaybackTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        track = &addTrack ("Strings");
        clip = track->insertMIDIClip ("M", { 0.0, 4.0 }, nullptr); // 8 beats at 120 bpm
        clip->getSequence().setMidiChannel (1);
    }

    // Adds a note of half a beat, 0.25 s here, at velocity 100. Without an articulation the
    // property is not set at all, which is the state the default playback path has to recognise.
    nq::te::MidiNote* note (int pitch, double beat, const juce::String& articulation = {})
    {
        auto* n = clip->getSequence().addNote (pitch, beat, 0.5, 100, 0, nullptr);
        if (articulation.isNotEmpty())
            n->state.setProperty (nq::engine::noteArticulationProperty, articulation, nullptr);
        return n;
    }

    void assign (const ExpressionMap& map)
    {
        track->state.setProperty (nq::engine::expressionMapProperty, map.toJson(), nullptr);
    }

    // The export under test, which takes the track's map into account; plain() below is the
    // reference built without it.
    std::vector<juce::String> played (bool mpe = false)
    {
        return describe (clip->getSequence().exportToPlaybackMidiSequence (*clip, MidiList::TimeBase::seconds, mpe));
    }
    std::vector<juce::String> plain (bool mpe = false)
    {
        return describe (
            MidiList::createDefaultPlaybackMidiSequence (clip->getSequence(), *clip, MidiList::TimeBase::seconds, mpe));
    }

    nq::te::AudioTrack* track = nullptr;
    nq::te::MidiClip* clip = nullptr;
};

// Covers each reason to fall back to the default: no map, MPE, an unreadable map, and a valid map
// with no articulated note. The map is assigned again before the last case so that only the
// missing note property can explain the result.
TEST_F (ArticulationPlaybackTest, WithoutMapOrArticulationsTheDefaultSequencePlays)
{
    note (60, 0.0, "stacc");
    clip->getSequence().addControllerEvent (0.5, 1, 64, nullptr);
    EXPECT_EQ (played(), plain()) << "no map on the track";

    assign (mapOf ({ { "stacc", { 2, 10, -1, 0 } } }));
    EXPECT_EQ (played (true), plain (true)) << "MPE keeps the default";
    track->state.setProperty (nq::engine::expressionMapProperty, "not json", nullptr);
    EXPECT_EQ (played(), plain()) << "a broken map plays the default";

    assign (mapOf ({ { "stacc", { 2, 10, -1, 0 } } }));
    clip->getSequence().getNotes()[0]->state.removeProperty (nq::engine::noteArticulationProperty, nullptr);
    EXPECT_EQ (played(), plain()) << "no articulated notes";
}

// A keyswitch is an on/off pair 0.5 ms ahead of its note, so the note at 1.0 s has it at 0.9995.
// The second note starts at 0.0002 s; 0.5 ms earlier would be negative, so its pair is held at 0,
// still before both notes. Repeating the articulation does not suppress the keyswitch.
TEST_F (ArticulationPlaybackTest, KeyswitchesPrecedeEveryNoteAndNeverGoNegative)
{
    assign (mapOf ({ { "stacc", { 0, 24, -1, 0 } } }));
    note (60, 0.0, "stacc");
    note (62, 0.0004, "stacc"); // 0.2 ms after the start
    note (64, 2.0, "stacc");
    EXPECT_EQ (played(), (std::vector<juce::String> {
                             "0.0000 1 on 24 100", "0.0000 1 off 24 0", "0.0000 1 on 24 100", "0.0000 1 off 24 0",
                             "0.0000 1 on 60 100", "0.0002 1 on 62 100", "0.2500 1 off 60 0", "0.2502 1 off 62 0",
                             "0.9995 1 on 24 100", "0.9995 1 off 24 0", "1.0000 1 on 64 100", "1.2500 1 off 64 0" }));
}

TEST_F (ArticulationPlaybackTest, ChannelsGroupNotesAndTheFirstGroupTakesControllers)
{
    // "pizz" and "ghost" have equal outputs, yet the controller message is sent again before the
    // second of them. The plain note and the one whose id is not in the map stay on the clip's
    // channel 1.
    assign (mapOf ({ { "legato", { 5, -1, -1, 0 } }, { "pizz", { 2, -1, 7, 33 } }, { "ghost", { 2, -1, 7, 33 } } }));
    note (60, 1.0, "legato");
    note (62, 2.0, "pizz");
    note (64, 3.0);
    note (65, 4.0, "unknown");
    note (67, 5.0, "ghost");
    clip->getSequence().addControllerEvent (0.5, 64, 127, nullptr);

    EXPECT_EQ (played(), (std::vector<juce::String> { "0.2500 1 cc 64 127", "0.5000 5 on 60 100", "0.7500 5 off 60 0",
                                                      "0.9995 2 cc 7 33", "1.0000 2 on 62 100", "1.2500 2 off 62 0",
                                                      "1.5000 1 on 64 100", "1.7500 1 off 64 0", "2.0000 1 on 65 100",
                                                      "2.2500 1 off 65 0", "2.4995 2 cc 7 33", "2.5000 2 on 67 100",
                                                      "2.7500 2 off 67 0" }));

    // With both channel 1 notes moved to channel 2, channels 2 and 5 remain. The controller goes
    // to 2 although the note on 5 sounds first, so the order of groups does not follow note time.
    clip->getSequence().getNotes()[2]->state.setProperty (nq::engine::noteArticulationProperty, "pizz", nullptr);
    clip->getSequence().getNotes()[3]->state.setProperty (nq::engine::noteArticulationProperty, "pizz", nullptr);
    auto lines = played();
    EXPECT_EQ (lines.front(), "0.2500 2 cc 64 127") << "channel 2 is now the first group";
}

/** The clip played by the engine on a recording device into an instrument that logs its notes. */
class ArticulationThroughTheEngineTest : public ArticulationPlaybackTest
{
protected:
    // The device is attached to the engine context, so the base class has to create that context
    // first. It is set up once and shared by the suite.
    static void SetUpTestSuite()
    {
        ArticulationPlaybackTest::SetUpTestSuite();
        device = nq::test::useRecordingAudioDevice (*context, 48000.0);
    }
    // Playback stops and its context is freed while the edit still exists, before the base class
    // tears down.
    void TearDown() override
    {
        edit().getTransport().stop (false, true);
        edit().getTransport().freePlaybackContext();
        ArticulationPlaybackTest::TearDown();
    }

    static inline nq::test::FakeAudioDevice* device = nullptr;
};

TEST_F (ArticulationThroughTheEngineTest, TheInstrumentHearsTheArticulatedChannelsAndKeyswitchesInOrder)
{
    ASSERT_NE (device, nullptr);
    nq::test::LoggingInstrument::addTo (edit(), *track, "S");
    assign (mapOf ({ { "legato", { 5, -1, -1, 0 } }, { "pizz", { 2, 24, -1, 0 } } }));
    note (60, 1.0, "legato");
    note (62, 2.0, "pizz");
    note (64, 3.0);

    // The expected log is derived from the exported sequence, so the test compares the engine with
    // the export. Controller events are left out; the two checks below guard against an export
    // that is itself empty or unarticulated.
    std::vector<juce::String> expected;
    for (auto* e : clip->getSequence().exportToPlaybackMidiSequence (*clip, MidiList::TimeBase::seconds, false))
        if (e->message.isNoteOnOrOff())
            expected.push_back (juce::String ("S ") + (e->message.isNoteOn() ? "on " : "off ") +
                                juce::String (e->message.getNoteNumber()) + " " +
                                juce::String (e->message.getVelocity()) + " ch" +
                                juce::String (e->message.getChannel()));
    ASSERT_EQ (expected.size(), 8u) << "three notes and one keyswitch, each on and off";
    EXPECT_EQ (expected[0], "S on 60 100 ch5");

    // The log is static and may hold entries from earlier playback.
    nq::test::LoggingInstrument::log.clear();
    auto& transport = edit().getTransport();
    // The context has to exist before it can be rebuilt, and the rebuild comes after the
    // instrument, map and notes are in place so that playback includes them.
    transport.ensureContextAllocated();
    transport.getCurrentPlaybackContext()->rebuildNow();
    transport.setPosition (0.0);
    transport.play (false);
    // The test drives the device itself: three seconds of audio, cut down to whole blocks, run
    // before the log is compared.
    device->runBlocks ((int)(3.0 * 48000.0 / nq::test::FakeAudioDevice::block)); // the notes end at 2 s
    EXPECT_EQ (nq::test::LoggingInstrument::log, expected);
}
