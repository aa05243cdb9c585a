/*
 * Checks rack instruments: one plugin with many outputs, played by MIDI tracks and heard through a
 * track for each active output pair. The fixture adds test instruments with 1, 2 and 6 outputs to
 * the plugin list and hooks the function that creates plugins, so that RackService builds real
 * racks around them. Each output plays its own fixed level, so a test can tell from a sample which
 * output it hears. The tests follow the track properties, the wiring inside the rack, the sound,
 * the undo steps and the refusals. What SetUp changes in the plugin manager has to be undone in
 * TearDown.
 */
#include "HostedTestPlugin.h"
#include "ServicesFixture.h"

#include "nq/services/mixing/BakeService.h"
#include "nq/services/midi/MidiService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/mixing/RackService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/MidiPatchBayPlugin.h"
#include "nq/te/model/RackInstance.h"
#include "nq/te/model/RackTypeList.h"
#include "nq/te/render/RenderStatus.h"
#include "nq/test/BareProcessor.h"

using nq::services::RackService;

namespace
{
/** An instrument with `outputs` outputs: while a note sounds, output c plays 0.1 x (c + 1). */
class MultiOutputInstrument : public nq::test::BareProcessor<juce::AudioPluginInstance>
{
public:
    // Has one enabled output bus of discrete channels and no input, so the channel count is
    // exactly the number asked for.
    explicit MultiOutputInstrument (int outputs)
        : BareProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::discreteChannels (outputs), true))
    {
    }

    static juce::PluginDescription describe (int outputs)
    {
        juce::PluginDescription d;
        d.name = "Outs " + juce::String (outputs);
        d.manufacturerName = "Test Maker";
        d.pluginFormatName = "RackTest";
        d.fileOrIdentifier = "racktest:" + juce::String (outputs);
        // Name, identifier and id all depend on the output count, so the variants stay separate
        // entries in the plugin list.
        d.uniqueId = 0x7e5a0000 + outputs;
        d.isInstrument = true;
        // The creating function in SetUp reads the count back from here to build an instance of
        // the right size.
        d.numOutputChannels = outputs;
        return d;
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        // Builds the description from the real channel count, so a loaded instance describes
        // itself exactly as its entry in the list does.
        d = describe (getTotalNumOutputChannels());
    }
    const juce::String getName() const override { return "Outs"; }
    bool acceptsMidi() const override { return true; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Marks how far the block has been written. With a note-on at sample 100 of 256, fillTo
        // writes silence to samples 0 to 99, the count goes up, and the final call writes the
        // level from 100 to 255.
        int done = 0;
        auto fillTo = [&] (int end)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = done; i < end; ++i)
                    buffer.setSample (ch, i, sounding > 0 ? 0.1f * (float)(ch + 1) : 0.0f);
            done = end;
        };
        for (const auto meta : midi)
        {
            // Has to run before the count changes: the samples up to the event still belong to the
            // old state.
            fillTo (meta.samplePosition);
            // JUCE reports a note-on with velocity 0 as a note-off, so it lands in the branch
            // below.
            if (meta.getMessage().isNoteOn())
                ++sounding;
            else if (meta.getMessage().isNoteOff())
                sounding = juce::jmax (0, sounding - 1);
        }
        // Writes the rest after the last event, or the whole block if there was none.
        fillTo (buffer.getNumSamples());
    }

    // Held notes, kept from block to block, so a note started in one block goes on in the next.
    // The count stops at 0, so a stray note-off cannot swallow the next note-on.
    int sounding = 0;
};
} // namespace

class RackServiceTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        auto& manager = context->getEngine().getPluginManager();
        // Kept for two uses: the new function hands plugins of other formats on to it, and
        // TearDown puts it back.
        previousCreate = manager.createPluginInstance;
        manager.createPluginInstance =
            [previous = previousCreate] (const juce::PluginDescription& d, double r, int b,
                                         juce::String& error) -> std::unique_ptr<juce::AudioPluginInstance>
        {
            // Answers for the format of the test instruments. The broken entry gives null, which
            // stands for a plugin that is listed but cannot be loaded.
            if (d.pluginFormatName == "RackTest")
                return d.fileOrIdentifier == "racktest:broken"
                           ? nullptr
                           : std::make_unique<MultiOutputInstrument> (d.numOutputChannels);
            return previous (d, r, b, error);
        };
        for (int outputs : { 1, 2, 6 })
            manager.knownPluginList.addType (MultiOutputInstrument::describe (outputs));
        // A copy of the two-output description under its own name and ids, so lookup finds it and
        // the failure comes at loading.
        auto broken = MultiOutputInstrument::describe (2);
        broken.name = "Broken";
        broken.fileOrIdentifier = "racktest:broken";
        broken.uniqueId = 0x7e5a00ff;
        manager.knownPluginList.addType (broken);
        brokenId = broken.createIdentifierString();

        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        // RackService takes the track service by reference, so it is created second and released
        // first.
        racks = std::make_unique<RackService> (*projectService, *tracks);
    }

    void TearDown() override
    {
        racks.reset();
        tracks.reset();
        auto& manager = context->getEngine().getPluginManager();
        manager.createPluginInstance = previousCreate;
        for (int outputs : { 1, 2, 6 })
            manager.knownPluginList.removeType (MultiOutputInstrument::describe (outputs));
        // The description was local to SetUp, so the entry is looked up by the identifier kept
        // from there.
        if (auto d = manager.knownPluginList.getTypeForIdentifierString (brokenId))
            manager.knownPluginList.removeType (*d);
        // A test may have switched the merged input off. It belongs to the context's device
        // manager, not to the project, and is set back while the context is still there.
        setAllInputsOffered (true);
        ServicesTest::TearDown();
    }

    static juce::String instrumentId (int outputs)
    {
        return MultiOutputInstrument::describe (outputs).createIdentifierString();
    }

    void setAllInputsOffered (bool offered)
    {
        // Does nothing if the device manager knows no merged MIDI input.
        if (auto* merged =
                context->getDeviceManager().findInputDeviceForID (nq::services::MidiService::getAllInputsId()))
            merged->setEnabled (offered);
    }

    nq::te::AudioTrack* create (int outputs, const juce::String& name = "Keys")
    {
        auto created = racks->createRackInstrument (instrumentId (outputs), name);
        // ASSERT cannot be used in a function that returns a value. The failure is recorded here
        // with its message, and the caller gets null.
        EXPECT_TRUE (created) << nq::test::messageOf (created);
        return created ? *created : nullptr;
    }

    juce::StringArray trackNames() const
    {
        juce::StringArray names;
        for (auto* t : tracks->getAudioTracks())
            names.add (t->getName());
        return names;
    }

    nq::te::PluginManager::CreatePluginInstanceFunction previousCreate;
    juce::String brokenId;
    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<RackService> racks;
};

TEST_F (RackServiceTest, RackRolesAreReadFromTrackProperties)
{
    auto& plain = addTrack ("Plain");
    auto& midi = addTrack ("Rack channel 2");
    auto& out = addTrack ("Rack 3+4");
    auto& odd = addTrack ("Odd role");
    // Written straight into the state, without the service and without undo, so the test covers
    // the reading alone. No rack with this id exists; the roles come from the properties.
    midi.state.setProperty ("nqRack", "77", nullptr);
    midi.state.setProperty ("nqRackRole", "midi", nullptr);
    midi.state.setProperty ("nqRackChannel", 2, nullptr);
    out.state.setProperty ("nqRack", "77", nullptr);
    out.state.setProperty ("nqRackRole", "output", nullptr);
    out.state.setProperty ("nqRackOutput", 1, nullptr);
    odd.state.setProperty ("nqRack", "77", nullptr);
    odd.state.setProperty ("nqRackRole", "whatever", nullptr); // reads as an output on pair 0

    EXPECT_FALSE (racks->getRole (plain).has_value());
    const auto midiRole = racks->getRole (midi);
    ASSERT_TRUE (midiRole);
    EXPECT_TRUE (midiRole->midi);
    EXPECT_EQ (midiRole->channel, 2);
    EXPECT_EQ (midiRole->rackId, "77");
    EXPECT_FALSE (racks->getRole (odd)->midi);

    EXPECT_EQ (racks->findOutputTrack ("77", 1), &out);
    // A missing output property reads as pair 0, and a role other than midi reads as an output, so
    // the odd track answers for this pair.
    EXPECT_EQ (racks->findOutputTrack ("77", 0), &odd);
    EXPECT_EQ (racks->findOutputTrack ("78", 1), nullptr);
    EXPECT_EQ (racks->findOutputTrack ("77", 2), nullptr);

    // Pair p covers outputs 2p+1 and 2p+2, so pair 2 is 5+6.
    EXPECT_EQ (RackService::pairName (0), "1+2");
    EXPECT_EQ (RackService::pairName (2), "5+6");
}

TEST_F (RackServiceTest, ASixOutputInstrumentGivesThreePairsEachHeardOnItsOwnTrack)
{
    auto before = trackNames();
    auto* midiTrack = create (6);
    ASSERT_NE (midiTrack, nullptr);
    auto all = racks->getRacks();
    ASSERT_EQ (all.size(), 1);
    auto info = all[0];
    EXPECT_EQ (info.name, "Keys");
    EXPECT_EQ (info.numOutputPairs, 3);
    EXPECT_EQ (info.pairNames, juce::StringArray ({ "1+2", "3+4", "5+6" }));
    // Creation makes a track for the first pair; the others exist in the instrument but stay off
    // until they are asked for.
    EXPECT_EQ (info.activeOutputs, juce::Array<bool> ({ true, false, false }));
    EXPECT_EQ (info.numMidiTracks, 1);
    // MIDI takes pin 0, so audio output n sits on pin n. The wiring test counts the same way.
    EXPECT_EQ (racks->findRack (info.id)->getOutputNames(),
               juce::StringArray ({ "midi out", "Out 1", "Out 2", "Out 3", "Out 4", "Out 5", "Out 6" }));

    nq::services::PluginService plugins (*context, *projectService);
    ASSERT_TRUE (plugins.getInstrument (*midiTrack));
    EXPECT_EQ (plugins.getInstrument (*midiTrack)->id, info.instrumentId);
    EXPECT_NE (plugins.findInsert (info.instrumentId), nullptr);

    ASSERT_TRUE (racks->setOutputActive (info.id, 1, true));
    ASSERT_TRUE (racks->setOutputActive (info.id, 2, true));
    EXPECT_EQ (racks->getRack (info.id)->activeOutputs, juce::Array<bool> ({ true, true, true }));
    auto added = trackNames();
    // New tracks stand behind the old ones, so cutting off the former count leaves those that were
    // added, in order.
    added.removeRange (0, before.size());
    EXPECT_EQ (added.joinIntoString ("|"), "Keys channel 1|Keys 1+2|Keys 3+4|Keys 5+6");

    midiTrack->insertMIDIClip ("notes", { 0.0, 2.0 }, nullptr)->getSequence().addNote (60, 0.0, 4.0, 100, 0, nullptr);
    for (int pair = 0; pair < 3; ++pair)
    {
        // Solo is set on one output track and taken from the others, so a single pair reaches the
        // master. The MIDI track has no solo and must still feed the rack.
        for (int other = 0; other < 3; ++other)
            racks->findOutputTrack (info.id, other)->setSolo (other == pair);
        nq::te::ScopedRenderStatus rendering (edit(), false); // the project's own playback lets go meanwhile
        nq::te::EditPlaybackContext playback (edit(), 48000.0, 256);
        playback.setPosition (0.0);
        playback.play();
        juce::AudioBuffer<float> block (2, 256);
        // Eight blocks of 256 are 2048 samples, about 43 ms at 48 kHz, well within the clip of two
        // seconds and its long note.
        for (int i = 0; i < 8; ++i)
            playback.process (block, 0, 256);
        // Pair 1 must give 0.3 on the left and 0.4 on the right. Any other pair, a swapped side or
        // a mix of pairs would miss the tolerance.
        EXPECT_NEAR (block.getSample (0, 100), 0.1f * (float)(2 * pair + 1), 1.0e-5f) << RackService::pairName (pair);
        EXPECT_NEAR (block.getSample (1, 100), 0.1f * (float)(2 * pair + 2), 1.0e-5f) << RackService::pairName (pair);
    }
}

TEST_F (RackServiceTest, OneOrTwoOutputsGiveOnePairAndAnEmptyNameTakesThePlugins)
{
    auto before = trackNames();
    // One output still needs a pair, so the count is rounded up: 1 and 2 outputs both give one.
    for (int outputs : { 1, 2 })
    {
        ASSERT_NE (create (outputs, {}), nullptr);
        // Both racks stay in the project, and the one just made is the last in the list.
        auto info = racks->getRacks().getLast();
        EXPECT_EQ (info.numOutputPairs, 1) << outputs;
        EXPECT_EQ (info.name, "Outs " + juce::String (outputs));
    }
    auto added = trackNames();
    added.removeRange (0, before.size());
    EXPECT_EQ (added.joinIntoString ("|"), "Outs 1 channel 1|Outs 1 1+2|Outs 2 channel 1|Outs 2 1+2");
}

TEST_F (RackServiceTest, TheRackLayoutWiresMidiInAndOneOutputPerInstrumentChannel)
{
    auto* midiTrack = create (6);
    auto info = racks->getRacks()[0];
    auto rack = racks->findRack (info.id);
    ASSERT_NE (rack, nullptr);
    EXPECT_EQ (rack->getInputNames().size(), 1);
    auto instrument = nq::te::EditItemID::fromVar (info.instrumentId);
    juce::StringArray wires;
    // Spells a connection as source and target with their pins, i for the instrument and r for the
    // rack itself: i3>r3 is the instrument's third audio output going to the rack's third.
    for (auto& c : rack->getConnections())
        wires.add ((c.source == instrument ? "i" : "r") + juce::String (c.sourcePin) + ">" +
                   (c.dest == instrument ? "i" : "r") + juce::String (c.destPin));
    // r0>r0 passes the MIDI through to the rack's own MIDI output, and r0>i0 brings it to the
    // instrument. The list is compared in the order in which the connections are stored.
    EXPECT_EQ (wires.joinIntoString (" "), "r0>r0 i1>r1 i2>r2 i3>r3 i4>r4 i5>r5 i6>r6 r0>i0");

    auto plugins = midiTrack->getPluginList().getPlugins();
    // The order in the chain matters: the patch bay sets the channel first, then the rack instance
    // hands the notes on.
    auto* bay = dynamic_cast<nq::te::MidiPatchBayPlugin*> (plugins[0].get());
    auto* feeder = dynamic_cast<nq::te::RackInstance*> (plugins[1].get());
    ASSERT_NE (bay, nullptr);
    ASSERT_NE (feeder, nullptr);
    // Index 0 stays 0. Index 16, the last channel, is sent to 1, the channel of this track, so the
    // notes arrive there whatever channel a keyboard sends on.
    EXPECT_EQ (bay->getMappings()[0], 0);
    EXPECT_EQ (bay->getMappings()[16], 1);
    // This instance feeds the rack and takes nothing from it; the sound comes back on the output
    // tracks.
    EXPECT_FALSE (feeder->readsRackOutputs());
    EXPECT_EQ (feeder->getInputMapping (0) + feeder->getInputMapping (1), 0);

    auto* output = dynamic_cast<nq::te::RackInstance*> (
        racks->findOutputTrack (info.id, 0)->getPluginList().getPlugins()[0].get());
    ASSERT_NE (output, nullptr);
    // Left and right read pins 1 and 2, the first pair behind the MIDI pin.
    EXPECT_EQ (output->getOutputMapping (0), 1);
    EXPECT_EQ (output->getOutputMapping (1), 2);
    EXPECT_EQ (output->getInputMapping (0), 0);
    // No dry level, so the track gives the rack's sound and nothing beside it.
    EXPECT_EQ (output->getDryLevel(), 0.0f);
}

TEST_F (RackServiceTest, UndoStepsFollowWhetherAllMidiInputsAreOffered)
{
    struct Row
    {
        bool offered;
        juce::StringArray steps;
        // Names of the undo steps, oldest first. With the merged input on offer the new track is
        // also assigned to it, and this makes a second step.
        int undosToEmpty;
    };
    const Row rows[] = {
        { true, { "Add rack instrument", "Assign input" }, 2 },
        { false, { "Add rack instrument" }, 1 },
    };
    for (auto& row : rows)
    {
        setAllInputsOffered (row.offered);
        // Drops the steps of the fixture and of the row before, so the names below come from this
        // creation alone.
        edit().getUndoManager().clearUndoHistory();
        auto before = trackNames();
        auto* midiTrack = create (6);
        ASSERT_NE (midiTrack, nullptr);
        EXPECT_EQ (undoNames(), row.steps) << row.offered;
        EXPECT_EQ (tracks->getAudioInputId (*midiTrack).isNotEmpty(), row.offered);
        if (row.offered)
        {
            ASSERT_TRUE (projectService->undo());
            // The output track belongs to the second step, so one undo leaves the rack with its
            // MIDI track: one more track than before.
            EXPECT_EQ (trackNames().size(), before.size() + 1) << "the output track and the input go first";
            EXPECT_EQ (racks->getRacks().size(), 1);
        }
        ASSERT_TRUE (projectService->undo());
        EXPECT_EQ (trackNames(), before);
        EXPECT_TRUE (racks->getRacks().isEmpty());
    }
}

TEST_F (RackServiceTest, EdgeCasesOfChannelsAndOutputs)
{
    // Without the input there is no second step, and the last name in the history is that of the
    // call just made.
    setAllInputsOffered (false);
    auto* midiTrack = create (6);
    auto rackId = racks->getRacks()[0].id;
    auto* outputTrack = racks->findOutputTrack (rackId, 0);
    auto& plain = addTrack ("Plain");

    ASSERT_TRUE (racks->addMidiTrack (rackId, 2));
    // Channel 0 asks for a free one. 1 was taken at creation and 2 just now, so it gives 3.
    auto third = racks->addMidiTrack (rackId, 0);
    ASSERT_TRUE (third);
    EXPECT_EQ (racks->getRole (**third)->channel, 3) << "the lowest free channel";
    for (int c = 4; c <= 16; ++c)
        ASSERT_TRUE (racks->addMidiTrack (rackId, c));
    // With all sixteen taken the request still succeeds and shares channel 16 instead of failing.
    auto extra = racks->addMidiTrack (rackId, 0);
    ASSERT_TRUE (extra);
    EXPECT_EQ (racks->getRole (**extra)->channel, 16) << "all taken: 16";
    EXPECT_EQ (undoNames().strings.getLast(), "MIDI track to rack");

    struct Row
    {
        const char* name;
        // The calls hold references to the locals above and run later, in the loop, while those
        // tracks still exist.
        std::function<nq::core::Result<void>()> call;
        const char* message;
    };
    const std::vector<Row> rows = {
        { "channel of an output track", [&] { return racks->setMidiChannel (*outputTrack, 2); },
          "The track is not a MIDI track on a rack." },
        { "channel of a track of no rack", [&] { return racks->setMidiChannel (plain, 2); },
          "The track is not a MIDI track on a rack." },
        { "channel 0", [&] { return racks->setMidiChannel (*midiTrack, 0); },
          "The MIDI channel must be between 1 and 16." },
        { "channel 17", [&] { return racks->setMidiChannel (*midiTrack, 17); },
          "The MIDI channel must be between 1 and 16." },
        { "an output the instrument lacks", [&] { return racks->setOutputActive (rackId, 3, true); },
          "The instrument does not have this output." },
        { "a negative pair", [&] { return racks->setOutputActive (rackId, -1, false); },
          "The instrument does not have this output." },
        { "an unknown rack", [&] { return racks->setOutputActive ("424242", 0, true); }, "Rack instrument not found." },
        { "a MIDI track on an unknown rack",
          [&]() -> nq::core::Result<void>
          {
              // addMidiTrack returns a track on success, so its result is turned into one without
              // a value to fit the table.
              auto r = racks->addMidiTrack ("424242", 1);
              return r ? nq::core::Result<void>() : std::unexpected (r.error());
          },
          "Rack instrument not found." },
        { "a MIDI track on channel 17",
          [&]() -> nq::core::Result<void>
          {
              auto r = racks->addMidiTrack (rackId, 17);
              return r ? nq::core::Result<void>() : std::unexpected (r.error());
          },
          "The MIDI channel must be between 1 and 16." },
        { "an active pair switched on again", [&] { return racks->setOutputActive (rackId, 0, true); }, "" },
        { "an inactive pair switched off", [&] { return racks->setOutputActive (rackId, 2, false); }, "" },
    };
    for (auto& row : rows)
    {
        // Taken afresh for each row. A refusal, and likewise a call that changes nothing, must
        // leave both the history and the tracks as they were; the empty message in the last two
        // rows stands for success.
        auto steps = undoNames();
        auto count = trackNames().size();
        EXPECT_EQ (nq::test::messageOf (row.call()), row.message) << row.name;
        EXPECT_EQ (undoNames(), steps) << row.name << ": no undo step";
        EXPECT_EQ (trackNames().size(), count) << row.name;
    }

    ASSERT_TRUE (racks->setMidiChannel (*midiTrack, 9));
    EXPECT_EQ (undoNames().strings.getLast(), "MIDI channel");
    EXPECT_EQ (racks->getRole (*midiTrack)->channel, 9);
    auto* bay = dynamic_cast<nq::te::MidiPatchBayPlugin*> (midiTrack->getPluginList().getPlugins()[0].get());
    ASSERT_NE (bay, nullptr);
    // Setting the channel has to reach the patch bay as well as the role: channel 1 coming in now
    // goes out on 9.
    EXPECT_EQ (bay->getMappings()[1], 9);
    // A user can delete the patch bay from the chain. The channel then has no place to be set, and
    // the service says so instead of changing the role alone.
    bay->deleteFromParent();
    EXPECT_EQ (nq::test::messageOf (racks->setMidiChannel (*midiTrack, 4)),
               "The MIDI track no longer has a channel assignment.");

    // Switching a pair off deletes its track, hence the name of the step. outputTrack refers to
    // that deleted track from here on, so the checks ask findOutputTrack instead.
    ASSERT_TRUE (racks->setOutputActive (rackId, 0, false));
    EXPECT_EQ (undoNames().strings.getLast(), "Delete track");
    EXPECT_EQ (racks->findOutputTrack (rackId, 0), nullptr);
    ASSERT_TRUE (racks->setOutputActive (rackId, 0, true));
    EXPECT_EQ (undoNames().strings.getLast(), "Enable output");
    EXPECT_NE (racks->findOutputTrack (rackId, 0), nullptr);
}

TEST_F (RackServiceTest, AnEffectOnAnOutputTrackHearsTheRack)
{
    setAllInputsOffered (false);
    auto* midiTrack = create (6);
    auto* output = racks->findOutputTrack (racks->getRacks()[0].id, 0);
    nq::test::HostedTestPluginRegistration effect (*context);
    nq::services::PluginService plugins (*context, *projectService);

    auto onOutput = plugins.insertPlugin (*output, effect.identifier());
    ASSERT_TRUE (onOutput) << nq::test::messageOf (onOutput);
    auto chain = output->getPluginList().getPlugins();
    // The rack instance is the source of sound on this track, so it stays first and an effect has
    // to stand behind it to hear anything.
    EXPECT_NE (dynamic_cast<nq::te::RackInstance*> (chain[0].get()), nullptr);
    EXPECT_EQ (chain[1]->getItemID().toString(), *onOutput) << "behind the rack it processes";

    // on the MIDI track the rack instance only feeds the rack: nothing to play behind
    auto onMidi = plugins.insertPlugin (*midiTrack, effect.identifier());
    ASSERT_TRUE (onMidi);
    // Here the effect goes to the front of the chain, ahead of the patch bay and the rack
    // instance.
    EXPECT_EQ (midiTrack->getPluginList().getPlugins()[0]->getItemID().toString(), *onMidi);
}

TEST_F (RackServiceTest, CreationRefusalsAndAFailedLoadKeepsNothingButItsStep)
{
    auto steps = undoNames();
    EXPECT_EQ (nq::test::messageOf (racks->createRackInstrument ("nope", "X")), "Instrument not found: nope");
    nq::test::HostedTestPluginRegistration effect (*context);
    // The effect is a known plugin but no instrument, and it gets the same answer as an unknown
    // identifier.
    EXPECT_EQ (nq::test::messageOf (racks->createRackInstrument (effect.identifier(), "X")),
               "Instrument not found: " + effect.identifier());
    // Both refusals come before anything is changed, so they leave no undo step.
    EXPECT_EQ (undoNames(), steps);

    // This one is found in the list and fails later, at loading, so the error has another code and
    // names the plugin. No rack may be left behind.
    auto failed = racks->createRackInstrument (brokenId, "X");
    ASSERT_FALSE (failed);
    EXPECT_EQ (failed.error().code, nq::core::ErrorCode::failed);
    EXPECT_EQ (nq::test::messageOf (failed), "Could not load the instrument: Broken");
    EXPECT_TRUE (racks->getRacks().isEmpty());

    closeProject();
    EXPECT_EQ (nq::test::messageOf (racks->createRackInstrument (instrumentId (6), "X")), "No project is open.");
    // Without a project the queries answer with an empty list and null, so a caller need not ask
    // first whether one is open.
    EXPECT_TRUE (racks->getRacks().isEmpty());
    EXPECT_EQ (racks->findRack ("1"), nullptr);
}

TEST_F (RackServiceTest, TheTracksOfARackKeepTheirInstrumentAndAreNotBaked)
{
    setAllInputsOffered (false);
    auto* midiTrack = create (6);
    ASSERT_NE (midiTrack, nullptr);
    auto* output = racks->findOutputTrack (racks->getRacks()[0].id, 0);
    nq::test::HostedTestPluginRegistration effect (*context);
    nq::services::PluginService plugins (*context, *projectService);
    nq::services::BakeService bakes (*projectService, *tracks);
    // an effect on the output track gives its inserts something to bake
    ASSERT_TRUE (plugins.insertPlugin (*output, effect.identifier()));

    // Both kinds of rack track refuse an instrument of their own: the one that sends MIDI and the
    // one that returns sound.
    for (auto* track : { midiTrack, output })
    {
        auto steps = undoNames();
        // Has to be a deep copy. A plain ValueTree would point at the same data and equal the
        // track whatever happened to it.
        auto before = track->state.createCopy();
        auto replaced = plugins.setInstrument (*track, instrumentId (2));
        ASSERT_FALSE (replaced);
        EXPECT_EQ (replaced.error().code, nq::core::ErrorCode::unsupportedContent);
        EXPECT_EQ (nq::test::messageOf (replaced),
                   "The track plays a rack instrument; the instrument belongs to the rack, not the track.");
        EXPECT_EQ (undoNames(), steps);
        EXPECT_TRUE (track->state.isEquivalentTo (before));
    }

    auto steps = undoNames();
    auto before = output->state.createCopy();
    // The track has an effect from above, so the refusal is due to the rack and not to an empty
    // chain.
    auto baked = bakes.bakeInserts (*output, -1);
    ASSERT_FALSE (baked);
    EXPECT_EQ (baked.error().code, nq::core::ErrorCode::unsupportedContent);
    EXPECT_EQ (nq::test::messageOf (baked),
               "Tracks of a rack instrument cannot be baked. Export the outputs as stems instead.");
    EXPECT_EQ (undoNames(), steps);
    EXPECT_TRUE (output->state.isEquivalentTo (before));
}
