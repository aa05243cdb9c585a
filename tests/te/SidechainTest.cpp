/*
 * Plays small track graphs and checks what comes out sample by sample. The first test wires a
 * listening plug-in to different side-chain sources and looks for one impulse at a known place and
 * height, which shows both the routing and the latency compensation. The second builds a busy
 * graph of groups, sends, returns and a side-chain, then renders it with several thread counts and
 * compares each result with the one-thread render.
 */
#include "TestPlugins.h"

#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/TrackOutput.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/test/AllocationCounter.h"

#include <cmath>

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
    // Both calls matter: the row without wires sets the source only and hears nothing.
    auto wire = [] (Plugin& p, Track& source)
    {
        p.setSidechainSourceID (source.getItemID());
        p.guessSidechainRouting();
    };
    const std::vector<Row> rows = {
        { "a wired source", [&] (Tracks& t) { wire (*t.plugin, *t.source); }, { 1000 }, 1.0f },
        { "a source without wires",
          [] (Tracks& t) { t.plugin->setSidechainSourceID (t.source->getItemID()); },
          {},
          0.0f },
        { "a latent source beside its own dry sound",
          [&] (Tracks& t)
          {
              // The dry sound and the side-chain copy must both land on sample 1000, where they
              // add up to 1.0 + 1.0 = 2.0. With a path's latency left uncompensated they would
              // fall apart into two impulses.
              wire (*t.plugin, *t.source);
              addDelay (*t.source);
              t.source->setMute (false);
          },
          { 1000 },
          2.0f },
        { "a latent plug-in ahead of the listener",
          [&] (Tracks& t)
          {
              wire (*t.plugin, *t.source);
              addDelay (*t.listener);
              t.source->setMute (false);
          },
          { 1000 },
          2.0f },
        { "its own track",
          [&] (Tracks& t)
          {
              // Listening to its own track adds nothing, so the 1.0 is the source's dry sound
              // alone.
              wire (*t.plugin, *t.listener);
              t.source->setMute (false);
          },
          { 1000 },
          1.0f },
        { "a group the listener plays into closes a loop",
          [&] (Tracks& t)
          {
              // The group would feed the listener, which feeds the group again. The side-chain
              // gives silence here, and the source's impulse still passes through the group once.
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
        // Each row gets a fresh fixture, since routing, mutes and plug-ins of the row before would
        // change the result.
        TearDown();
        SetUp();
        SCOPED_TRACE (row.name);
        edit->ensureNumberOfAudioTracks (3);
        auto all = getAudioTracks (*edit);
        Tracks t { all[0], all[1], all[2], nullptr };
        addImpulse (*t.source, 1000);
        // While the source is muted, an impulse in the output can only have come through the
        // side-chain, so the first row also shows that muting leaves the side-chain fed.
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

namespace nq::te
{
namespace
{
using ThreadedGraphTest = test::PluginGraphTest;

TEST_F (ThreadedGraphTest, AnyNumberOfThreadsGivesTheSameSamplesWithoutAllocating)
{
    // twelve tracks: sines of their own, three into a group, sends to two returns (one through a
    // latent plug-in), a side-chain listener, a track on another output pair
    edit->ensureNumberOfAudioTracks (12);
    auto tracks = getAudioTracks (*edit);
    for (int i = 0; i < 12; ++i)
    {
        // The pitches run from 97 Hz to 438 Hz in steps of 31, and the starts and levels differ
        // too, so a track mixed twice, late or not at all changes the sum.
        auto hz = 97.0 + 31.0 * i;
        auto file = writeWav ("sine" + juce::String (i) + ".wav", (int)rate,
                              [hz] (int n)
                              { return 0.1f * (float)std::sin (juce::MathConstants<double>::twoPi * hz * n / rate); });
        addClip (*tracks[i], file, 0.01 * i, 1.0);
        volumeOf (*tracks[i]).setVolumeDb (-1.5f * (float)i);
    }
    for (int i = 0; i < 3; ++i)
        tracks[i]->getOutput().setOutputToTrack (tracks[3]);
    for (int bus = 0; bus < 2; ++bus)
    {
        auto node = tracks[10 + bus]->getPluginList().insertPlugin (AuxReturnPlugin::create(), 0);
        dynamic_cast<AuxReturnPlugin&> (*edit->getPluginCache().getPluginFor (node)).setBusNumber (bus);
    }
    addDelay (*tracks[11], 1);
    // Tracks 4, 6 and 8 send to bus 0, tracks 5 and 7 to bus 1.
    for (int i = 4; i < 9; ++i)
    {
        auto node = tracks[i]->getPluginList().insertPlugin (AuxSendPlugin::create(), -1);
        dynamic_cast<AuxSendPlugin&> (*edit->getPluginCache().getPluginFor (node)).setBusNumber (i % 2);
    }
    auto& listener = addTestPlugin (*tracks[9], SidechainListeningPlugin::xmlTypeName, 0);
    listener.setSidechainSourceID (tracks[5]->getItemID());
    listener.guessSidechainRouting();
    addDelay (*tracks[6]);

    auto render = [&] (int threads)
    {
        EditPlaybackContext context (*edit, rate, blockSize);
        context.setNumThreads (threads);
        EXPECT_EQ (context.getNumThreads(), threads);
        context.play();
        juce::AudioBuffer<float> out (2, (int)rate), block (2, blockSize);
        // Counting starts after the context and buffers exist, so only the processing of blocks
        // must do without allocations.
        nq::test::AllocationCounter counter;
        for (int pos = 0; pos < out.getNumSamples(); pos += blockSize)
        {
            context.process (block, 0, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, pos, block, ch, 0, juce::jmin (blockSize, out.getNumSamples() - pos));
        }
        EXPECT_EQ (counter.count(), 0u) << threads << " threads";
        return out;
    };
    const auto one = render (1);
    // Thirteen threads are more than there are tracks, which covers threads that find no track of
    // their own.
    for (int threads : { 2, 4, 13 })
        expectIdenticalAndAudible (one, render (threads));
}
} // namespace
} // namespace nq::te
