/*
 * Plays a looping clip through a fake audio device with two inputs and two outputs and checks that
 * running its blocks causes no heap traffic. SetUp registers the fake type with the engine's
 * device manager, makes it current and keeps the device this creates; the test then starts the
 * transport and runs the blocks by hand. TearDown stops the transport before the base class clears
 * up.
 */
#include "EngineTestSupport.h"
#include "PlaybackTestSupport.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/test/RealTimeHarness.h"

#include <gtest/gtest.h>

using namespace nq::te;

namespace
{
/** The engine's audio device callback as the device runs it: the device manager's own
    callback and the playing edit's, mixed by the framework. */
class RealTimeDevice : public test::PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        auto type = std::make_unique<test::FakeDeviceType> (juce::StringArray { "in1", "in2" },
                                                            juce::StringArray { "o1", "o2" });
        // The plain pointer has to be taken before the move below hands the type over to the
        // device manager.
        fakeType = type.get();
        auto& devices = engine->getDeviceManager();
        devices.getAudioDeviceManager().addAudioDeviceType (std::move (type));
        devices.initialise();
        devices.getAudioDeviceManager().setCurrentAudioDeviceType ("Fake", true);
        device = fakeType->lastCreated;
    }

    void TearDown() override
    {
        edit->getTransport().stop (false, true);
        PlaybackTest::TearDown();
    }

    test::FakeDeviceType* fakeType = nullptr;
    test::FakeAudioDevice* device = nullptr;
};
} // namespace

TEST_F (RealTimeDevice, PlayingAnEditThroughTheDeviceAllocatesNothing)
{
    ASSERT_NE (device, nullptr);
    auto* track = getAudioTracks (*edit).getFirst();
    addClip (*track, constantWav (0.5f), 0.0, 1.0);
    auto& transport = edit->getTransport();
    transport.setLoopRange ({ 0.0, 0.05 });
    transport.setLooping (true);
    transport.play (false);
    device->runBlocks (2); // the first plan is picked up

    const auto traffic = nq::test::heapTrafficOf ([this] (int) { device->runBlocks (1); }, 200);
    EXPECT_EQ (traffic, 0u);
    // Silent blocks would pass the allocation check too, so this shows that the counted ones did
    // real work.
    EXPECT_GT (device->lastOutput().getMagnitude (0, 256), 0.1f); // the clip reached the device
    EXPECT_GT (engine->getDeviceManager().getCurrentStreamTime(), 0.0);
}
