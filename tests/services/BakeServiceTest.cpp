/*
 * Exercises baking and unbaking of tracks against a real edit in a scratch folder, and compares
 * what is left behind on the track afterwards. The fixture builds the services on top of the
 * shared services fixture and offers tracks with a known plug-in order, so that a test can predict
 * the index of the freeze point. A bake is then observed from several sides at once: the result it
 * returns, the bake property on the track's state, the position of the freeze point in the plug-in
 * list, and the freeze file in the edit's temporary folder. Refused, cancelled and failed bakes
 * are checked through the same traces.
 */
#include "ServicesFixture.h"

#include "nq/engine/NqUIBehaviour.h"
#include "nq/services/mixing/BakeLock.h"
#include "nq/plugins/PluginCatalog.h"
#include "nq/services/mixing/BakeService.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/Engine.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/FreezePointPlugin.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/test/FullDisk.h"
#include "nq/test/WavBytes.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/te/model/TrackOutput.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/model/TrackFreeze.h"

using nq::core::ErrorCode;
using nq::services::BakeMode;
using nq::test::messageOf;
namespace trackProperties = nq::services::trackProperties;

namespace
{
// Success is mapped to ErrorCode::failed, because a successful result has no error to read. A test
// that expects a specific code such as cancelled or notFound therefore fails cleanly when the call
// unexpectedly succeeds.
template <typename T>
ErrorCode codeOf (const nq::core::Result<T>& r)
{
    return r ? ErrorCode::failed : r.error().code;
}

/** A built-in plug-in, inserted by its catalogue description. */
struct KnownPlugin
{
    // An unknown name leaves the description default-constructed with an empty name, which the
    // expectation at the end reports. It has to be an EXPECT: the ASSERT macros return from the
    // function and cannot be used in a constructor.
    KnownPlugin (nq::te::Engine& e, const juce::String& name) : engine (e)
    {
        for (const auto& d : nq::plugins::PluginCatalog::getDescriptions())
            if (d.name == name)
                description = d;
        EXPECT_EQ (description.name, name);
    }

    void insertInto (nq::te::AudioTrack& track, int index)
    {
        // Each call creates a new plug-in state from the description, so one KnownPlugin can be
        // inserted into several tracks.
        track.getPluginList().insertPlugin (nq::te::ExternalPlugin::create (engine, description), index);
    }

    nq::te::Engine& engine;
    juce::PluginDescription description;
};

class BakeServiceTest : public nq::test::ServicesTest
{
protected:
    // The base class must run first, since projectService, context and the edit used below come
    // from it.
    void SetUp() override
    {
        ServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        bakes = std::make_unique<nq::services::BakeService> (*projectService, *tracks);
        edit().setTempDirectory (folder / "temp"); // freeze files stay in the test's folder
        auto& e = context->getEngine();
        context->registerInternalPlugins();
        synth = std::make_unique<KnownPlugin> (e, "NQ Synth");
        fxA = std::make_unique<KnownPlugin> (e, "NQ Gain");
        fxB = std::make_unique<KnownPlugin> (e, "NQ EQ");
    }
    void TearDown() override
    {
        // Released in the reverse order of construction: the bake service was built on the track
        // service, and both on the project service that the base class owns.
        bakes.reset();
        tracks.reset();
        ServicesTest::TearDown();
        synth.reset();
        fxA.reset();
        fxB.reset();
    }

    // Puts a half-second clip at the start of the track. The mono source file is written on first
    // use and then shared by the clips of the same test.
    void addClip (nq::te::AudioTrack& track)
    {
        auto file = folder / "clip.wav";
        if (!file.existsAsFile())
            nq::test::writeWav (file, 0.5, 48000.0, 1, [] (int, int i) { return (float)std::sin (i * 0.05) * 0.5f; });
        track.insertWaveClip ("c", file, nq::te::ClipPosition { { 0.0, 0.5 }, 0.0 }, false);
    }

    /** An instrument track: synth, effect A, effect B (then fader and meter). */
    nq::te::AudioTrack& instrumentTrack (const juce::String& name)
    {
        // The explicit indices fix the order as synth 0, effect A 1, effect B 2. The freeze point
        // positions expected by the tests count on this order.
        auto& t = addTrack (name);
        addClip (t);
        synth->insertInto (t, 0);
        fxA->insertInto (t, 1);
        fxB->insertInto (t, 2);
        return t;
    }

    nq::engine::NqUIBehaviour& ui()
    {
        // The cast is to a reference, so an engine running with another UI behaviour throws
        // std::bad_cast here instead of handing out a null pointer.
        return dynamic_cast<nq::engine::NqUIBehaviour&> (context->getEngine().getUIBehaviour());
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::BakeService> bakes;
    std::unique_ptr<KnownPlugin> synth, fxA, fxB;
};

// The rows run on one track without unbaking in between, so each bake also has to replace what the
// previous one left. The last row, for example, must bring the point back from index 3 to index 1.
TEST_F (BakeServiceTest, ModesWriteTheirPropertyAndPlaceThePoint)
{
    auto& track = instrumentTrack ("Keys");
    struct Row
    {
        const char* name;
        std::function<nq::core::Result<void>()> bake;
        const char* property;
        // Index of the freeze point in the plug-in list. The synth occupies index 0 and is always
        // ahead of the point, so n frozen inserts put the point at n + 1: a count of 1 gives index
        // 2.
        int freezePoint;
        // Counts the effects ahead of the point without the synth. A request of -1 means all of
        // them, and a request of 7 is limited to the two that exist.
        int frozenInserts;
    };
    // The first and the last row end with the same point and the same insert count; the property
    // alone tells an inserts bake of none from a track bake.
    const Row rows[] = {
        { "inserts, count 0", [&] { return bakes->bakeInserts (track, 0); }, "inserts", 1, 0 },
        { "inserts, count 1", [&] { return bakes->bakeInserts (track, 1); }, "inserts", 2, 1 },
        { "inserts, all", [&] { return bakes->bakeInserts (track, -1); }, "inserts", 3, 2 },
        { "inserts, beyond", [&] { return bakes->bakeInserts (track, 7); }, "inserts", 3, 2 },
        { "track", [&] { return bakes->bakeTrack (track); }, "track", 1, 0 },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto r = row.bake();
        // Stops the whole test, because the following checks and rows build on this bake.
        ASSERT_TRUE (r) << messageOf (r);
        EXPECT_EQ (track.state[trackProperties::bake].toString(), row.property);
        EXPECT_EQ (nq::te::getFreezePointIndex (track), row.freezePoint);
        EXPECT_EQ (track.getPluginList().indexOfType (nq::te::FreezePointPlugin::xmlTypeName), row.freezePoint)
            << "one point only";
        auto state = bakes->getBakeState (track);
        EXPECT_EQ (state.mode, juce::String (row.property) == "track" ? BakeMode::Track : BakeMode::Inserts);
        EXPECT_EQ (state.frozenInsertCount, row.frozenInserts);
        EXPECT_TRUE (state.isInstrumentTrack);
        EXPECT_TRUE (nq::te::getFreezeFileForTrack (track).existsAsFile());
    }

    // a missing property reads as inserts
    track.state.removeProperty (trackProperties::bake, nullptr);
    // The freeze point of the last row is still in place here, so losing the property does not
    // make the track count as unbaked.
    EXPECT_EQ (bakes->getBakeState (track).mode, BakeMode::Inserts);

    ASSERT_TRUE (bakes->unbake (track));
    EXPECT_EQ (bakes->getBakeState (track).mode, BakeMode::None);
    EXPECT_EQ (nq::te::getFreezePointIndex (track), -1);
    EXPECT_FALSE (nq::te::getFreezeFileForTrack (track).exists());

    // unbaking what is not baked changes nothing
    auto before = track.state.createCopy();
    // Unbaking is idempotent: it reports success, and the comparison with the deep copy shows that
    // the track's state was not touched.
    EXPECT_TRUE (bakes->unbake (track));
    EXPECT_TRUE (track.state.isEquivalentTo (before));
}

TEST_F (BakeServiceTest, ABakedTrackKeepsTheProjectFromBecomingATemplateUntilUnbaked)
{
    auto& track = instrumentTrack ("Keys");
    ASSERT_TRUE (bakes->bakeTrack (track));
    nq::test::ScratchFolder templates;
    const auto file = templates / "Band.tracktionedit";

    // The refusal has to come before anything is written, as no file may exist afterwards. The
    // same call with the same path succeeds once the track is unbaked.
    auto refused = projectService->writeTemplate (file);
    EXPECT_EQ (messageOf (refused), "Track \"Keys\" is baked. Unbake it first, then save as a template.");
    EXPECT_FALSE (file.exists());

    ASSERT_TRUE (bakes->unbake (track));
    EXPECT_TRUE (projectService->writeTemplate (file));
    EXPECT_TRUE (file.existsAsFile());
}

// Covers refusals that depend on what kind of track it is. The audio track has a clip but no
// plug-in of its own, which is too little for either kind of bake.
TEST_F (BakeServiceTest, RefusalsLeaveTheTrackAsItWas)
{
    auto& audio = addTrack ("Voice");
    addClip (audio);
    auto bakeTrack = bakes->bakeTrack (audio);
    EXPECT_EQ (messageOf (bakeTrack),
               "Bake Track is only available on instrument tracks. On audio tracks, use Bake Inserts.");
    auto nothing = bakes->bakeInserts (audio, -1);
    EXPECT_EQ (messageOf (nothing), "Nothing to bake: the track has neither an instrument nor inserts.");

    auto& rackTrack = instrumentTrack ("Rack out");
    rackTrack.state.setProperty (trackProperties::rack, "rack1", nullptr);
    // Copied after the rack property is set, so that the comparison shows just what the refused
    // bake changed. The track would otherwise be bakeable, with its synth, effects and clip.
    auto before = rackTrack.state.createCopy();
    auto rack = bakes->bakeInserts (rackTrack, -1);
    EXPECT_EQ (codeOf (rack), ErrorCode::unsupportedContent);
    EXPECT_EQ (messageOf (rack), "Tracks of a rack instrument cannot be baked. Export the outputs as stems instead.");
    EXPECT_TRUE (rackTrack.state.isEquivalentTo (before));

    auto& fx = addTrack ("Reverb");
    fx.state.setProperty (trackProperties::fx, true, nullptr);
    EXPECT_FALSE (bakes->getBakeState (fx).canBake);
}

// The group is created first and its members are then routed into it. The result holds a pointer
// to the track, hence *group for the pointer and **group for the track itself.
TEST_F (BakeServiceTest, GroupBakeLocksItsMembers)
{
    auto group = tracks->createGroupTrack ("Drums");
    ASSERT_TRUE (group) << messageOf (group);
    auto& kick = addTrack ("Kick");
    auto& snare = addTrack ("Snare");
    addClip (kick);
    addClip (snare);
    kick.getOutput().setOutputToTrack (*group);
    snare.getOutput().setOutputToTrack (*group);

    // The ordinary inserts call is used here too; on a group track it records the mode \"group\"
    // by itself.
    auto r = bakes->bakeInserts (**group, -1);
    ASSERT_TRUE (r) << messageOf (r);
    EXPECT_EQ ((*group)->state[trackProperties::bake].toString(), "group");
    EXPECT_EQ (nq::te::getFreezePointIndex (**group), 0) << "ahead of everything: the input sum";
    EXPECT_EQ (bakes->getBakeState (**group).mode, BakeMode::Group);

    // The members' own mode stays None although they are locked. Their lock shows in
    // bakedIntoGroup, and both clip editing and a bake of their own are refused with the same
    // wording.
    auto member = bakes->getBakeState (kick);
    EXPECT_TRUE (member.bakedIntoGroup);
    EXPECT_EQ (member.groupName, "Drums");
    EXPECT_EQ (member.mode, BakeMode::None);
    auto locked = nq::services::bakeLock::checkClipsUnlocked (snare);
    EXPECT_EQ (messageOf (locked), "\"Snare\" is baked into the group \"Drums\". To edit it, unbake it there.");
    auto refused = bakes->bakeUpTo (kick, -1, BakeMode::Inserts);
    EXPECT_EQ (messageOf (refused), "\"Kick\" is baked into the group \"Drums\". To edit it, unbake it there.");
}

TEST_F (BakeServiceTest, CancelAndFailureLeaveNoPointAndRestoreTheOutputName)
{
    auto& track = instrumentTrack ("Lead");
    auto& bus = addTrack ("Bus");
    track.getOutput().setOutputToTrack (&bus);
    // A ValueTree is a handle to a shared node, so device keeps showing the current output name,
    // while routed holds the value from before the first bake.
    auto device = track.state.getChildWithName (nq::te::IDs::OUTPUTDEVICES).getChildWithName (nq::te::IDs::DEVICE);
    ASSERT_TRUE (device.isValid());
    auto routed = device[nq::te::IDs::name];

    // an earlier bake is lost when the next one is cancelled
    ASSERT_TRUE (bakes->bakeInserts (track, 1));
    EXPECT_EQ (device[nq::te::IDs::name], routed) << "after success";
    // Armed directly before the bake it is meant for, because it applies to the next task that
    // runs.
    ui().cancelNextTaskAfterSteps (0);
    auto cancelled = bakes->bakeInserts (track, -1);
    EXPECT_EQ (codeOf (cancelled), ErrorCode::cancelled);
    EXPECT_EQ (messageOf (cancelled), "Bake cancelled.");
    EXPECT_EQ (nq::te::getFreezePointIndex (track), -1);
    EXPECT_EQ (bakes->getBakeState (track).mode, BakeMode::None);
    // Stricter than the mode check above, which would also pass if a leftover property were
    // ignored for lack of a freeze point.
    EXPECT_FALSE (track.state.hasProperty (trackProperties::bake));
    EXPECT_FALSE (nq::te::getFreezeFileForTrack (track).exists());
    EXPECT_EQ (device[nq::te::IDs::name], routed) << "after a cancel";

    // a file where the temporary folder must be: the render cannot write
    auto blocker = folder / "not a folder";
    // A regular file cannot have children, so the folder \"temp\" below it can never be created.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    edit().setTempDirectory (blocker.getChildFile ("temp"));
    auto failed = bakes->bakeInserts (track, -1);
    EXPECT_EQ (codeOf (failed), ErrorCode::fileAccess);
    EXPECT_TRUE (messageOf (failed).startsWith ("Bake failed: "));
    EXPECT_EQ (nq::te::getFreezePointIndex (track), -1);
    EXPECT_EQ (device[nq::te::IDs::name], routed) << "after a failure";

    // a disk that fills during the render: the bake's file and the reason, not a temporary's name
    edit().setTempDirectory (folder / "temp");
    // Asked for after the temporary folder is set back, since the freeze file lives in that folder
    // and the message below must name its full path.
    const auto freezeFile = nq::te::getFreezeFileForTrack (track);
    // Declared outside the block so that the result outlives the simulated full disk, which is in
    // force for the bake and gone again for the checks.
    nq::core::Result<void> full;
    {
        nq::test::FullDisk disk (20000);
        full = bakes->bakeInserts (track, -1);
    }
    EXPECT_EQ (messageOf (full),
               "Bake failed: Could not write the file: " + freezeFile.getFullPathName() + " (the disk is full)");
    EXPECT_EQ (nq::te::getFreezePointIndex (track), -1);
    // Looks for any file at all, so a partly written temporary left beside the freeze file would
    // fail the test as well.
    EXPECT_TRUE (freezeFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").isEmpty());
}
} // namespace

// A plug-in that is not installed, or a clip's file that is gone, would bake as silence: the bake
// says what is missing instead, and the edit keeps the plug-in's node and state for when it is back.
TEST_F (BakeServiceTest, ABakeRefusesWhatIsMissingAndNamesIt)
{
    // Describes a plug-in whose path is in the scratch folder, where nothing of that name is ever
    // created.
    juce::PluginDescription absent;
    absent.name = "Gone Synth";
    absent.pluginFormatName = "VST3";
    absent.fileOrIdentifier = (folder / "Gone Synth.vst3").getFullPathName();
    absent.uniqueId = absent.deprecatedUid = 4711;
    absent.isInstrument = true;

    auto& withoutPlugin = addTrack ("Pad");
    auto state = nq::te::ExternalPlugin::create (context->getEngine(), absent);
    // Stands for saved settings of the absent plug-in; the end of the test checks that the refused
    // bake left them alone.
    state.setProperty (nq::te::IDs::state, "c2F2ZWQ=", nullptr);
    withoutPlugin.getPluginList().insertPlugin (state, 0);
    fxA->insertInto (withoutPlugin, 1);

    auto& withoutFile = addTrack ("Loop");
    // Gives the track an insert to bake. Without one the bake would be refused as having nothing
    // to bake, and the missing file would not be what is reported.
    fxA->insertInto (withoutFile, 0);
    auto gone = folder / "gone.wav";
    nq::test::writeWav (gone, 0.5, 48000.0, 1, [] (int, int) { return 0.25f; });
    withoutFile.insertWaveClip ("gone", gone, nq::te::ClipPosition { { 0.0, 0.5 }, 0.0 }, false);
    // Deleted after the clip was inserted, so the clip still refers to a path that no longer
    // exists.
    ASSERT_TRUE (gone.deleteFile());

    // there, but unreadable: it would bake as silence just the same
    auto& unreadable = addTrack ("Hum");
    fxA->insertInto (unreadable, 0);
    auto slow = folder / "slow.wav";
    // A file with real samples but a declared sample rate of 1 Hz, far below the accepted range
    // that the message quotes.
    ASSERT_TRUE (nq::test::wavbytes::write (slow, nq::test::wavbytes::monoWav (std::vector<float> (4800, 0.25f), 1)));
    unreadable.insertWaveClip ("slow", slow, nq::te::ClipPosition { { 0.0, 0.5 }, 0.0 }, false);

    struct Row
    {
        nq::te::AudioTrack* track;
        juce::String named;
    };
    for (const Row& row : { Row { &withoutPlugin, "Plug-in missing on \"Pad\": Gone Synth" },
                            Row { &withoutFile, "Audio file missing on \"Loop\": " + gone.getFullPathName() },
                            Row { &unreadable, "Audio file unreadable on \"Hum\": " + slow.getFullPathName() +
                                                   " (the sample rate of 1 Hz is outside 8 kHz to 384 kHz)" } })
    {
        SCOPED_TRACE (row.named);
        auto baked = bakes->bakeInserts (*row.track, -1);
        // Must hold before the code is compared, as codeOf answers a success with
        // ErrorCode::failed and would hide what happened.
        ASSERT_FALSE (baked);
        // The three causes share this code, including the file that exists but cannot be read; the
        // message is what distinguishes them.
        EXPECT_EQ (codeOf (baked), ErrorCode::notFound);
        EXPECT_TRUE (messageOf (baked).contains (row.named)) << messageOf (baked);
        EXPECT_EQ (bakes->getBakeState (*row.track).mode, BakeMode::None);
        EXPECT_FALSE (nq::te::getFreezeFileForTrack (*row.track).exists());
    }
    // Index 0 is where the absent synth was inserted. Had the bake dropped it, the gain effect
    // would have moved up and its name would be found here.
    auto kept = withoutPlugin.getPluginList().getPlugins()[0]->state;
    EXPECT_EQ (kept[nq::te::IDs::name].toString(), "Gone Synth");
    EXPECT_EQ (kept[nq::te::IDs::state].toString(), "c2F2ZWQ=");
}
