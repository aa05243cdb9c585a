/*
 * Plays instruments inside racks through whole edits and checks the rendered samples: routing,
 * channel remapping, latency, broken wiring, saving and undo. The fixture teaches the engine's
 * plug-in manager and the edit's plug-in cache to make the test plug-ins. buildRack lays out the
 * usual edit: a MIDI track sends its note through a patch bay into the rack, and each output track
 * reads one pair of the rack's outputs. As output channel c plays 0.1 x (c + 1), a level tells
 * which pins were heard. A test with latency must set it before buildRack.
 */
#include "PlaybackTestSupport.h"

#include "nq/te/model/EditFileOperations.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/MidiPatchBayPlugin.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/RackInstance.h"
#include "nq/te/model/RackTypeList.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/test/AllocationCounter.h"
#include "nq/test/BareProcessor.h"

namespace nq::te
{
namespace
{
/** An instrument with six outputs: while a note sounds, output c plays 0.1 x (c + 1); with a
    latency, it plays instead one impulse on every output that many samples after each
    note-on, and reports the latency. */
class SixOutputInstrument : public nq::test::BareProcessor<juce::AudioPluginInstance>
{
public:
    static constexpr int uniqueId = 0x4e715236;

    explicit SixOutputInstrument (int latencySamples)
        : BareProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::discreteChannels (6), true)),
          latency (latencySamples)
    {
        setLatencySamples (latency);
    }

    static juce::PluginDescription describe()
    {
        auto d = nq::test::describeTestProcessor ("Six Outs", uniqueId);
        d.isInstrument = true;
        d.numOutputChannels = 6;
        return d;
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d = describe(); }
    const juce::String getName() const override { return "Six Outs"; }
    bool acceptsMidi() const override { return true; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        int done = 0;
        // Writes the samples from done up to end with the state as it is now. Calling it before
        // each MIDI event is applied splits the block at the events, so a change takes effect on
        // its exact sample.
        auto fillTo = [&] (int end)
        {
            for (int i = done; i < end; ++i)
            {
                // With a latency of 100, a note-on at sample p sets impulseIn to 100; it counts
                // down once per sample, reaches 0 at p + 100, gives the impulse there and then
                // rests at -1. The test for zero therefore comes before the decrement.
                auto impulse = impulseIn == 0 ? 1.0f : 0.0f;
                if (impulseIn >= 0)
                    --impulseIn;
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, latency > 0 ? impulse : (sounding > 0 ? 0.1f * (float)(ch + 1) : 0.0f));
            }
            done = end;
        };
        for (const auto meta : midi)
        {
            fillTo (meta.samplePosition);
            auto m = meta.getMessage();
            if (m.isNoteOn())
            {
                ++sounding;
                ++noteOns;
                lastChannel = m.getChannel();
                lastNote = m.getNoteNumber();
                impulseIn = latency;
            }
            else if (m.isNoteOff())
                sounding = juce::jmax (0, sounding - 1);
        }
        fillTo (buffer.getNumSamples());
    }

    const int latency;
    // Both carry over from block to block: sounding counts the notes held, and impulseIn is -1
    // while no impulse is due.
    int sounding = 0, impulseIn = -1;
    std::atomic<int> noteOns { 0 }, lastChannel { 0 }, lastNote { 0 };
};

/** An instrument with a main stereo output and a second stereo bus that is off until a host
    switches it on; while a note sounds each output channel c plays 0.1 x (c + 1). */
class AuxBusInstrument : public nq::test::BareProcessor<juce::AudioPluginInstance>
{
public:
    static constexpr int uniqueId = 0x4e715241;

    // The false leaves the second bus off at first, so the plug-in has two output channels until a
    // host enables it, and four after that.
    AuxBusInstrument()
        : BareProcessor (BusesProperties()
                             .withOutput ("Main", juce::AudioChannelSet::stereo(), true)
                             .withOutput ("Aux", juce::AudioChannelSet::stereo(), false))
    {
    }

    static juce::PluginDescription describe()
    {
        auto d = nq::test::describeTestProcessor ("Aux Bus", uniqueId);
        d.isInstrument = true;
        d.numOutputChannels = 2;
        return d;
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d = describe(); }
    const juce::String getName() const override { return "Aux Bus"; }
    bool acceptsMidi() const override { return true; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The block's notes are all counted before any sound is written, so a note-on takes effect
        // from the block's first sample. Tests with this instrument must read well inside the
        // note.
        for (const auto meta : midi)
            if (meta.getMessage().isNoteOn())
                ++sounding;
            else if (meta.getMessage().isNoteOff())
                sounding = juce::jmax (0, sounding - 1);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch),
                                               sounding > 0 ? 0.1f * (float)(ch + 1) : 0.0f, buffer.getNumSamples());
    }

    int sounding = 0;
};

/** Moves every note up an octave (a MIDI effect). */
class OctaveUp : public Plugin
{
public:
    using Plugin::Plugin;
    static inline const char* xmlTypeName = "testoctaveup";

    void applyToBuffer (const PluginRenderContext& rc) override
    {
        if (rc.bufferForMidiMessages == nullptr)
            return;
        // The changed events are collected apart and swapped in at the end, because the buffer
        // must not be altered while it is being iterated. Events that are no notes pass through at
        // their old positions.
        juce::MidiBuffer moved;
        for (const auto meta : *rc.bufferForMidiMessages)
        {
            auto m = meta.getMessage();
            if (m.isNoteOnOrOff())
                m.setNoteNumber (m.getNoteNumber() + 12);
            moved.addEvent (m, meta.samplePosition);
        }
        rc.bufferForMidiMessages->swapWith (moved);
    }

private:
    void initialise (double, int) override {}
};

class RackTest : public test::PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        auto& manager = engine->getPluginManager();
        previousCreate = manager.createPluginInstance;
        manager.createPluginInstance =
            [this, previous = previousCreate] (const juce::PluginDescription& d, double r, int b,
                                               juce::String& error) -> std::unique_ptr<juce::AudioPluginInstance>
        {
            // The latency is read at this moment, so changing instrumentLatency later has no
            // effect on an instance already made.
            if (d.pluginFormatName == "NQ" && d.uniqueId == SixOutputInstrument::uniqueId)
                return std::make_unique<SixOutputInstrument> (instrumentLatency);
            if (d.pluginFormatName == "NQ" && d.uniqueId == AuxBusInstrument::uniqueId)
                return std::make_unique<AuxBusInstrument>();
            return previous (d, r, b, error);
        };
        manager.knownPluginList.addType (SixOutputInstrument::describe());
        manager.knownPluginList.addType (AuxBusInstrument::describe());
        edit->getPluginCache().setExternalPluginFactory (
            [] (Edit& e, const juce::ValueTree& v) -> Plugin::Ptr
            {
                if (v[IDs::type].toString() == OctaveUp::xmlTypeName)
                    return new OctaveUp (e, v);
                return {};
            });
    }

    void TearDown() override
    {
        PlaybackTest::TearDown();
        auto& manager = engine->getPluginManager();
        // The function put in by SetUp captures this fixture, so it must not stay in the manager
        // once the test is over.
        manager.createPluginInstance = previousCreate;
        manager.knownPluginList.clear();
    }

    template <typename Type>
    Type& insert (Track& track, const juce::ValueTree& node, int index)
    {
        auto inserted = track.getPluginList().insertPlugin (node, index);
        return dynamic_cast<Type&> (*edit->getPluginCache().getPluginFor (inserted));
    }

    /** The instrument in a rack of one MIDI input and its six outputs; a MIDI track on
        channel 1 with a note from 0.5 s to 1.5 s (beats 1 to 3 at 120 bpm); one output track per pair. */
    /** A 0.5 impulse at 0.5 s on the track (the sample the test note starts on). */
    void addImpulseAtTheNote (AudioTrack& track)
    {
        auto impulse = writeWav ("impulse.wav", 16, [] (int i) { return i == 0 ? 0.5f : 0.0f; });
        addClip (track, impulse, 0.5, 0.5 + 16 / rate);
    }

    /** The samples of the first channel that are not silent. */
    static std::vector<int> soundingSamples (const juce::AudioBuffer<float>& out)
    {
        std::vector<int> heard;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > 1.0e-3f)
                heard.push_back (i);
        return heard;
    }

    // Fills rack, instrument, bay, midiTrack, outputs and clip for the tests. Pin 0 is the MIDI
    // pin and audio pins count from 1; an empty id in a connection means the rack itself, its
    // inputs when it is the source and its outputs when it is the destination.
    void buildRack (int pairs = 3)
    {
        rack = edit->getRackList().addNewRack();
        // Pins are removed from the highest down, because removing pin 1 first would move pin 2
        // into its place. The MIDI pin 0 is what remains on both sides.
        rack->removeInput (2);
        rack->removeInput (1);
        rack->removeOutput (2);
        rack->removeOutput (1);
        auto plugin =
            edit->getPluginCache().createNewPlugin (ExternalPlugin::xmlTypeName, SixOutputInstrument::describe());
        instrument = dynamic_cast<ExternalPlugin*> (plugin.get());
        ASSERT_TRUE (rack->addPlugin (plugin, { 0.5f, 0.5f }, false));
        for (int pin = 1; pin <= 6; ++pin)
        {
            rack->addOutput (-1, "Out " + juce::String (pin));
            rack->addConnection (instrument->getItemID(), pin, {}, pin);
        }
        rack->addConnection ({}, 0, instrument->getItemID(), 0);

        edit->ensureNumberOfAudioTracks (1 + pairs);
        auto tracks = getAudioTracks (*edit);
        midiTrack = tracks[0];
        bay = &insert<MidiPatchBayPlugin> (*midiTrack,
                                           PluginList::createPluginState (*edit, MidiPatchBayPlugin::xmlTypeName), 0);
        auto& feeder = insert<RackInstance> (*midiTrack, RackInstance::create (*rack), 1);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Mapping to 0 ties an audio channel to no audio pin: this track gives the rack its
            // MIDI and adds no sound of its own.
            feeder.setInputMapping (ch, 0);
            feeder.setOutputMapping (ch, 0);
        }
        outputs.clear();
        for (int pair = 0; pair < pairs; ++pair)
        {
            auto* track = tracks[1 + pair];
            auto& reader = insert<RackInstance> (*track, RackInstance::create (*rack), 0);
            for (int ch = 0; ch < 2; ++ch)
            {
                reader.setInputMapping (ch, 0);
                // Pair 0 reads pins 1 and 2, pair 1 reads 3 and 4, pair 2 reads 5 and 6.
                reader.setOutputMapping (ch, 2 * pair + 1 + ch);
            }
            // Without the dry signal, a track's own audio is heard only where it is sent through
            // the rack.
            reader.setDryLevel (0.0f);
            outputs.push_back (track);
        }
        clip = midiTrack->insertMIDIClip ("notes", { 0.0, 4.0 }, nullptr);
        clip->getSequence().addNote (60, 1.0, 2.0, 100, 0, nullptr);
    }

    SixOutputInstrument& processor()
    {
        return dynamic_cast<SixOutputInstrument&> (*instrument->getAudioPluginInstance());
    }

    PluginManager::CreatePluginInstanceFunction previousCreate;
    int instrumentLatency = 0;
    RackType::Ptr rack;
    // These pointers own nothing. They stay null in the tests that lay out their rack themselves,
    // so processor() cannot be used there.
    ExternalPlugin* instrument = nullptr;
    MidiPatchBayPlugin* bay = nullptr;
    AudioTrack* midiTrack = nullptr;
    std::vector<AudioTrack*> outputs;
    MidiClip* clip = nullptr;
};

// At 48000 Hz the test note lasts from sample 24000 to 72000: the first position lies inside it,
// the second after its end.
constexpr int duringNote = 36000, afterNote = 80000;

TEST_F (RackTest, EachOutputTrackHearsItsPairOnly)
{
    buildRack();
    for (int pair = 0; pair < 3; ++pair)
    {
        // The MIDI track is never soloed, yet the rack must still hear its note whichever output
        // track is.
        for (int other = 0; other < 3; ++other)
            outputs[(size_t)other]->setSolo (other == pair);
        auto out = play (afterNote + 1000);
        EXPECT_NEAR (out.getSample (0, duringNote), 0.1f * (float)(2 * pair + 1), 1.0e-5f) << "pair " << pair;
        EXPECT_NEAR (out.getSample (1, duringNote), 0.1f * (float)(2 * pair + 2), 1.0e-5f) << "pair " << pair;
        EXPECT_EQ (out.getSample (0, 1000), 0.0f);
        EXPECT_EQ (out.getSample (0, afterNote), 0.0f);
    }

    // unsoloed, the master carries all three pairs once (the MIDI track adds nothing)
    for (auto* t : outputs)
        t->setSolo (false);
    auto all = play (duringNote + 1);
    EXPECT_NEAR (all.getSample (0, duringNote), 0.1f + 0.3f + 0.5f, 1.0e-5f);
    EXPECT_NEAR (all.getSample (1, duringNote), 0.2f + 0.4f + 0.6f, 1.0e-5f);
    // Three soloed plays and the last one make four. One note-on per reading track would have
    // given twelve.
    EXPECT_EQ (processor().noteOns.load(), 4)
        << "each play sends the note to the rack once, however many tracks read it";
}

TEST_F (RackTest, ThePatchBayRemapsTheChannelsTheRackHears)
{
    buildRack (1);
    struct Row
    {
        const char* name;
        int source, to;
        int expectedChannel; // 0: nothing reaches the rack
    };
    const Row rows[] = {
        { "as it is", 1, 1, 1 }, { "to channel 5", 1, 5, 5 },          { "to channel 16", 1, 16, 16 },
        { "dropped", 1, 0, 0 },  { "another channel moved", 2, 9, 1 },
    };
    for (auto& row : rows)
    {
        // Each row starts from the identity map and changes one entry at most. Index 0 is not a
        // channel and stays 0.
        auto map = MidiPatchBayPlugin::Mappings {};
        for (int c = 1; c <= 16; ++c)
            map[(size_t)c] = c;
        map[(size_t)row.source] = row.to;
        bay->setMappings (map);
        // Cleared so that the dropped row reads 0 and not the 16 left by the row before it.
        processor().lastChannel = 0;
        auto out = play (afterNote); // past the note's end, so no note is left sounding for the next row
        EXPECT_EQ (processor().lastChannel.load(), row.expectedChannel) << row.name;
        EXPECT_NEAR (out.getSample (0, duringNote), row.expectedChannel != 0 ? 0.1f : 0.0f, 1.0e-5f) << row.name;
    }
    EXPECT_EQ (bay->getMappings()[0], 0);
}

TEST_F (RackTest, ARackHearsEveryFeedingTrackOnTimeWhereverItSits)
{
    buildRack (1);
    // a second MIDI track on channel 2, below the output track in the track list
    edit->ensureNumberOfAudioTracks (3);
    auto* second = getAudioTracks (*edit)[2];
    insert<MidiPatchBayPlugin> (*second, PluginList::createPluginState (*edit, MidiPatchBayPlugin::xmlTypeName), 0)
        .setAllSourcesTo (2);
    auto& feeder = insert<RackInstance> (*second, RackInstance::create (*rack), 1);
    for (int ch = 0; ch < 2; ++ch)
    {
        feeder.setInputMapping (ch, 0);
        feeder.setOutputMapping (ch, 0);
    }
    // beat 4.1 at 120 bpm: sample 98400, inside a block
    second->insertMIDIClip ("more", { 0.0, 4.0 }, nullptr)->getSequence().addNote (64, 4.1, 0.5, 100, 0, nullptr);

    auto out = play (130000);
    int firstAfterFirstNote = -1;
    // The first note ended at sample 72000, so the first non-zero sample from 80000 on is the
    // start of the second one. Its exact position shows that the lower track's MIDI reached the
    // rack in time and kept its offset inside the block.
    for (int i = afterNote; i < out.getNumSamples() && firstAfterFirstNote < 0; ++i)
        if (out.getSample (0, i) != 0.0f)
            firstAfterFirstNote = i;
    EXPECT_EQ (firstAfterFirstNote, 98400);
    EXPECT_NEAR (out.getSample (0, duringNote), 0.1f, 1.0e-5f) << "the first track's note still plays";
    EXPECT_EQ (processor().noteOns.load(), 2);
    EXPECT_EQ (processor().lastChannel.load(), 2);
    EXPECT_EQ (processor().lastNote.load(), 64);
}

TEST_F (RackTest, AMidiEffectAheadOfTheInstrumentChangesWhatItPlays)
{
    buildRack (1);
    auto effect = edit->getPluginCache().createNewPlugin (OctaveUp::xmlTypeName, {});
    ASSERT_TRUE (rack->addPlugin (effect, { 0.2f, 0.5f }, false));
    // With the direct wire left in, the instrument would get note 60 as well as the moved one.
    ASSERT_TRUE (rack->removeConnection ({}, 0, instrument->getItemID(), 0));
    rack->addConnection ({}, 0, effect->getItemID(), 0);
    rack->addConnection (effect->getItemID(), 0, instrument->getItemID(), 0);

    auto out = play (duringNote + 1);
    EXPECT_EQ (processor().lastNote.load(), 72);
    EXPECT_NEAR (out.getSample (0, duringNote), 0.1f, 1.0e-5f);
}

TEST_F (RackTest, ALatentInstrumentStaysInTimeWithAPlainTrack)
{
    instrumentLatency = 100;
    buildRack (1);
    edit->ensureNumberOfAudioTracks (3);
    auto* plain = getAudioTracks (*edit)[2];
    addImpulseAtTheNote (*plain);

    // Left as they come, the clip would be heard at 24000 and the instrument 100 samples later at
    // 24100. The plain track therefore has to wait, and the whole has to be moved back so that the
    // sum sits on 24000.
    auto out = play (afterNote);
    // the rack's impulse (1.0) and the clip's (0.5) land on the note's sample together
    ASSERT_EQ (soundingSamples (out), std::vector<int> { 24000 });
    EXPECT_NEAR (out.getSample (0, 24000), 1.5f, 1.0e-5f);
}

TEST_F (RackTest, APathBesideALatentInstrumentWaitsForIt)
{
    instrumentLatency = 100;
    buildRack (1);
    // the output track's own audio reaches output 1 straight through the rack
    rack->addInput (-1, "in 1");
    // A wire from the rack's input straight to its output, beside the instrument's: this path has
    // to be delayed by the 100 samples inside the rack.
    rack->addConnection ({}, 1, {}, 1);
    auto* reader = outputs[0];
    dynamic_cast<RackInstance&> (*reader->getPluginList().getPlugins()[0]).setInputMapping (0, 1);
    addImpulseAtTheNote (*reader);

    auto out = play (afterNote);
    ASSERT_EQ (soundingSamples (out), std::vector<int> { 24000 });
    EXPECT_NEAR (out.getSample (0, 24000), 1.5f, 1.0e-5f);
    // Output 2 carries the instrument alone, as the clip is wired to output 1.
    EXPECT_NEAR (out.getSample (1, 24000), 1.0f, 1.0e-5f);
}

TEST_F (RackTest, BrokenRackWiringPlaysWithoutLoopsOrCrashes)
{
    buildRack (1);
    auto id = instrument->getItemID();
    auto unknown = EditItemID::fromRawID (999999);
    struct Row
    {
        const char* name;
        std::function<void()> change;
        float expectedLeft;
    };
    const std::vector<Row> rows = {
        { "a wire to a pin the rack lacks", [&] { rack->addConnection (id, 1, {}, 40); }, 0.1f },
        { "a wire from an unknown plug-in", [&] { rack->addConnection (unknown, 1, {}, 1); }, 0.1f },
        { "MIDI into an audio pin", [&] { rack->addConnection ({}, 0, {}, 1); }, 0.1f },
        { "a negative pin", [&] { rack->addConnection (id, -3, {}, 1); }, 0.1f },
        { "a plug-in feeding itself", [&] { rack->addConnection (id, 1, id, 1); }, 0.1f },
        { "the rack itself gone", [&] { edit->getRackList().removeRackType (rack); }, 0.0f },
    };
    // The changes are not undone, so each play runs with the wires of the earlier rows still in
    // place. The removal of the rack has to be the last row.
    for (auto& row : rows)
    {
        row.change();
        auto out = play (afterNote);
        EXPECT_NEAR (out.getSample (0, duringNote), row.expectedLeft, 1.0e-5f) << row.name;
        // A loop in the wiring could feed a signal back until it is infinite or not a number, even
        // where the one sample checked above looks right.
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << row.name;
    }
}

TEST_F (RackTest, RacksSurviveSaveLoadAndUndo)
{
    buildRack (3);
    edit->getUndoManager().clearUndoHistory();
    auto file = folder.getChildFile ("Racks.tracktionedit");
    ASSERT_TRUE (EditFileOperations (*edit).saveAs (file));
    auto loaded = loadEditFromFile (*engine, file);
    ASSERT_NE (loaded, nullptr);
    auto loadedRack = loaded->getRackList().getRackTypeForID (rack->rackID);
    ASSERT_NE (loadedRack, nullptr);
    EXPECT_EQ (loadedRack->getOutputNames().size(), 7);
    EXPECT_EQ (loadedRack->getConnections().size(), rack->getConnections().size());

    // Starts a new undo step, so that the undo below takes back the removal and nothing before it.
    edit->getUndoManager().beginNewTransaction();
    edit->getRackList().removeRackType (rack);
    EXPECT_EQ (edit->getRackList().size(), 0);
    ASSERT_TRUE (edit->getUndoManager().undo());
    ASSERT_EQ (edit->getRackList().size(), 1);
    // The tracks still hold their rack instances, which have to find the restored rack again: 0.1
    // + 0.3 + 0.5 = 0.9.
    auto out = play (duringNote + 1);
    EXPECT_NEAR (out.getSample (0, duringNote), 0.9f, 1.0e-5f);
}

TEST_F (RackTest, AnInstrumentInARackPlaysEveryOutputBusAlsoAfterLoading)
{
    rack = edit->getRackList().addNewRack();
    auto plugin = edit->getPluginCache().createNewPlugin (ExternalPlugin::xmlTypeName, AuxBusInstrument::describe());
    auto& external = dynamic_cast<ExternalPlugin&> (*plugin);
    EXPECT_EQ (external.getOutputChannelNames().size(), 2) << "on its own, the main bus only";
    ASSERT_TRUE (rack->addPlugin (plugin, { 0.5f, 0.5f }, false));
    EXPECT_EQ (external.getOutputChannelNames().size(), 4);
    rack->addConnection ({}, 0, external.getItemID(), 0);
    // Pin 3 is output channel 2 counted from 0, which plays 0.1 x 3 = 0.3, the level expected
    // below.
    rack->addConnection (external.getItemID(), 3, {}, 1); // the aux bus's left channel

    auto* track = getAudioTracks (*edit)[0];
    auto& reader = dynamic_cast<RackInstance&> (
        *edit->getPluginCache().getPluginFor (track->getPluginList().insertPlugin (RackInstance::create (*rack), 0)));
    reader.setOutputMapping (1, 0);
    track->insertMIDIClip ("notes", { 0.0, 4.0 }, nullptr)->getSequence().addNote (60, 1.0, 2.0, 100, 0, nullptr);

    auto file = folder.getChildFile ("Aux.tracktionedit");
    ASSERT_TRUE (EditFileOperations (*edit).saveAs (file));
    for (auto* e : { edit.get(), loadEditFromFile (*engine, file).release() })
    {
        // Takes over the edit loaded from the file, while the fixture keeps its own. It is
        // declared before the context, so the context is gone before the edit it plays.
        std::unique_ptr<Edit> owned (e != edit.get() ? e : nullptr);
        EditPlaybackContext context (*e, rate, blockSize);
        context.play();
        auto out = run (context, duringNote + 1);
        EXPECT_NEAR (out.getSample (0, duringNote), 0.3f, 1.0e-5f) << (owned != nullptr ? "loaded" : "as made");
        EXPECT_EQ (out.getSample (1, duringNote), 0.0f);
    }
}

TEST_F (RackTest, RemovingAPinMovesTheWiresOfLaterPins)
{
    rack = edit->getRackList().addNewRack();
    EXPECT_EQ (rack->getInputNames(), juce::StringArray ({ "midi in", "left in", "right in" }));
    // A new rack wires each input to the output of the same number. Putting a pin in at index 1
    // moves the outputs after it, and the wires follow: 1 to 1 becomes 1 to 2, and 2 to 2 becomes
    // 2 to 3.
    rack->addOutput (1, "extra");
    EXPECT_EQ (rack->getOutputNames(), juce::StringArray ({ "midi out", "extra", "left out", "right out" }));
    // Takes the wire 1 to 2 with it and turns 2 to 3 into 1 to 3.
    rack->removeInput (1);
    std::vector<std::pair<int, int>> wires;
    for (auto& c : rack->getConnections())
        wires.emplace_back (c.sourcePin, c.destPin);
    // left in -> left out is gone; right in (now pin 1) still reaches right out (now pin 3)
    EXPECT_EQ (wires, (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 3 } }));
}

TEST_F (RackTest, PlayingARackAllocatesNothingOnTheAudioThread)
{
    buildRack();
    EditPlaybackContext context (*edit, rate, blockSize);
    context.setPosition (0.4);
    // The loop holds the note's start at 0.5 s but not its end at 1.5 s, so each wrap has to end
    // the note and the next turn starts it again.
    context.setLoopRange (0.4, 0.8);
    context.setLooping (true);
    context.play();
    juce::AudioBuffer<float> block (2, blockSize);
    context.process (block, 0, blockSize); // the first plan is picked up
    for (int round = 0; round < 3; ++round)
    {
        bay->setAllSourcesTo (1 + round);
        context.rebuildNow();
        {
            nq::test::AllocationCounter counter;
            for (int i = 0; i < 100; ++i) // notes on and off, loop wraps, a plan swap
                context.process (block, 0, blockSize);
            EXPECT_EQ (counter.count(), 0u) << "round " << round;
        }
        // Plans no longer played are let go outside the counted stretch, since freeing them in
        // process would be heap work on the audio thread.
        context.releaseRetiredPlans();
    }
    // More note-ons than rounds mean that the loop did wrap and that the counts above were not
    // taken over silence.
    EXPECT_GT (processor().noteOns.load(), 3);
}
} // namespace
} // namespace nq::te
