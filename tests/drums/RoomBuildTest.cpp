#include "SampleFixtures.h"

#include "nq/drums/DrumsProcessor.h"
#include "nq/drums/room/RoomStage.h"

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace
{
using namespace nq::drums;

/** Room builds that wait, each until the test lets it go or its build is cancelled: with them
    a test sees what plays while a build is in progress, without timing anything. */
class HeldBuilds
{
public:
    /** The length of the responses the k-th build makes, in samples. */
    static int lengthOf (int k) noexcept { return 2000 + 500 * k; }

    RoomBuilder::Synthesis synthesis()
    {
        return [this] (const RoomRequest&, const std::atomic<bool>& cancelled) { return hold (cancelled); };
    }

    /** Waits until the builder has started build k (0 is the first). */
    void waitUntilStarted (int k)
    {
        std::unique_lock guard (lock);
        changed.wait (guard, [&] { return started > k; });
    }

    void release (int k)
    {
        const std::scoped_lock guard (lock);
        released.insert (k);
        changed.notify_all();
    }

    /** Lets held builds look at their cancellation again (the builder does not notify us). */
    void recheck() { changed.notify_all(); }

    bool wasCancelled (int k)
    {
        std::unique_lock guard (lock);
        changed.wait (guard, [&] { return finished.contains (k); });
        return cancelledBuilds.contains (k);
    }

    void releaseAll()
    {
        const std::scoped_lock guard (lock);
        everything = true;
        changed.notify_all();
    }

private:
    RoomImpulses hold (const std::atomic<bool>& cancelled)
    {
        std::unique_lock guard (lock);
        const int k = started++;
        changed.notify_all();
        changed.wait (guard, [&] { return everything || released.contains (k) || cancelled.load(); });
        if (cancelled.load())
            cancelledBuilds.insert (k);
        finished.insert (k);
        changed.notify_all();

        StereoImpulse response;
        response.left.assign (static_cast<std::size_t> (lengthOf (k)), 0.0f);
        response.left[0] = 0.5f;
        response.left[100] = 0.25f;
        response.right = response.left;
        return { response, response };
    }

    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
    bool everything = false;
    std::set<int> released, finished, cancelledBuilds;
};

/** Lets every held build go when it goes out of scope, before the builders that wait in them are destroyed. */
struct ReleaseOnExit
{
    HeldBuilds& held;
    ~ReleaseOnExit() { held.releaseAll(); }
};

class HeldRoom : public ::testing::Test
{
protected:
    static constexpr int block = 64;

    void TearDown() override { held.releaseAll(); }

    /** One block through the stage; returns the wet energy it added. */
    double run()
    {
        std::vector<float> feed (block, 0.1f);
        for (auto& o : outputs)
            o.assign (block, 0.0f);
        stage.process (feed.data(), feed.data(), outputs[0].data(), outputs[1].data(), outputs[2].data(),
                       outputs[3].data(), block, {});
        double energy = 0.0;
        for (const auto& o : outputs)
            for (const float x : o)
                energy += static_cast<double> (x) * x;
        seenLengths.insert (stage.currentResponseSize());
        return energy;
    }

    /** Runs blocks until the response of the given length plays (the builder's thread hands it over). */
    bool runUntilPlaying (int length)
    {
        for (int wait = 0; wait < 1000000 && stage.currentResponseSize() != length; ++wait)
        {
            run();
            std::this_thread::yield();
        }
        return stage.currentResponseSize() == length;
    }

    static MicSetup at (double distance)
    {
        MicSetup setup;
        setup.roomDistance = static_cast<float> (distance);
        return setup;
    }

    HeldBuilds held; // outlives the stage, whose builder may be waiting in it
    RoomStage stage;
    std::array<std::vector<float>, 4> outputs;
    std::set<int> seenLengths;
};

TEST_F (HeldRoom, UpdatesReturnWhileABuildIsHeldAndTheOldResponsePlaysUntilTheNewOneIsReady)
{
    stage.setSynthesis (held.synthesis());
    stage.prepare (48000.0, block);

    stage.updateResponses (RoomShape(), at (3.0));
    held.waitUntilStarted (0);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ (run(), 0.0) << "dry while the first response is built";
    EXPECT_EQ (stage.currentResponseSize(), 0);

    held.release (0);
    ASSERT_TRUE (runUntilPlaying (HeldBuilds::lengthOf (0)));

    // A new room while its build is held: the update returns, the old response plays on.
    stage.updateResponses (RoomShape(), at (5.0));
    held.waitUntilStarted (1);
    for (int b = 0; b < 8; ++b)
        EXPECT_GT (run(), 0.0);
    EXPECT_EQ (stage.currentResponseSize(), HeldBuilds::lengthOf (0));

    // Moving on before it is done cancels that build; it is never played.
    stage.updateResponses (RoomShape(), at (7.0));
    held.recheck();
    EXPECT_TRUE (held.wasCancelled (1));
    held.waitUntilStarted (2);
    for (int b = 0; b < 8; ++b)
        EXPECT_GT (run(), 0.0);
    EXPECT_EQ (stage.currentResponseSize(), HeldBuilds::lengthOf (0));

    held.release (2);
    ASSERT_TRUE (runUntilPlaying (HeldBuilds::lengthOf (2)));
    for (int b = 0; b < 8; ++b)
        EXPECT_GT (run(), 0.0);
    EXPECT_FALSE (seenLengths.contains (HeldBuilds::lengthOf (1)));

    // Preparing again cancels a held build instead of waiting for it.
    stage.updateResponses (RoomShape(), at (9.0));
    held.waitUntilStarted (3);
    stage.prepare (48000.0, block);
    held.recheck();
    EXPECT_TRUE (held.wasCancelled (3));
    EXPECT_EQ (stage.currentResponseSize(), 0);
    EXPECT_EQ (run(), 0.0);
    held.releaseAll();
}

TEST_F (HeldRoom, TheProcessorPreparesAndUpdatesItsRoomWhileABuildIsHeld)
{
    nq::test::useTemporaryHome();
    DrumsProcessor processor;
    const ReleaseOnExit release { held };
    processor.getKit().getRoomStage().setSynthesis (held.synthesis());
    processor.prepareToPlay (48000.0, 256);
    held.waitUntilStarted (0);

    // Another rate: the held build is outdated and cancelled, not waited for.
    processor.prepareToPlay (96000.0, 256);
    held.recheck();
    EXPECT_TRUE (held.wasCancelled (0));
    held.waitUntilStarted (1);

    // What the timer does when a room setting moved.
    processor.getKit().updateRoom (RoomShape(), at (6.0));
    held.recheck();
    EXPECT_TRUE (held.wasCancelled (1));
    held.waitUntilStarted (2);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (10, 38, 1.0f), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getKit().getRoomStage().currentResponseSize(), 0) << "dry until a response is ready";
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, 256));
    EXPECT_GT (peak, 0.0f) << "the kit plays dry meanwhile";

    held.release (2);
    midi.clear();
    for (int wait = 0; wait < 1000000 && processor.getKit().getRoomStage().currentResponseSize() == 0; ++wait)
    {
        processor.processBlock (buffer, midi);
        std::this_thread::yield();
    }
    EXPECT_EQ (processor.getKit().getRoomStage().currentResponseSize(), HeldBuilds::lengthOf (2));
}
} // namespace

namespace
{
/** An offline render asks for rooms as the live one does and waits for them: the first plays from
    the first block, a later one fades in from it, and one asked for during that fade waits for its
    end, as live. Two renders are alike to the bit. */
TEST (RoomStageOffline, TakesEachRoomAsLiveAtABlockTheRenderDecidesAndTwiceAlike)
{
    constexpr int block = 256, fadeBlocks = (2400 + block - 1) / block; // 50 ms at 48 kHz
    const auto lengthAt = [] (double distance) { return 1000 + static_cast<int> (100.0 * distance); };
    const auto at = [] (double distance)
    {
        MicSetup setup;
        setup.roomDistance = static_cast<float> (distance);
        return setup;
    };
    struct Render
    {
        std::vector<int> lengths; // the response played after each block
        std::vector<float> samples;
    };
    const auto render = [&]
    {
        RoomStage stage;
        stage.setSynthesis (
            [&] (const RoomRequest& request, const std::atomic<bool>&)
            {
                StereoImpulse response;
                response.left.assign (static_cast<std::size_t> (lengthAt (request.setup.roomDistance)), 0.0f);
                response.left[0] = request.setup.roomDistance / 10.0f;
                response.right = response.left;
                return RoomImpulses { response, response };
            });
        stage.prepare (48000.0, block);
        stage.setNonRealtime (true);
        Render r;
        std::vector<float> feed (block, 0.1f);
        std::array<std::vector<float>, 4> outputs;
        for (int b = 0; b < 3 + 2 * fadeBlocks; ++b)
        {
            if (b == 0)
                stage.buildResponsesNow (RoomShape(), at (3.0));
            if (b == 2)
                stage.buildResponsesNow (RoomShape(), at (5.0));
            if (b == 3)
                stage.buildResponsesNow (RoomShape(), at (7.0));
            for (auto& o : outputs)
                o.assign (block, 0.0f);
            stage.process (feed.data(), feed.data(), outputs[0].data(), outputs[1].data(), outputs[2].data(),
                           outputs[3].data(), block, {});
            r.lengths.push_back (stage.currentResponseSize());
            for (const auto& o : outputs)
                r.samples.insert (r.samples.end(), o.begin(), o.end());
        }
        return r;
    };

    const auto first = render();
    std::vector<int> expected (first.lengths.size(), lengthAt (7.0));
    std::fill_n (expected.begin(), 2, lengthAt (3.0));
    std::fill_n (expected.begin() + 2, fadeBlocks, lengthAt (5.0));
    EXPECT_EQ (first.lengths, expected) << "the third room waits for the second one's fade";
    EXPECT_GT (first.samples[2 * block], 0.0f) << "the first room plays from the first sample, without a fade";

    const auto second = render();
    EXPECT_EQ (first.lengths, second.lengths);
    EXPECT_EQ (0, std::memcmp (first.samples.data(), second.samples.data(), first.samples.size() * sizeof (float)));
}
} // namespace
