/*
 * Drives PluginService against a real project and checks the resulting track chain, the insert
 * info, the error messages and the undo history. The fixture registers the built-in plug-ins,
 * creates the services on the base fixture's project service and listens to the plug-in service to
 * count its notifications. A test looks up an identifier by name, inserts that plug-in and uses
 * the returned insert ID for the calls that follow. Several refusals are checked both by their
 * message or code and by an undo step count that must not move.
 */
#include "HostedTestPlugin.h"
#include "ServicesFixture.h"

#include <algorithm>

#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/TrackUtilities.h"

using nq::services::PluginService;

/** A project with the built-in plug-ins known to the engine. */
class PluginInsertsTest
    : public nq::test::ServicesTest
    , private PluginService::Listener
{
protected:
    // The base fixture comes first because the services are built from its context and project
    // service. The built-ins are registered before any test calls builtIn(), which searches the
    // service's plug-in list.
    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins();
        plugins = std::make_unique<PluginService> (*context, *projectService);
        mixer = std::make_unique<nq::services::MixerService> (*projectService);
        plugins->addListener (*this);
    }
    // Takes things down in reverse: the listener is removed while the service still exists, and
    // both services go before the base fixture does.
    void TearDown() override
    {
        plugins->removeListener (*this);
        mixer.reset();
        plugins.reset();
        ServicesTest::TearDown();
    }

    void insertsChanged() override { ++notifications; }

    /** The identifier of a built-in plug-in by name. */
    juce::String builtIn (const juce::String& name)
    {
        // The format is compared as well as the name, so a plug-in of another format that shares
        // the name is not picked.
        for (const auto& info : plugins->getAllPlugins())
            if (info.name == name && info.format == "NQ")
                return info.identifier;
        // Marks the test as failed but carries on, because googletest's fatal assertions cannot be
        // used in a function that returns a value. The caller then gets an empty identifier.
        ADD_FAILURE() << "no built-in " << name;
        return {};
    }

    /** The names of the track's chain in order. */
    static juce::StringArray chain (nq::te::AudioTrack& track)
    {
        juce::StringArray names;
        for (auto* plugin : track.getPluginList().getPlugins())
            names.add (plugin->getName());
        return names;
    }

    // Inserts a built-in and returns the ID of the new insert, which is not the plug-in's
    // identifier. On a refusal the test fails with the service's message and the result is an
    // empty string, so the error is never dereferenced.
    juce::String insert (nq::te::AudioTrack& track, const juce::String& name)
    {
        auto id = plugins->insertPlugin (track, builtIn (name));
        EXPECT_TRUE (id) << nq::test::messageOf (id);
        return id ? *id : juce::String();
    }

    std::unique_ptr<PluginService> plugins;
    std::unique_ptr<nq::services::MixerService> mixer;
    // Counts calls of insertsChanged(). Setting up a test's track counts too, so a test that
    // checks exact numbers has to deliver pending messages and reset this first.
    int notifications = 0;
};

// Each case builds its own track in the same project and compares the complete chain, so a plug-in
// in the wrong place shows up as well as a missing one.
TEST_F (PluginInsertsTest, NewInsertsLandBehindTheHostedPluginsAndMidiEffectsBeforeTheInstrument)
{
    struct Case
    {
        const char* description;
        bool instrument;
        // How many "NQ EQ" inserts are put on the track before the one under test.
        int effectsBefore;
        bool trim;
        const char* inserted;
        // The whole chain from front to back, including the volume and meter plug-ins that a new
        // track already has.
        juce::StringArray expected;
    };
    const juce::String vol = "Volume & Pan", meter = "Level Meter";
    const Case cases[] {
        { "default plug-ins only", false, 0, false, "NQ Gain", { "NQ Gain", vol, meter } },
        { "instrument, two effects and trim",
          true,
          2,
          true,
          "NQ Delay",
          { "NQ Synth", "NQ Trim", "NQ EQ", "NQ EQ", "NQ Delay", vol, meter } },
        { "MIDI effect with instrument",
          true,
          2,
          true,
          "NQ Transpose",
          { "NQ Transpose", "NQ Synth", "NQ Trim", "NQ EQ", "NQ EQ", vol, meter } },
        { "MIDI effect without instrument", false, 1, false, "NQ Transpose", { "NQ EQ", "NQ Transpose", vol, meter } },
    };
    for (const auto& c : cases)
    {
        auto& track = addTrack (c.description);
        if (c.instrument)
        {
            ASSERT_TRUE (plugins->setInstrument (track, builtIn ("NQ Synth")));
        }
        for (int i = 0; i < c.effectsBefore; ++i)
            insert (track, "NQ EQ");
        // The trim is set after the effects but is expected directly behind the instrument. In the
        // second case the chain goes from Synth, EQ, EQ to Synth, Trim, EQ, EQ, and the delay then
        // lands behind the second EQ.
        if (c.trim)
        {
            ASSERT_TRUE (mixer->setTrimDb (track, 3.0f));
        }
        // A MIDI effect goes in front of the instrument if there is one. Without an instrument it
        // is placed like any other effect, behind the EQ and before the volume.
        insert (track, c.inserted);
        EXPECT_EQ (chain (track), c.expected) << c.description;

        // Neither the trim nor the instrument is an insert; gain reductions match the inserts.
        const auto inserts = plugins->getInserts (track);
        EXPECT_EQ (inserts.size(), (int)plugins->getInsertGainReductionsDb (track).size());
        for (const auto& info : inserts)
        {
            EXPECT_NE (info.name, "NQ Trim");
            EXPECT_NE (info.name, "NQ Synth");
        }
        // A track without an instrument gives an empty optional, not an error.
        EXPECT_EQ (plugins->getInstrument (track).has_value(), c.instrument);
    }
}

// Follows one track through a first instrument, a replacement, a plug-in that is no instrument and
// finally a rack in the chain. Each step relies on the chain left by the one before.
TEST_F (PluginInsertsTest, InstrumentGoesToTheFrontOrToTheOldOnesPlaceAndARackTrackIsRefused)
{
    auto& track = addTrack ("Keys");
    insert (track, "NQ Gain");
    auto first = plugins->setInstrument (track, builtIn ("NQ Synth"));
    ASSERT_TRUE (first) << nq::test::messageOf (first);
    EXPECT_EQ (chain (track)[0], "NQ Synth");
    // The undo step has this name even though there was no earlier instrument to replace.
    EXPECT_EQ (undoNames().strings.getLast(), "Replace instrument");

    insert (track, "NQ Transpose"); // lands in front of the instrument
    // The old synth stood at index 1, behind the MIDI effect, so the new instrument must appear
    // there and not at the front.
    auto second = plugins->setInstrument (track, builtIn ("Plendra"));
    ASSERT_TRUE (second);
    EXPECT_EQ (chain (track),
               juce::StringArray ({ "NQ Transpose", "Plendra", "NQ Gain", "Volume & Pan", "Level Meter" }));
    EXPECT_EQ (plugins->getInstrument (track)->id, *second);

    // The identifier is a known one, but the plug-in is no instrument, so it is answered as if it
    // had not been found.
    auto notInstrument = plugins->setInstrument (track, builtIn ("NQ Gain"));
    EXPECT_EQ (nq::test::messageOf (notInstrument), "Instrument not found: " + builtIn ("NQ Gain"));

    // The rack is put into the plug-in list directly as a state tree, without going through the
    // service. The undo steps are counted only afterwards, so the comparison covers just the
    // refused call.
    juce::ValueTree rack (nq::te::IDs::PLUGIN);
    rack.setProperty (nq::te::IDs::type, "rack", nullptr);
    track.getPluginList().insertPlugin (rack, 0);
    const int steps = undoNames().size();
    auto refused = plugins->setInstrument (track, builtIn ("NQ Synth"));
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().code, nq::core::ErrorCode::unsupportedContent);
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_EQ (plugins->getInstrument (track)->id, *second);
}

// Sets, refuses, clears and sets the source again, then deletes the source track. The wires, the
// compressor's own switch parameter and the reported insert info have to agree along the way.
TEST_F (PluginInsertsTest, SidechainSourceSwitchesTheCompressorsInputAndForgetsADeletedTrack)
{
    auto& drums = addTrack ("Kick");
    auto& bass = addTrack ("Bass");
    const auto compressor = insert (bass, "NQ Compressor");
    auto* plugin = plugins->findInsert (compressor);
    ASSERT_NE (plugin, nullptr);
    auto* sidechain = dynamic_cast<juce::RangedAudioParameter*> (plugin->getAudioPluginInstance()->getParameters()[0]);
    // Searches all parameters by ID, so the test does not depend on the position of the switch in
    // the list. The assertion after the loop makes sure that it was found.
    for (auto* p : plugin->getAudioPluginInstance()->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->getParameterID() == "sidechain")
            sidechain = ranged;
    ASSERT_EQ (sidechain->getParameterID(), "sidechain");

    // The compressor's own track is not offered as a source, while the other track is.
    const auto sources = plugins->getSidechainSources (compressor);
    EXPECT_FALSE (std::any_of (sources.begin(), sources.end(), [&] (auto& s) { return s.name == "Bass"; }));
    EXPECT_TRUE (std::any_of (sources.begin(), sources.end(), [&] (auto& s) { return s.name == "Kick"; }));

    const auto kickId = drums.getItemID().toString();
    ASSERT_TRUE (plugins->setSidechainSource (compressor, kickId));
    // getValue() is normalised to 0..1, so 1.0 means the switch is fully on.
    EXPECT_EQ (sidechain->getValue(), 1.0f);
    EXPECT_EQ (plugin->getNumWires(), 2);
    EXPECT_EQ (undoNames().strings.getLast(), "Sidechain source");
    auto info = plugins->getInserts (bass)[0];
    EXPECT_EQ (info.sidechainSourceId, kickId);
    EXPECT_EQ (info.sidechainSourceName, "Kick");

    // Choosing the compressor's own track is refused, and the source set before stays in place.
    auto own = plugins->setSidechainSource (compressor, bass.getItemID().toString());
    EXPECT_EQ (nq::test::messageOf (own), "This track cannot be a sidechain source.");
    EXPECT_EQ (plugins->getInserts (bass)[0].sidechainSourceId, kickId);

    // An empty ID means no source: the switch goes off and the reported source is cleared.
    ASSERT_TRUE (plugins->setSidechainSource (compressor, {}));
    EXPECT_EQ (sidechain->getValue(), 0.0f);
    EXPECT_EQ (plugin->getNumWires(), 2); // wires stay for the next source
    EXPECT_TRUE (plugins->getInserts (bass)[0].sidechainSourceId.isEmpty());

    // The source is set again so that the track is deleted while it is in use. After the deletion
    // the drums reference must not be touched, whereas kickId is a string of its own and can still
    // be passed on.
    ASSERT_TRUE (plugins->setSidechainSource (compressor, kickId));
    edit().deleteTrack (&drums);
    info = plugins->getInserts (bass)[0];
    EXPECT_TRUE (info.sidechainSourceId.isEmpty());
    EXPECT_TRUE (info.sidechainSourceName.isEmpty());

    const auto gain = insert (bass, "NQ Gain");
    auto noInput = plugins->setSidechainSource (gain, kickId);
    ASSERT_FALSE (noInput);
    EXPECT_EQ (noInput.error().code, nq::core::ErrorCode::unsupportedContent);
    EXPECT_TRUE (plugins->getSidechainSources (gain).isEmpty());
    // An unknown insert ID has its own message, even when the call would only clear the source.
    EXPECT_EQ (nq::test::messageOf (plugins->setSidechainSource ("12345678", {})), "Insert not found.");
}

TEST_F (PluginInsertsTest, BakedPathsRefuseChangesAndLeaveTheInsertAsItWas)
{
    auto& voice = addTrack ("Voice");
    auto& group = addTrack ("Group");
    const auto eq = insert (voice, "NQ EQ");
    voice.getOutput().setOutputToTrack (&group);
    // Voice plays into Group, so freezing the group bakes Voice in as well. The routing has to be
    // in place before the freeze for the messages below to name the group.
    nq::te::setFrozen (group, true, nq::te::FreezeType::individualFreeze, nullptr);

    // Counted after the set-up, so a step opened by one of the refused calls would show.
    const int steps = undoNames().size();
    const juce::String groupMessage = "\"Voice\" is baked into the group \"Group\". To edit it, unbake it there.";
    EXPECT_EQ (nq::test::messageOf (plugins->setInsertEnabled (eq, false)), groupMessage);
    EXPECT_TRUE (plugins->getInserts (voice)[0].enabled);
    EXPECT_TRUE (plugins->getInserts (voice)[0].locked);
    EXPECT_EQ (nq::test::messageOf (plugins->removeInsert (eq)), groupMessage);
    EXPECT_EQ (nq::test::messageOf (plugins->insertPlugin (voice, builtIn ("NQ Gain"))), groupMessage);
    EXPECT_EQ (nq::test::messageOf (plugins->createEditor (eq)), groupMessage);
    EXPECT_EQ (plugins->getInserts (voice).size(), 1);
    EXPECT_EQ (undoNames().size(), steps);

    // A plug-in frozen ahead of its own track's bake point.
    nq::te::setFrozen (group, false, nq::te::FreezeType::individualFreeze, nullptr);
    // The flag is written straight into the plug-in's state without an undo manager. The group has
    // been unfrozen before, so the message now has to name the track itself and not the group.
    plugins->findInsert (eq)->state.setProperty ("frozen", true, nullptr);
    EXPECT_EQ (nq::test::messageOf (plugins->setInsertEnabled (eq, false)),
               "\"Voice\" is baked. To edit it, unbake it first (track header or inspector).");
}

TEST_F (PluginInsertsTest, RemoveSwitchAndTheirUndo)
{
    auto& track = addTrack ("Guitar");
    const auto eq = insert (track, "NQ EQ");
    EXPECT_EQ (undoNames().strings.getLast(), "Insert plugin");

    const int steps = undoNames().size();
    ASSERT_TRUE (plugins->setInsertEnabled (eq, false));
    EXPECT_FALSE (plugins->getInserts (track)[0].enabled);
    EXPECT_EQ (undoNames().size(), steps); // switching opens no step of its own

    ASSERT_TRUE (plugins->removeInsert (eq));
    EXPECT_EQ (undoNames().strings.getLast(), "Remove plugin");
    EXPECT_TRUE (plugins->getInserts (track).isEmpty());
    // One undo brings the removed insert back, so the removal has to be a single step.
    ASSERT_TRUE (projectService->undo());
    EXPECT_EQ (plugins->getInserts (track).size(), 1);
    EXPECT_EQ (nq::test::messageOf (plugins->removeInsert ("999999")), "Insert not found.");

    auto unknown = plugins->insertPlugin (track, "VST3-Missing-1-2");
    EXPECT_EQ (nq::test::messageOf (unknown), "Plugin not found: VST3-Missing-1-2");
}

TEST_F (PluginInsertsTest, GainReductionIsReadFromCompressorsOnly)
{
    auto& track = addTrack ("Drums");
    insert (track, "NQ Gain");
    const auto compressor = insert (track, "NQ Compressor");
    // One entry for each insert in chain order: the gain at 0 has no value, the compressor at 1
    // has one. The volume and meter plug-ins are not counted, hence a size of 2.
    const auto reductions = plugins->getInsertGainReductionsDb (track);
    ASSERT_EQ (reductions.size(), 2u);
    EXPECT_FALSE (reductions[0].has_value());
    ASSERT_TRUE (reductions[1].has_value());
    EXPECT_TRUE (plugins->getInsertGainReductionDb (compressor).has_value());
    // An unknown insert ID gives an empty optional, just like a plug-in without gain reduction.
    EXPECT_FALSE (plugins->getInsertGainReductionDb ("424242").has_value());
}

TEST_F (PluginInsertsTest, EditorsAreThePluginsOwnOrTheGenericOne)
{
    nq::test::HostedTestPluginRegistration testPlugin (*context);
    auto& track = addTrack ("Synth");
    auto hosted = plugins->insertPlugin (track, testPlugin.identifier());
    ASSERT_TRUE (hosted) << nq::test::messageOf (hosted);
    auto generic = plugins->createEditor (*hosted);
    ASSERT_TRUE (generic) << nq::test::messageOf (generic);
    // The cast succeeds only for JUCE's generic editor. The same cast has to fail for the built-in
    // gain below, which brings its own.
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (generic->get()), nullptr);

    const auto gain = insert (track, "NQ Gain");
    auto own = plugins->createEditor (gain);
    ASSERT_TRUE (own);
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (own->get()), nullptr);

    // One window per plug-in: a second owner of the same editor would delete it twice.
    EXPECT_EQ (nq::test::messageOf (plugins->createEditor (gain)), "Could not create the plugin window.");
    // Deleting the first editor frees the plug-in for a new one, so the same call now succeeds.
    own->reset();
    own = plugins->createEditor (gain);
    ASSERT_TRUE (own) << nq::test::messageOf (own);

    // The plug-in outlives its window even when it leaves the project first.
    ASSERT_TRUE (plugins->removeInsert (gain));
    edit().getPluginCache().purgeUnused();
    // Runs the editor's destructor after the insert has been removed and the cache purged. The
    // processor must still exist at this point, or the destructor would work on freed memory.
    own->reset();
}

TEST_F (PluginInsertsTest, RemoveAndReAddInOneTurnNotifiesOnce)
{
    auto& track = addTrack ("Lead");
    const auto eq = insert (track, "NQ EQ");
    // Delivers the notification still pending from the first insert, so that the count starts from
    // a settled state.
    nq::test::deliverPendingMessages();
    notifications = 0;

    ASSERT_TRUE (plugins->removeInsert (eq));
    insert (track, "NQ EQ");
    // The ID is read again because the EQ now on the track is a new insert, and eq still names the
    // removed one.
    ASSERT_TRUE (plugins->setInsertEnabled (plugins->getInserts (track)[0].id, false));
    EXPECT_EQ (notifications, 0);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (notifications, 1);

    // A project change tells at once.
    closeProject();
    // No messages are delivered in between, so the step from 1 to 2 shows that this notification
    // is made directly.
    EXPECT_EQ (notifications, 2);
}
