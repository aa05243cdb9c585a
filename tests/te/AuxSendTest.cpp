/*
 * Plays small edits offline and compares the constant output level with a sum worked out by hand.
 * Clips hold a steady 0.5 or 0.125, so each path from track or return to the output adds a known
 * amount and a missing or doubled path shows at once. The first test runs a table of routings on
 * four tracks. The second makes its plugins through the plugin cache and checks bus names, removal
 * and undo.
 */
#include "PlaybackTestSupport.h"

#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::te
{
namespace
{
using AuxSendTest = test::PlaybackTest;

constexpr float halfDb = -6.0206f; // a gain of 0.5

TEST_F (AuxSendTest, SendsFeedTheirReturnsAndLoopsStaySilent)
{
    // A plays 0.5 and sends to bus 0, C plays 0.125, FX returns bus 0 and FX2 bus 1.
    struct Tracks
    {
        AudioTrack *a, *c, *fx, *fx2;
        AuxSendPlugin* send;
    };
    auto addSend = [] (AudioTrack& t, int bus, int index)
    {
        // The chain gets a state node, so the live plugin has to be looked up in the cache before
        // its bus can be set. An index of -1 puts the send at the end of the chain.
        auto node = t.getPluginList().insertPlugin (AuxSendPlugin::create(), index);
        auto* send = dynamic_cast<AuxSendPlugin*> (t.edit.getPluginCache().getPluginFor (node).get());
        send->setBusNumber (bus);
        return send;
    };
    struct Row
    {
        const char* name;
        std::function<void (Tracks&)> setUp;
        float expected;
    };
    // Each sum lists the dry signal first, then what comes back through returns, then C. With the
    // fader at 0.5, the post-fader row gives 0.5 * 0.5 dry, the same 0.25 through FX, and 0.125
    // from C: 0.625.
    const std::vector<Row> rows = {
        { "post-fader send", [] (Tracks& t) { test::PlaybackTest::volumeOf (*t.a).setVolumeDb (halfDb); },
          0.25f + 0.25f + 0.125f },
        { "pre-fader send",
          [&] (Tracks& t)
          {
              // The order of the state's children is the order of the chain, so index 0 puts the
              // send before the fader: it still takes 0.5 while the dry path drops to 0.25.
              t.send->state.getParent().moveChild (t.send->state.getParent().indexOf (t.send->state), 0, nullptr);
              test::PlaybackTest::volumeOf (*t.a).setVolumeDb (halfDb);
          },
          0.25f + 0.5f + 0.125f },
        { "send level", [] (Tracks& t) { t.send->setGainDb (halfDb); }, 0.5f + 0.25f + 0.125f },
        { "send level held at +6 dB", [] (Tracks& t) { t.send->setGainDb (20.0f); },
          0.5f + 0.5f * juce::Decibels::decibelsToGain (6.0f) + 0.125f },
        { "muted source sends nothing", [] (Tracks& t) { t.a->setMute (true); }, 0.125f },
        { "muted return", [] (Tracks& t) { t.fx->setMute (true); }, 0.5f + 0.125f },
        { "solo of the source keeps its return", [] (Tracks& t) { t.a->setSolo (true); }, 0.5f + 0.5f },
        { "a return sending to its own bus", [&] (Tracks& t) { addSend (*t.fx, 0, -1); }, 0.5f + 0.5f + 0.125f },
        { "two returns sending to each other",
          [&] (Tracks& t)
          {
              addSend (*t.fx, 1, -1); // accepted: FX feeds FX2
              addSend (*t.fx2, 0, -1); // would close the loop: silent
          },
          0.5f + 0.5f + 0.5f + 0.125f },
    };

    for (auto& row : rows)
    {
        // The fixture has already set up an edit before the first row, so each row tears that down
        // first. Without a new edit, mutes, gains and extra sends would carry over.
        TearDown();
        SetUp();
        SCOPED_TRACE (row.name);
        edit->ensureNumberOfAudioTracks (4);
        auto all = getAudioTracks (*edit);
        Tracks t { all[0], all[1], all[2], all[3], nullptr };
        addClip (*t.a, constantWav (0.5f), 0.0, 1.0);
        addClip (*t.c, constantWav (0.125f), 0.0, 1.0);
        for (auto [track, bus] : { std::pair { t.fx, 0 }, std::pair { t.fx2, 1 } })
        {
            auto node = track->getPluginList().insertPlugin (AuxReturnPlugin::create(), 0);
            dynamic_cast<AuxReturnPlugin&> (*edit->getPluginCache().getPluginFor (node)).setBusNumber (bus);
        }
        // One past the volume plugin makes the send post-fader by default.
        t.send = addSend (*t.a, 0, t.a->getPluginList().indexOfType (PluginList::volumeAndPanType) + 1);
        row.setUp (t);

        auto out = play (2048);
        EXPECT_NEAR (out.getSample (0, 2000), row.expected, 2.0e-3f);
        EXPECT_NEAR (out.getSample (1, 2000), row.expected, 2.0e-3f);
    }
}
} // namespace
} // namespace nq::te

namespace nq::te
{
namespace
{
TEST_F (AuxSendTest, AReturnAndSendMadeByTheCacheCanBeNamedRemovedAndRestored)
{
    edit->ensureNumberOfAudioTracks (2);
    auto tracks = getAudioTracks (*edit);
    auto& cache = edit->getPluginCache();
    auto made = cache.createNewPlugin (AuxReturnPlugin::xmlTypeName, {});
    ASSERT_NE (dynamic_cast<AuxReturnPlugin*> (made.get()), nullptr);
    ASSERT_EQ (tracks[1]->getPluginList().insertPlugin (made, 0), made);
    EXPECT_EQ (tracks[1]->getPluginList().insertPlugin (made, 0), nullptr); // already in a chain
    edit->setAuxBusName (0, "Reverb");
    edit->setAuxBusName (0, "Hall");
    EXPECT_EQ (edit->getAuxBusName (0), "Hall");
    EXPECT_EQ (edit->getAuxBusName (1), "");

    addClip (*tracks[0], constantWav (0.5f), 0.0, 1.0);
    auto send = tracks[0]->getPluginList().insertPlugin (cache.createNewPlugin (AuxSendPlugin::xmlTypeName, {}), -1);
    ASSERT_NE (send, nullptr);
    EXPECT_NEAR (play (1024).getSample (0, 1000), 1.0f, 1.0e-3f);

    // A new transaction limits the undo below to the deletion; otherwise the steps that built the
    // chain could be taken back with it.
    edit->getUndoManager().beginNewTransaction();
    send->deleteFromParent();
    EXPECT_NEAR (play (1024).getSample (0, 1000), 0.5f, 1.0e-3f);
    edit->getUndoManager().undo();
    // Undo has to bring back a working send and not just its state: 0.5 dry plus 0.5 through the
    // return.
    EXPECT_NEAR (play (1024).getSample (0, 1000), 1.0f, 1.0e-3f);
}
} // namespace
} // namespace nq::te
