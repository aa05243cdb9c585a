/*
 * Exercises SendService against a real open project: FX tracks with their buses, and the sends
 * that lead from other tracks to them. The fixture builds a TrackService and then a SendService on
 * the base fixture's project, and registers itself as a listener so that notices can be counted.
 * The tests change sends through the service, then read back the send listing, the position of the
 * send in the track's state, and the names and number of undo steps. A bus number links the two
 * sides: it is stored on the FX track, and the send is found by it.
 */
#include "ServicesFixture.h"

#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/ModelIDs.h"

using nq::services::SendService;

class SendServiceTest
    : public nq::test::ServicesTest
    , private SendService::Listener
{
protected:
    void SetUp() override
    {
        // The base has to run first, because it creates the projectService that both services are
        // built on.
        ServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        sends = std::make_unique<SendService> (*projectService, *tracks);
        sends->addListener (*this);
    }
    void TearDown() override
    {
        // Teardown runs against the order of creation: sends was given tracks, and both were given
        // the projectService that the base resets.
        sends.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }
    void sendsChanged() override { ++notifications; }

    nq::te::AudioTrack& fx (const juce::String& name)
    {
        // The result holds a pointer to the track, so the first star opens the result and the
        // second follows the pointer.
        auto created = sends->createFxTrack (name);
        EXPECT_TRUE (created) << nq::test::messageOf (created);
        return **created;
    }
    static juce::String idOf (nq::te::AudioTrack& track) { return track.getItemID().toString(); }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<SendService> sends;
    int notifications = 0;
};

TEST_F (SendServiceTest, FxTracksTakeTheNextBusAfterTheHighest)
{
    EXPECT_EQ (sends->nextFreeBus(), 0);
    auto& first = fx ("Reverb");
    EXPECT_EQ ((int)first.state["nqFxBus"], 0);
    EXPECT_EQ (undoNames().strings.getLast(), "Add track");
    // The aux return is the first plugin of the new track.
    EXPECT_EQ (first.getPluginList().getPlugins()[0]->getPluginType(), nq::te::AuxReturnPlugin::xmlTypeName);
    EXPECT_EQ (edit().getAuxBusName (0), "Reverb");

    auto& second = fx ("Delay");
    // Written straight to the state without an undo manager, to leave a gap: the buses in use are
    // now 0 and 3. The next one is the highest plus one, 4, so the free buses 1 and 2 are not
    // filled.
    second.state.setProperty ("nqFxBus", 3, nullptr);
    EXPECT_EQ (sends->nextFreeBus(), 4);
    auto& third = fx ("Chorus");
    EXPECT_EQ ((int)third.state["nqFxBus"], 4);
    EXPECT_EQ (sends->getFxTracks().size(), 3);

    closeProject();
    EXPECT_EQ (nq::test::messageOf (sends->createFxTrack ("X")), "No project is open.");
}

TEST_F (SendServiceTest, FirstLevelCreatesAPostFaderSendInOneStepAndLevelsAreHeld)
{
    auto& reverb = fx ("Reverb");
    auto& voice = addTrack ("Voice");
    // Counted after both tracks exist, so that the difference further down comes from the level
    // calls alone.
    const int steps = undoNames().size();

    // Pairs of the level asked for and the level held: 12 dB is cut to 6, -120 is raised to -100,
    // and -10 lies inside the range and passes unchanged.
    const std::pair<float, float> levels[] { { 12.0f, 6.0f }, { -120.0f, -100.0f }, { -10.0f, -10.0f } };
    for (auto [set, expected] : levels)
    {
        ASSERT_TRUE (sends->setSendLevel (voice, idOf (reverb), set));
        const auto info = sends->getSends (voice);
        ASSERT_EQ (info.size(), 1);
        EXPECT_TRUE (info[0].hasSend);
        EXPECT_FALSE (info[0].preFader);
        EXPECT_NEAR (info[0].levelDb, expected, 0.05f) << set;
    }
    // Three calls make three steps although the first call also created the send, so creation and
    // level share one step.
    EXPECT_EQ (undoNames().size(), steps + 3);
    EXPECT_EQ (undoNames().strings.getLast(), "Send level");
    // The send sits directly after the fader.
    EXPECT_EQ (voice.state.indexOf (sends->findSend (voice, 0)->state), sends->indexOfVolumePlugin (voice) + 1);

    // Undoing the first step takes the send away with its level.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (projectService->undo());
    EXPECT_EQ (sends->findSend (voice, 0), nullptr);
}

TEST_F (SendServiceTest, PreAndPostFaderMovesAndTheirNoOps)
{
    auto& reverb = fx ("Reverb");
    auto& voice = addTrack ("Voice");
    // Setting a level creates the send after the fader, which is the starting position for the
    // moves below.
    ASSERT_TRUE (sends->setSendLevel (voice, idOf (reverb), 0.0f));

    ASSERT_TRUE (sends->setSendPreFader (voice, idOf (reverb), true));
    EXPECT_EQ (undoNames().strings.getLast(), "Send pre-fader");
    EXPECT_TRUE (sends->getSends (voice)[0].preFader);
    // Pre-fader is a matter of order in the track's state: the send sits at the index just before
    // the volume plugin.
    EXPECT_EQ (voice.state.indexOf (sends->findSend (voice, 0)->state) + 1, sends->indexOfVolumePlugin (voice));

    const int steps = undoNames().size();
    // Asking for the position the send already has succeeds, but must not leave an empty undo
    // step.
    ASSERT_TRUE (sends->setSendPreFader (voice, idOf (reverb), true));
    EXPECT_EQ (undoNames().size(), steps);

    ASSERT_TRUE (sends->setSendPreFader (voice, idOf (reverb), false));
    EXPECT_EQ (undoNames().strings.getLast(), "Send post-fader");
    EXPECT_EQ (voice.state.indexOf (sends->findSend (voice, 0)->state), sends->indexOfVolumePlugin (voice) + 1);
}

TEST_F (SendServiceTest, ListingsAndRefusals)
{
    auto& reverb = fx ("Reverb");
    auto& delay = fx ("Delay");
    auto& voice = addTrack ("Voice");
    auto& plain = addTrack ("Plain");

    // An FX track lists no sends of its own. Another track gets an entry for both FX tracks even
    // without a send, while the track "Plain" does not appear, hence two entries.
    EXPECT_TRUE (sends->getSends (reverb).isEmpty());
    const auto none = sends->getSends (voice);
    ASSERT_EQ (none.size(), 2);
    EXPECT_EQ (none[1].fxTrackName, "Delay");
    EXPECT_EQ (none[1].bus, 1);
    EXPECT_FALSE (none[1].hasSend);
    EXPECT_FALSE (none[1].preFader);
    // A missing send reads as -100 dB, the same value as the lowest level that can be set.
    EXPECT_EQ (none[1].levelDb, -100.0f);

    EXPECT_EQ (nq::test::messageOf (sends->setSendLevel (voice, idOf (plain), 0.0f)), "FX track not found.");
    EXPECT_EQ (nq::test::messageOf (sends->setSendPreFader (voice, "987654", true)), "FX track not found.");
    // Any existing track is looked up by its bus (0 for a plain track).
    EXPECT_EQ (nq::test::messageOf (sends->setSendPreFader (voice, idOf (plain), true)),
               "There is no send to this FX track.");
    ASSERT_TRUE (sends->setSendLevel (voice, idOf (reverb), 0.0f));
    // Reverb has bus 0, which is also what the plain track's missing bus reads as, so this call
    // moves the send to Reverb. Entry 0 of the listing shows it.
    ASSERT_TRUE (sends->setSendPreFader (voice, idOf (plain), true));
    EXPECT_TRUE (sends->getSends (voice)[0].preFader);

    const int steps = undoNames().size();
    ASSERT_TRUE (sends->removeSend (voice, idOf (delay))); // none there: nothing happens
    EXPECT_EQ (undoNames().size(), steps);
    ASSERT_TRUE (sends->removeSend (voice, idOf (reverb)));
    EXPECT_EQ (undoNames().strings.getLast(), "Remove send");
    EXPECT_FALSE (sends->getSends (voice)[0].hasSend);
}

TEST_F (SendServiceTest, TrackAndPluginChangesNotifyOncePerTurn)
{
    auto& reverb = fx ("Reverb");
    auto& voice = addTrack ("Voice");
    // Creating the tracks has queued notices of its own. They are delivered and the count cleared,
    // so that the changes below start from zero.
    nq::test::deliverPendingMessages();
    notifications = 0;

    ASSERT_TRUE (sends->setSendLevel (voice, idOf (reverb), -6.0f));
    ASSERT_TRUE (sends->setSendPreFader (voice, idOf (reverb), true));
    voice.setName ("Lead");
    addTrack ("More");
    // Changes are gathered and told later through the message queue: two send changes, a rename
    // and a new track end in a single call.
    EXPECT_EQ (notifications, 0);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (notifications, 1);

    closeProject();
    // Closing the project tells listeners at once, with no delivery of messages in between.
    EXPECT_EQ (notifications, 2);
}
