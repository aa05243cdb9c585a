#include "TestPlugins.h"

#include <nq/te/ModelIDs.h>
#include <nq/te/TrackOutput.h>
#include <nq/te/TrackUtilities.h>

namespace nq::te
{
namespace
{
using SidechainTest = test::PluginGraphTest;
using test::SidechainListeningPlugin;

TEST_F (SidechainTest, ASourceTrackFeedsTheListeningPluginInTimeAndLoopsHearSilence)
{
    // `source` plays an impulse at 1000 (muted unless a row says otherwise); `listener` plays
    // only what its plug-in's side-chain hears; `group` is a track `listener` may play into.
    struct Tracks
    {
        AudioTrack *source, *listener, *group;
        Plugin* plugin;
    };
    struct Row
    {
        const char* name;
        std::function<void (Tracks&)> setUp;
        std::vector<int> expectedImpulses;
        float expectedPeak;
    };
    auto wire = [] (Plugin& p, Track& source)
    {
        p.setSidechainSourceID (source.getItemID());
        p.guessSidechainRouting();
    };
    const std::vector<Row> rows = {
        { "a wired source", [&] (Tracks& t)
          { wire (*t.plugin, *t.source); },
          { 1000 },
          1.0f },
        { "a source without wires", [] (Tracks& t)
          { t.plugin->setSidechainSourceID (t.source->getItemID()); },
          {},
          0.0f },
        { "a latent source beside its own dry sound", [&] (Tracks& t)
          {
              wire (*t.plugin, *t.source);
              addDelay (*t.source);
              t.source->setMute (false);
          },
          { 1000 },
          2.0f },
        { "a latent plug-in ahead of the listener", [&] (Tracks& t)
          {
              wire (*t.plugin, *t.source);
              addDelay (*t.listener);
              t.source->setMute (false);
          },
          { 1000 },
          2.0f },
        { "its own track", [&] (Tracks& t)
          {
              wire (*t.plugin, *t.listener);
              t.source->setMute (false);
          },
          { 1000 },
          1.0f },
        { "a group the listener plays into closes a loop", [&] (Tracks& t)
          {
              wire (*t.plugin, *t.group);
              t.listener->getOutput().setOutputToTrack (t.group);
              t.source->getOutput().setOutputToTrack (t.group);
              t.source->setMute (false);
          },
          { 1000 },
          1.0f },
    };

    for (auto& row : rows)
    {
        TearDown();
        SetUp();
        SCOPED_TRACE (row.name);
        edit->ensureNumberOfAudioTracks (3);
        auto all = getAudioTracks (*edit);
        Tracks t { all[0], all[1], all[2], nullptr };
        addImpulse (*t.source, 1000);
        t.source->setMute (true);
        t.plugin = &addTestPlugin (*t.listener, SidechainListeningPlugin::xmlTypeName, 0);
        row.setUp (t);
        auto before = edit->state.toXmlString();

        auto out = play (4096);
        EXPECT_EQ (impulsesIn (out), row.expectedImpulses);
        EXPECT_NEAR (out.getSample (0, 1000), row.expectedPeak, 1.0e-4f);
        EXPECT_EQ (edit->state.toXmlString(), before) << "playing changes nothing in the edit";
    }
}
} // namespace
} // namespace nq::te
