#include "TestPlugins.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/OverloadMute.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/test/FakeAudioDevice.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nq::te;

namespace
{
TEST (OverloadMute, FadesOutOverABlockFromNinetyEightPercentAndBackInWhenTheLoadFalls)
{
    constexpr int n = 100;
    struct Step
    {
        double load;
        int samples;
        float first, last; // the gain on the block's first and last sample
        bool muted;
    };
    const Step steps[] {
        { 0.97, n, 1.0f, 1.0f, false }, { std::numeric_limits<double>::quiet_NaN(), n, 1.0f, 1.0f, false },
        { 0.98, n, 1.0f, 0.01f, true }, { 0.98, 0, 0.0f, 0.0f, true }, // an empty block changes nothing
        { 3.0, n, 0.0f, 0.0f, true },   { 0.9799, n, 0.0f, 0.99f, false },
        { 0.5, n, 1.0f, 1.0f, false },
    };

    OverloadMute mute;
    juce::AudioBuffer<float> block (3, n);
    int index = 0;
    for (const auto& step : steps)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, n);
        mute.apply (block, step.samples, step.load);
        EXPECT_EQ (mute.isMuted(), step.muted) << index;
        if (step.samples > 0)
            for (int c = 0; c < block.getNumChannels(); ++c)
            {
                EXPECT_NEAR (block.getSample (c, 0), step.first, 1.0e-6f) << index;
                EXPECT_NEAR (block.getSample (c, n - 1), step.last, 1.0e-6f) << index;
                EXPECT_NEAR (block.getSample (c, n / 2), 0.5f * (step.first + step.last), 0.011f)
                    << index << " a straight fade";
            }
        ++index;
    }
}

/** A playing edit through the fake device, with a plug-in on its track that takes the time the test asks for. */
class OverloadedDevice : public test::PluginGraphTest
{
protected:
    void SetUp() override
    {
        PluginGraphTest::SetUp();
        // The suite's engine keeps its device from one test to the next.
        if (fakeType == nullptr)
        {
            auto type =
                std::make_unique<nq::test::FakeDeviceType> (juce::StringArray {}, juce::StringArray { "o1", "o2" });
            fakeType = type.get();
            auto& devices = engine->getDeviceManager();
            devices.getAudioDeviceManager().addAudioDeviceType (std::move (type));
            devices.initialise();
            devices.getAudioDeviceManager().setCurrentAudioDeviceType ("Fake", true);
        }
        device = fakeType->lastCreated;
        ASSERT_NE (device, nullptr);

        auto* track = getAudioTracks (*edit).getFirst();
        addClip (*track, constantWav (0.5f), 0.0, 1.0);
        burner = dynamic_cast<test::BurningPlugin*> (&addTestPlugin (*track, test::BurningPlugin::xmlTypeName, 0));
        ASSERT_NE (burner, nullptr);
        auto& transport = edit->getTransport();
        transport.setLoopRange ({ 0.0, 0.5 });
        transport.setLooping (true);
        transport.play (false);
        device->runBlocks (2); // the first plan is picked up
        level = device->lastOutput().getSample (0, blockSize - 1);
        ASSERT_GT (level, 0.1f);
    }

    void TearDown() override
    {
        edit->getTransport().stop (false, true);
        engine->getDeviceManager().setCallbackClock (nullptr);
        PluginGraphTest::TearDown();
    }

    static void TearDownTestSuite()
    {
        fakeType = nullptr; // the engine owns it and goes now
        PluginGraphTest::TearDownTestSuite();
    }

    float out (int sample) const { return device->lastOutput().getSample (0, sample); }

    static constexpr double blockSeconds = nq::test::FakeAudioDevice::block / rate;
    static constexpr int blockSize = nq::test::FakeAudioDevice::block;
    static inline nq::test::FakeDeviceType* fakeType = nullptr;
    nq::test::FakeAudioDevice* device = nullptr;
    test::BurningPlugin* burner = nullptr;
    float level = 0.0f;
};

TEST_F (OverloadedDevice, ARunOfOverloadedBlocksFadesOutAndTheGraphRunsOnUntilTheLoadFalls)
{
    test::SteppedCallbackClock clock;
    engine->getDeviceManager().setCallbackClock (&clock);
    burner->clock.store (&clock);

    // Blocks just under the limit never mute, however many.
    burner->burnSeconds.store (0.97 * blockSeconds);
    device->runBlocks (40);
    EXPECT_FLOAT_EQ (out (0), level);
    EXPECT_FLOAT_EQ (out (blockSize - 1), level);

    // One block taking twice its time, still played, is no reason to cut the sound.
    burner->burnSeconds.store (0.5 * blockSeconds);
    device->runBlocks (40);
    burner->burnSeconds.store (2.0 * blockSeconds);
    device->runBlocks (1);
    EXPECT_FLOAT_EQ (out (blockSize - 1), level);

    // A run of slow blocks is: the followed load (a fifth of each block's change) goes 50 %, 80 %,
    // 94 %, then past 98 % on the third block, which fades out over its length.
    burner->burnSeconds.store (1.5 * blockSeconds);
    device->runBlocks (1);
    EXPECT_FLOAT_EQ (out (blockSize - 1), level);
    device->runBlocks (1);
    EXPECT_NEAR (out (0), level, 1.0e-6f) << "the fade starts at full level";
    EXPECT_NEAR (out (blockSize / 2), 0.5f * level, 0.01f);
    EXPECT_NEAR (out (blockSize - 1), level / blockSize, 1.0e-6f) << "and ends with the block";

    const auto blocksBefore = burner->blocks.load();
    device->runBlocks (3);
    EXPECT_EQ (burner->blocks.load(), blocksBefore + 3) << "the graph keeps running while muted";
    EXPECT_EQ (device->lastOutput().getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (device->lastOutput().getMagnitude (1, 0, blockSize), 0.0f);

    // Quick blocks bring the load down; the block on which it falls below 98 % fades back in.
    burner->burnSeconds.store (0.1 * blockSeconds);
    int silent = 0;
    while (out (blockSize - 1) == 0.0f && silent < 50)
    {
        device->runBlocks (1);
        ++silent;
    }
    ASSERT_LT (silent, 50) << "the sound comes back";
    EXPECT_EQ (out (0), 0.0f) << "the fade back in starts from silence";
    EXPECT_NEAR (out (blockSize / 2), 0.5f * level, 0.01f);
    device->runBlocks (1);
    EXPECT_FLOAT_EQ (out (0), level);
    EXPECT_FLOAT_EQ (out (blockSize - 1), level);
}

TEST_F (OverloadedDevice, APlugInThatReallyTakesTwentyBlocksOfTimeMutesTheOutput)
{
    // Measured on the machine's own clock (test programs hold the standard one still): no machine
    // is fast enough to play this block in time.
    engine->getDeviceManager().setCallbackClock (&CallbackClock::steady());
    burner->burnSeconds.store (20.0 * blockSeconds);
    device->runBlocks (1);
    EXPECT_NEAR (out (0), level, 1.0e-6f);
    EXPECT_LT (std::abs (out (blockSize - 1)), level * 0.01f);
    device->runBlocks (1);
    EXPECT_EQ (device->lastOutput().getMagnitude (0, blockSize), 0.0f);
}
} // namespace
