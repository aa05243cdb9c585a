/*
 * Checks that a track's plug-in chain stops being processed once the transport is stopped and
 * nothing sounds, and that it comes back without losing a block. A counting plug-in at the head of
 * the chain shows whether it was called and what its first block after a reset held. The tests run
 * blocks until the count stands still, then wake the chain, let a delayed echo sound out, or give
 * the plug-in an endless tail so that it may not rest.
 */
#include "PlaybackTestSupport.h"

#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginList.h"
#include "nq/te/model/TrackUtilities.h"

#include <array>
#include <functional>
#include <limits>
#include <vector>

namespace nq::te
{
namespace
{
/** Passes its input on, or only an echo of it `echoDelay` samples later; counts its blocks and
    notes what the first block after a count reset brought in. */
class CountingPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    static inline const char* xmlTypeName = "testcount";

    void applyToBuffer (const PluginRenderContext& rc) override
    {
        // Setting `blocks` to 0 from a test arms this: the next call counts as the first and
        // overwrites the three notes below.
        if (blocks++ == 0)
        {
            firstInputPeak = rc.destBuffer->getMagnitude (rc.bufferStartSample, rc.bufferNumSamples);
            firstMidiEvents = rc.bufferForMidiMessages != nullptr ? rc.bufferForMidiMessages->getNumEvents() : 0;
            firstWasPlaying = rc.isPlaying;
        }
        // Besides passing the input on, this keeps the remainders below from dividing by zero.
        if (echoDelay == 0)
            return;
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* data = rc.destBuffer->getWritePointer (ch, rc.bufferStartSample);
            for (int i = 0; i < rc.bufferNumSamples; ++i)
            {
                // The swap stores the new sample and takes out the one stored `echoDelay` samples
                // ago. With a delay of 4 and position 2, sample 3 of the block uses slot (2 + 3) %
                // 4 = 1. The position moves on only after both channels, as they share it.
                auto& slot = line[(size_t)ch][(size_t)((position + i) % echoDelay)];
                std::swap (slot, data[i]);
            }
        }
        position = (position + rc.bufferNumSamples) % echoDelay;
    }

    double getTailSeconds() const override { return tail; }

    /** Message thread, before the plug-in runs. */
    void makeEcho (int delaySamples, double tailSeconds)
    {
        echoDelay = delaySamples;
        tail = tailSeconds;
        for (auto& l : line)
            l.assign ((size_t)delaySamples, 0.0f);
    }

    int blocks = 0;
    float firstInputPeak = 0.0f;
    int firstMidiEvents = 0;
    bool firstWasPlaying = false;

private:
    int echoDelay = 0, position = 0;
    double tail = 0.0;
    std::array<std::vector<float>, 2> line;
    void initialise (double, int) override {}
};

class StoppedChainRestTest : public test::PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        // The factory must be in place before the plug-in is inserted below, since it is what
        // turns the "testcount" state into a CountingPlugin.
        edit->getPluginCache().setExternalPluginFactory (
            [] (Edit& e, const juce::ValueTree& v) -> Plugin::Ptr
            {
                if (v[IDs::type].toString() == CountingPlugin::xmlTypeName)
                    return new CountingPlugin (e, v);
                return {};
            });
        edit->playInStopEnabled = true;
        track = getAudioTracks (*edit).getFirst();
        auto node =
            track->getPluginList().insertPlugin (PluginList::createPluginState (*edit, CountingPlugin::xmlTypeName), 0);
        counter = dynamic_cast<CountingPlugin*> (edit->getPluginCache().getPluginFor (node).get());
        ASSERT_NE (counter, nullptr);
    }

    /** Runs stopped blocks until the plug-in is no longer called (false after `limit` blocks). */
    bool runUntilResting (EditPlaybackContext& context, int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            // One stopped block that leaves the count unchanged is taken as resting.
            const auto before = counter->blocks;
            run (context, blockSize);
            if (counter->blocks == before)
                return true;
        }
        return false;
    }

    AudioTrack* track = nullptr;
    CountingPlugin* counter = nullptr;
};

TEST_F (StoppedChainRestTest, AQuietStoppedChainRestsAndWakesInTheBlockThatBringsSomething)
{
    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    struct Row
    {
        const char* name;
        std::function<void (EditPlaybackContext&)> wake;
        bool playing;
        int midiEvents;
        float inputPeak;
    };
    // The rows share one edit, and the parameter row changes the volume plug-in for good. It comes
    // last because the transport row expects the clip's 0.5 to leave the track unchanged.
    const Row rows[] = {
        { "a note played live",
          [this] (EditPlaybackContext&) { track->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, 0.8f), 1); },
          false, 1, 0.0f },
        { "the transport's start: its first block plays the clip",
          [] (EditPlaybackContext& context) { context.play(); }, true, 0, 0.5f },
        { "a parameter of a plug-in of the chain",
          [this] (EditPlaybackContext&)
          { volumeOf (*track).getAutomatableParameters()[0]->setParameter (0.5f, juce::sendNotification); },
          false, 0, 0.0f },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EditPlaybackContext context (*edit, rate, blockSize);
        // a tenth of a second of quiet output and it rests
        ASSERT_TRUE (runUntilResting (context, (int)(0.1 * rate) / blockSize + 3));
        const auto restingAt = counter->blocks;
        run (context, blockSize * 50);
        EXPECT_EQ (counter->blocks, restingAt) << "rests while nothing comes";

        counter->blocks = 0;
        row.wake (context);
        auto out = run (context, blockSize);
        EXPECT_EQ (counter->blocks, 1) << "runs in the very block that brings it";
        EXPECT_EQ (counter->firstWasPlaying, row.playing);
        EXPECT_EQ (counter->firstMidiEvents, row.midiEvents);
        EXPECT_EQ (counter->firstInputPeak, row.inputPeak);
        EXPECT_EQ (out.getMagnitude (0, blockSize), row.inputPeak);
        if (row.playing)
            context.stop();
    }
}

TEST_F (StoppedChainRestTest, AnEchoAfterASilentGapStillSoundsAfterStopThenTheChainRests)
{
    // the echo comes half a second late: the first 0.4 s after stop are silent, then it sounds
    constexpr int echo = (int)(0.5 * rate);
    // The reported tail of 0.6 s is longer than the 0.5 s delay, so the silent gap before the echo
    // lies within it and must not put the chain to rest.
    counter->makeEcho (echo, 0.6);
    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    context.play();
    // The 0.1 s played here comes out 0.5 s later, which is 0.4 s to 0.5 s after the stop. The
    // checks below keep clear of those edges: silence up to 0.35 s, the echo from 0.42 s to 0.47
    // s.
    run (context, (int)(0.1 * rate));
    context.stop();

    auto after = run (context, (int)(0.7 * rate));
    EXPECT_EQ (after.getMagnitude (0, (int)(0.35 * rate)), 0.0f) << "the gap before the echo";
    EXPECT_NEAR (after.getMagnitude ((int)(0.42 * rate), (int)(0.05 * rate)), 0.5f, 1.0e-6f) << "the echo";

    // once the echo passed, silent for the plug-in's tail and a little: then it rests
    ASSERT_TRUE (runUntilResting (context, (int)(0.8 * rate) / blockSize));
    run (context, blockSize * 20);
    counter->blocks = 0;
    run (context, blockSize * 20);
    EXPECT_EQ (counter->blocks, 0);
}

TEST_F (StoppedChainRestTest, AChainWhosePluginSoundsOnForeverNeverRests)
{
    // The delay is a single sample and the input is silent, so only the endless tail can keep the
    // chain running for the two seconds tried.
    counter->makeEcho (1, std::numeric_limits<double>::infinity());
    EditPlaybackContext context (*edit, rate, blockSize);
    EXPECT_FALSE (runUntilResting (context, (int)(2.0 * rate) / blockSize));
}
} // namespace
} // namespace nq::te
