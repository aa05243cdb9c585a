/*
 * Plays small edits through the playback context and checks the output at chosen samples. The
 * first tests put a plugin that fills its buffer with 0.5 on the first track, so its block count
 * and the output level show whether the graph ran while stopped. The later tests play clips of
 * constant level, so the sum at a sample tells how far each overlapping clip has faded.
 */
#include "PlaybackTestSupport.h"

#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginList.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/test/AllocationCounter.h"

namespace nq::te
{
namespace
{
/** Plays 0.5 whenever it runs, as an instrument's tail would, and counts its blocks. */
class HummingPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    static inline const char* xmlTypeName = "testhum";

    // Overwrites the block's range instead of adding to it, so the level is exactly 0.5 whatever
    // came before it on the track.
    void applyToBuffer (const PluginRenderContext& rc) override
    {
        ++blocks;
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (ch, rc.bufferStartSample), 0.5f,
                                               rc.bufferNumSamples);
    }

    // Counts calls, not samples; the tests zero it between process calls and read how far it has
    // moved.
    int blocks = 0;

private:
    void initialise (double, int) override {}
};

class PlayInStopTest : public test::PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        // Registered before the plugin is inserted below, because the cache needs the factory to
        // turn a state of this type into a plugin.
        edit->getPluginCache().setExternalPluginFactory (
            [] (Edit& e, const juce::ValueTree& v) -> Plugin::Ptr
            {
                if (v[IDs::type].toString() == HummingPlugin::xmlTypeName)
                    return new HummingPlugin (e, v);
                return {};
            });
        auto& track = *getAudioTracks (*edit).getFirst();
        auto node =
            track.getPluginList().insertPlugin (PluginList::createPluginState (*edit, HummingPlugin::xmlTypeName), 0);
        hum = dynamic_cast<HummingPlugin*> (edit->getPluginCache().getPluginFor (node).get());
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the pointer unchecked.
        ASSERT_NE (hum, nullptr);
    }

    // A raw pointer that holds no reference: it is good only while the edit made in SetUp keeps
    // the plugin, so a test here must not replace that edit.
    HummingPlugin* hum = nullptr;
};

TEST_F (PlayInStopTest, TheGraphRunsWhileStoppedOnlyWithPlayInStop)
{
    struct Row
    {
        const char* name;
        bool playInStop, playing;
        bool heard;
    };
    const Row rows[] = {
        { "playing, switch off", false, true, true },
        { "playing, switch on", true, true, true },
        { "stopped, switch on: tails and live input go on", true, false, true },
        { "stopped, switch off: nothing runs", false, false, false },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        edit->playInStopEnabled = row.playInStop;
        // A new context for each row has not played before, so no last block after a stop is owed
        // and the counts are exactly 10 or 0.
        EditPlaybackContext context (*edit, rate, blockSize);
        if (row.playing)
            context.play();
        hum->blocks = 0;
        // JUCE leaves a new buffer's samples undefined, so the 0.0 expected of the last row also
        // shows that process writes silence when the graph does not run. It is made before the
        // counter starts, which keeps its own allocation out of the count.
        juce::AudioBuffer<float> block (2, blockSize);
        {
            nq::test::AllocationCounter counter;
            for (int i = 0; i < 10; ++i)
                context.process (block, 0, blockSize);
            EXPECT_EQ (counter.count(), 0u);
        }
        EXPECT_EQ (hum->blocks, row.heard ? 10 : 0);
        EXPECT_EQ (block.getMagnitude (0, 0, blockSize), row.heard ? 0.5f : 0.0f);
    }
}

TEST_F (PlayInStopTest, StoppingRunsOneMoreBlockThenTheSwitchActsAtOnce)
{
    EditPlaybackContext context (*edit, rate, blockSize);
    context.play();
    run (context, blockSize * 4);
    context.stop();
    hum->blocks = 0;
    run (context, blockSize * 4);
    EXPECT_EQ (hum->blocks, 1) << "the block after stop ends what sounds";

    // switched on while stopped: no rebuild needed
    auto rebuilds = context.getNumRebuilds();
    edit->playInStopEnabled = true;
    auto out = run (context, blockSize * 4);
    // The counter was not zeroed again: 1 block after the stop plus these 4 makes 5.
    EXPECT_EQ (hum->blocks, 5);
    EXPECT_EQ (out.getSample (0, 0), 0.5f);
    context.rebuildIfNeeded();
    EXPECT_EQ (context.getNumRebuilds(), rebuilds);
}

using AutoCrossfadeTest = test::PlaybackTest;

TEST_F (AutoCrossfadeTest, OverlappingClipsFadeIntoEachOtherWhenBothAskForIt)
{
    // clip A (0.5) 0-1 s and clip B (0.25) 0.5-1.5 s on one track: they overlap for 0.5 s
    struct Row
    {
        const char* name;
        bool a, b;
        float at0_5, at0_75, at1_0;
    };
    // At 0.75 s, the middle of the overlap, both gains are one half: 0.5 * 0.5 + 0.25 * 0.5 =
    // 0.375. Without the fades the levels add up to 0.75. At 1.0 s A has ended and B is alone.
    const Row rows[] = {
        { "both on: A fades out, B fades in", true, true, 0.5f, 0.375f, 0.25f },
        { "only one on: the clips add up", true, false, 0.75f, 0.75f, 0.25f },
        { "both off", false, false, 0.75f, 0.75f, 0.25f },
    };
    auto a = constantWav (0.5f), b = constantWav (0.25f);
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        edit = createEmptyEdit (*engine, folder.getChildFile ("Song.tracktionedit"));
        auto& track = *getAudioTracks (*edit).getFirst();
        auto* first = addClip (track, a, 0.0, 1.0);
        auto* second = addClip (track, b, 0.5, 1.5);
        first->setAutoCrossfade (row.a);
        second->setAutoCrossfade (row.b);
        auto out = play ((int)(1.5 * rate));
        EXPECT_NEAR (out.getSample (0, (int)(0.5 * rate)), row.at0_5, 1.0e-4f);
        EXPECT_NEAR (out.getSample (0, (int)(0.75 * rate)), row.at0_75, 1.0e-4f);
        EXPECT_NEAR (out.getSample (0, (int)(1.0 * rate)), row.at1_0, 1.0e-4f);
        EXPECT_NEAR (out.getSample (0, (int)(0.25 * rate)), 0.5f, 1.0e-6f) << "before the overlap A plays whole";
    }
}

TEST_F (AutoCrossfadeTest, AClipInsideAnotherOrALongerOwnFadeIsKept)
{
    auto a = constantWav (0.5f), b = constantWav (0.25f);
    auto& track = *getAudioTracks (*edit).getFirst();
    auto* outer = addClip (track, a, 0.0, 1.0);
    auto* inner = addClip (track, b, 0.25, 0.5);
    auto* later = addClip (track, b, 0.9, 1.4);
    for (auto* c : { outer, inner, later })
        c->setAutoCrossfade (true);
    later->setFadeIn (0.3); // longer than the 0.1 s overlap

    auto out = play ((int)(1.5 * rate));
    EXPECT_NEAR (out.getSample (0, (int)(0.3 * rate)), 0.75f, 1.0e-6f) << "a clip inside another adds, no fade";
    // the outer clip fades over the overlap with the later one; the later keeps its 0.3 s fade in
    auto at = 0.95;
    // At 0.95 s the outer clip is halfway through the 0.1 s overlap and gives 0.25; the later one
    // is 0.05 s into its 0.3 s fade and gives about 0.042, together about 0.292. Had its fade been
    // cut to the overlap, the sum would be 0.375.
    EXPECT_NEAR (out.getSample (0, (int)(at * rate)), 0.5f * (1.0f - 0.5f) + 0.25f * (float)((at - 0.9) / 0.3),
                 1.0e-3f);
}
} // namespace
} // namespace nq::te
