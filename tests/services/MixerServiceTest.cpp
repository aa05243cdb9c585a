/*
 * Exercises MixerService on a real project: faders, pan, trim, phase, meters, change notices,
 * touch automation and undo. The fixture builds the service on the shared projectService and
 * registers itself as a listener, counting notices so a test can tell when they arrive. The meter
 * tests do without playback: they push blocks straight into a meter's measurer and read them back
 * through getLevels or getMasterLevels. The automation test instead runs the playback context by
 * hand, block after block, and then reads the curve that was written.
 */
#include "ServicesFixture.h"

#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/LevelMeterPlugin.h"
#include "nq/te/model/MasterTrack.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/AutomationRecordManager.h"
#include "nq/te/model/VolumeAndPanPlugin.h"
#include "nq/te/model/VolumeLaw.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/test/AllocationCounter.h"

using nq::services::MixerService;

namespace
{
/** What the audio thread would measure: a block of that peak on each channel. */
void feed (nq::te::LevelMeasurer& measurer, int channels, float peak)
{
    // The peak sits on one sample of 64 in each channel and the rest is silence, so a measure that
    // averaged the block would come out far below the expected decibel values.
    juce::AudioBuffer<float> buffer (channels, 64);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, 10, peak);
    measurer.processBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace

class MixerServiceTest
    : public nq::test::ServicesTest
    , private MixerService::Listener
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        context->registerInternalPlugins();
        mixer = std::make_unique<MixerService> (*projectService);
        mixer->addListener (*this);
        // A listener entered twice would be told twice, and the test that expects exactly one
        // notice per turn would count two.
        mixer->addListener (*this); // once only
    }
    void TearDown() override
    {
        // The service was built on *projectService, so it goes before the base class tears its
        // fixture down.
        mixer.reset();
        ServicesTest::TearDown();
    }
    void mixerChanged() override { ++notifications; }

    // Position of a plugin in the track's list, looked up through the plugin's state. The plugin
    // must not be null, because its state is read for the search.
    static int indexOf (nq::te::AudioTrack& track, nq::te::Plugin* plugin)
    {
        return track.getPluginList().indexOf (plugin->state);
    }

    std::unique_ptr<MixerService> mixer;
    // Total since the last reset. Work done while setting up can raise it too, so a test delivers
    // pending messages and sets it to 0 before it counts.
    int notifications = 0;
};

TEST_F (MixerServiceTest, PanAndTrimAreHeldToTheirRanges)
{
    auto& track = addTrack ("Voice");
    // Pairs of value set and value read back. Out-of-range input is clamped and not refused: 2
    // becomes 1 and -3 becomes -1, while 0.25 passes unchanged.
    const std::pair<float, float> pans[] { { 2.0f, 1.0f }, { -3.0f, -1.0f }, { 0.25f, 0.25f } };
    for (auto [set, expected] : pans)
    {
        mixer->setPan (track, set);
        EXPECT_FLOAT_EQ (mixer->getPan (track), expected) << set;
    }
    // The trim range is -24 to 24 dB. A clamped value still counts as success, so setting 30
    // returns a true result and reads back as 24.
    const std::pair<float, float> trims[] { { 30.0f, 24.0f }, { -40.0f, -24.0f }, { 6.0f, 6.0f } };
    for (auto [set, expected] : trims)
    {
        ASSERT_TRUE (mixer->setTrimDb (track, set));
        EXPECT_NEAR (mixer->getTrimDb (track), expected, 0.01f) << set;
        EXPECT_EQ (undoNames().strings.getLast(), "Trim");
    }
    mixer->setVolumeDb (track, -6.0f);
    EXPECT_NEAR (mixer->getVolumeDb (track), -6.0f, 0.01f);
}

TEST_F (MixerServiceTest, TrimIsInsertedOnceAtTheHeadOrAfterTheInstrument)
{
    auto& audio = addTrack ("Audio");
    // Without a trim plugin the getters answer with neutral values, 0 dB and not inverted.
    EXPECT_EQ (mixer->getTrimDb (audio), 0.0f);
    EXPECT_FALSE (mixer->isPhaseInverted (audio));
    EXPECT_EQ (mixer->findTrim (audio), nullptr); // reading inserts nothing

    // The first write is what inserts the plugin; an audio track without an instrument gets it at
    // index 0.
    ASSERT_TRUE (mixer->setPhaseInverted (audio, true));
    EXPECT_TRUE (mixer->isPhaseInverted (audio));
    EXPECT_EQ (undoNames().strings.getLast(), "Phase");
    auto* trim = mixer->findTrim (audio);
    ASSERT_NE (trim, nullptr);
    EXPECT_EQ (indexOf (audio, trim), 0);
    // Taken after the phase write, so an unchanged size below shows that trim and phase share one
    // plugin.
    const int size = audio.getPluginList().size();
    ASSERT_TRUE (mixer->setTrimDb (audio, 1.0f));
    EXPECT_EQ (audio.getPluginList().size(), size);

    nq::services::PluginService plugins (*context, *projectService);
    auto& keys = addTrack ("Keys");
    // The instrument is picked by name from the catalogue. Index 1 for the trim further down also
    // proves that the loop found it, since the synth has to occupy index 0.
    for (const auto& info : plugins.getAvailableInstruments())
        if (info.name == "NQ Synth")
        {
            ASSERT_TRUE (plugins.setInstrument (keys, info.identifier));
        }
    ASSERT_TRUE (mixer->setTrimDb (keys, -3.0f));
    EXPECT_EQ (indexOf (keys, mixer->findTrim (keys)), 1);

    // The trim and its value are one undo step.
    ASSERT_TRUE (projectService->undo());
    EXPECT_EQ (mixer->findTrim (keys), nullptr);
}

TEST_F (MixerServiceTest, BakedTracksRefuseTrimAndPhaseWithoutInserting)
{
    // Two ways of being baked: the first track is frozen itself, while Feeder is not frozen but
    // sends its output to a frozen group. The two cases get different messages, because the place
    // to unbake differs.
    auto& baked = addTrack ("Baked");
    auto& feeder = addTrack ("Feeder");
    auto& group = addTrack ("Group");
    nq::te::setFrozen (baked, true, nq::te::FreezeType::individualFreeze, nullptr);
    feeder.getOutput().setOutputToTrack (&group);
    nq::te::setFrozen (group, true, nq::te::FreezeType::individualFreeze, nullptr);

    auto own = mixer->setTrimDb (baked, 3.0f);
    EXPECT_EQ (nq::test::messageOf (own),
               "\"Baked\" is baked. To edit it, unbake it first (track header or inspector).");
    auto fed = mixer->setPhaseInverted (feeder, true);
    EXPECT_EQ (nq::test::messageOf (fed), "\"Feeder\" is baked into the group \"Group\". To edit it, unbake it there.");
    // The refusal has to come before the insertion, otherwise a refused call would leave a neutral
    // trim behind on the track.
    EXPECT_EQ (mixer->findTrim (baked), nullptr);
    EXPECT_EQ (mixer->findTrim (feeder), nullptr);
}

TEST_F (MixerServiceTest, MetersGivePeaksSinceTheLastReadAndMonoOnBothSides)
{
    auto& track = addTrack ("Drums");
    auto* meter = track.getLevelMeterPlugin();
    ASSERT_NE (meter, nullptr);
    // Read once before anything is fed, because the first call registers the mixer as a reader of
    // this meter. -100 dB is the value given when nothing was measured.
    auto silent = mixer->getLevels (track);
    EXPECT_EQ (silent.left, -100.0f);

    // A peak of 0.5 is 20 * log10 (0.5) = -6.02 dB. The block has one channel, and its level is
    // reported for left and right alike.
    feed (meter->measurer, 1, 0.5f);
    auto mono = mixer->getLevels (track);
    EXPECT_NEAR (mono.left, -6.02f, 0.1f);
    EXPECT_EQ (mono.right, mono.left);
    EXPECT_EQ (mixer->getLevels (track).left, -100.0f); // a second reader sees only what came since

    feed (meter->measurer, 2, 1.0f); // a full-scale clip
    const auto clip = mixer->getLevels (track);
    EXPECT_NEAR (clip.left, 0.0f, 0.5f);
    EXPECT_NEAR (clip.right, 0.0f, 0.5f);

    feed (meter->measurer, 2, 0.25f);
    {
        // The counter covers only the read. The block is fed before it starts, because building
        // the buffer in feed would be counted as well. A peak of 0.25 gives -12.04 dB.
        nq::test::AllocationCounter counter;
        const auto levels = mixer->getLevels (track);
        EXPECT_EQ (counter.allocations(), 0u);
        EXPECT_NEAR (levels.left, -12.04f, 0.1f);
    }

    // The master meter is expected as the last plugin of the master track. The cast gives null if
    // something else stands there, and the assertion then stops the test.
    auto* masterMeter =
        dynamic_cast<nq::te::LevelMeterPlugin*> (edit().getMasterTrack()->getPluginList().getPlugins().getLast().get());
    ASSERT_NE (masterMeter, nullptr);
    EXPECT_EQ (mixer->getMasterLevels().left, -100.0f);
    feed (masterMeter->measurer, 2, 0.5f);
    EXPECT_NEAR (mixer->getMasterLevels().right, -6.02f, 0.1f);
}

TEST_F (MixerServiceTest, ATrackDeletedAndRestoredIsReadThroughItsNewMeter)
{
    auto& track = addTrack ("Gone");
    // The ID is kept because it outlives the track object: after the deletion the track is looked
    // up again by it and the old reference is not used.
    const auto id = track.getItemID();
    EXPECT_EQ (mixer->getLevels (track).left, -100.0f); // registers the reader
    feed (track.getLevelMeterPlugin()->measurer, 2, 0.5f);
    EXPECT_GT (mixer->getLevels (track).left, -100.0f);

    // The deletion gets its own undo step, so the undo below brings the track back and does not
    // take back its creation as well.
    projectService->beginUndoStep ("Delete track");
    edit().deleteTrack (&track);
    // The cache is purged after the deletion and again after the undo. A mixer still reading the
    // earlier meter would miss the peak that is fed to the restored one.
    edit().getPluginCache().purgeUnused();
    ASSERT_TRUE (projectService->undo());
    edit().getPluginCache().purgeUnused();

    auto* restored = nq::te::findAudioTrackForID (edit(), id);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (mixer->getLevels (*restored).left, -100.0f);
    feed (restored->getLevelMeterPlugin()->measurer, 2, 0.5f);
    EXPECT_NEAR (mixer->getLevels (*restored).left, -6.02f, 0.1f);
}

TEST_F (MixerServiceTest, ChangesNotifyOncePerTurnAndAProjectChangeAtOnce)
{
    auto& track = addTrack ("Bass");
    // Adding the track may have queued a notice; it is delivered and discarded so that the count
    // starts from zero.
    nq::test::deliverPendingMessages();
    notifications = 0;

    mixer->setVolumeDb (track, -3.0f);
    mixer->setPan (track, 0.5f);
    // This write goes around the mixer and straight into the state, with no undo manager. It must
    // be noticed too, so the service cannot rely on its own setters to raise the notice.
    track.getVolumePluginState().setProperty (nq::te::IDs::volume, 0.5f, nullptr); // any writer counts
    // Three changes so far and no notice yet: they are merged into one, which arrives when the
    // message queue is delivered.
    EXPECT_EQ (notifications, 0);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (notifications, 1);

    closeProject();
    // No messages were delivered since the project closed, so the second notice came directly out
    // of closing it: 1 + 1 = 2.
    EXPECT_EQ (notifications, 2);
    // With no project open the getters still answer, with 0 dB for the volume and -100 dB for both
    // meter sides.
    EXPECT_EQ (mixer->getMasterVolumeDb(), 0.0f);
    EXPECT_EQ (mixer->getMasterLevels().left, -100.0f);
    EXPECT_EQ (mixer->getMasterLevels().right, -100.0f);
}

TEST_F (MixerServiceTest, MasterVolumeIsTheMasterTracksFader)
{
    mixer->setMasterVolumeDb (-12.0f);
    EXPECT_NEAR (mixer->getMasterVolumeDb(), -12.0f, 0.01f);
}

TEST_F (MixerServiceTest, AFaderMovedDuringATouchPassIsWrittenAsItMoved)
{
    auto& track = addTrack ("Vocals");
    auto* volume = track.getVolumePlugin();
    ASSERT_NE (volume, nullptr);
    track.setAutomationMode (nq::te::AutomationMode::touch);
    edit().getAutomationRecordManager().setWritingAutomation (true);
    auto& transport = edit().getTransport();
    // The context must be allocated before it is fetched below; the test then drives it directly.
    transport.ensureContextAllocated();
    transport.setPosition (0.0);
    transport.play (false);
    auto* playback = transport.getCurrentPlaybackContext();
    ASSERT_NE (playback, nullptr);
    juce::AudioBuffer<float> block (2, 256);
    // Processes blocks of 256 samples until the transport reaches the given time. The loop ends
    // only if the position advances, so it may be called only while the transport plays.
    const auto playUntil = [&] (double seconds)
    {
        while (transport.getPosition() < seconds)
            playback->process (block, 0, block.getNumSamples());
    };

    playUntil (1.0);
    // The gesture spans seconds 1 to 3 and both fader moves lie inside it.
    mixer->beginGesture (track, MixerService::MixParameter::Volume);
    mixer->setVolumeDb (track, -12.0f);
    playUntil (2.0);
    mixer->setVolumeDb (track, -3.0f);
    playUntil (3.0);
    mixer->endGesture (track, MixerService::MixParameter::Volume);
    playUntil (4.0);
    transport.stop (false, false);

    // The curve is read only after the stop. It holds fader positions and not decibels, hence the
    // conversion. The times 1.5 and 2.5 lie midway between the moves at 1 and 2 and the end at 3,
    // well away from the steps.
    const auto& curve = volume->volParam->getCurve();
    EXPECT_NEAR (curve.getValueAt (1.5, -1.0f), nq::te::decibelsToVolumeFaderPosition (-12.0f), 1.0e-4f);
    EXPECT_NEAR (curve.getValueAt (2.5, -1.0f), nq::te::decibelsToVolumeFaderPosition (-3.0f), 1.0e-4f);
}

TEST_F (MixerServiceTest, UndoingATrimOrPhaseStepGivesTheTrimItsValueBack)
{
    // Three steps are stacked: trim 6, trim -3, phase. The first undo takes back only the phase
    // and leaves -3, the second returns to 6, and the redo gives -3 again. The step that inserted
    // the trim is never undone here, so the same plugin has to follow its restored state.
    auto& track = addTrack ("Bass");
    ASSERT_TRUE (mixer->setTrimDb (track, 6.0f));
    ASSERT_TRUE (mixer->setTrimDb (track, -3.0f));
    ASSERT_TRUE (mixer->setPhaseInverted (track, true));
    edit().getUndoManager().undo();
    EXPECT_FALSE (mixer->isPhaseInverted (track));
    EXPECT_NEAR (mixer->getTrimDb (track), -3.0f, 0.05f);
    edit().getUndoManager().undo();
    EXPECT_NEAR (mixer->getTrimDb (track), 6.0f, 0.05f);
    edit().getUndoManager().redo();
    EXPECT_NEAR (mixer->getTrimDb (track), -3.0f, 0.05f);
}
