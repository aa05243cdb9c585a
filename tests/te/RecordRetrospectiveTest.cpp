#include "RecordingTestSupport.h"

#include <nq/te/EditPlaybackContext.h>

#include <thread>

using namespace nq::te;

namespace
{
/** A ramp the buffer's samples can be told apart by (exact in float). */
float ramp (juce::int64 n) { return (float) (n % 8192) / 8192.0f; }

class RetrospectiveRecord : public test::RecordingTest
{
protected:
    void TearDown() override
    {
        input->updateRetrospectiveBufferLength (0.0);
        RecordingTest::TearDown();
    }

    void runRamp (int blocks)
    {
        device->runBlocksWithInput (blocks, [] (juce::int64 n, int)
                                    { return ramp (n); });
    }

    /** The buffer holds the ramp's samples up to `lastSample` (within a 24-bit file's step). */
    static bool isRampEndingAt (const juce::AudioBuffer<float>& audio, juce::int64 lastSample, float tolerance = 0.0f)
    {
        auto count = audio.getNumSamples();
        for (int i = 0; i < count; ++i)
            if (std::abs (audio.getSample (0, i) - ramp (lastSample - (count - 1 - i))) > tolerance)
                return false;
        return true;
    }
    static constexpr float fileStep = 2.0f / (float) (1 << 23);
};
} // namespace

TEST_F (RetrospectiveRecord, TheBufferHoldsExactlyTheLastSecondsItWasSizedFor)
{
    for (double seconds : { 1.0, 30.0 })
    {
        SCOPED_TRACE (seconds);
        input->updateRetrospectiveBufferLength (seconds);
        EXPECT_EQ (input->getRetrospectiveBufferLength(), seconds);
        runRamp ((int) ((seconds + 0.5) * rate / 256));
        auto snapshot = input->getRetrospectiveBuffer().snapshot();
        ASSERT_EQ (snapshot.audio.getNumSamples(), (int) (seconds * rate));
        EXPECT_TRUE (isRampEndingAt (snapshot.audio, device->getSamplesRun() - 1));
    }
}

TEST_F (RetrospectiveRecord, WhatWasHeardWhilePlayingLandsWhereItPlayed)
{
    input->updateRetrospectiveBufferLength (1.0);
    armAudio (track (1));
    auto& transport = edit->getTransport();
    transport.setPosition (2.0);
    transport.play (false);
    auto startedAt = device->getSamplesRun(); // the next block plays from 2 s
    const juce::int64 impulseAt = startedAt + 20000;
    device->runBlocksWithInput ((int) (0.8 * rate / 256), [impulseAt] (juce::int64 n, int)
                                { return n == impulseAt ? 1.0f : 0.0f; });

    ASSERT_TRUE (transport.applyRetrospectiveRecord (true).wasOk());
    auto clips = track (1).getClips();
    ASSERT_EQ (clips.size(), 1);
    auto audio = readFile (dynamic_cast<WaveAudioClip*> (clips[0])->getOriginalFile());
    int found = -1;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) > 0.5f)
            found = i;
    ASSERT_GE (found, 0);
    // heard at the play head 2 s + 20000 samples; the device's round trip moves it back
    auto landed = std::llround (clips[0]->getStart() * rate) + found;
    EXPECT_EQ (landed, (juce::int64) (2.0 * rate) + 20000 - transport.getCurrentPlaybackContext()->getDeviceLatencySamples());
    transport.stop (false, false);
}

TEST_F (RetrospectiveRecord, WhatWasHeardWhileStoppedEndsAtThePlayCursor)
{
    input->updateRetrospectiveBufferLength (1.0);
    armAudio (track (1));
    auto& transport = edit->getTransport();
    transport.setPosition (5.0);
    transport.ensureContextAllocated();
    runRamp ((int) (1.5 * rate / 256));

    ASSERT_TRUE (transport.applyRetrospectiveRecord (true).wasOk());
    auto clips = track (1).getClips();
    ASSERT_EQ (clips.size(), 1);
    EXPECT_NEAR (clips[0]->getStart(), 4.0, 1.0e-9);
    EXPECT_NEAR (clips[0]->getEnd(), 5.0, 1.0e-9);
    auto audio = readFile (dynamic_cast<WaveAudioClip*> (clips[0])->getOriginalFile());
    EXPECT_TRUE (isRampEndingAt (audio, device->getSamplesRun() - 1, fileStep));
}

TEST_F (RetrospectiveRecord, NothingArmedGivesNoClips)
{
    input->updateRetrospectiveBufferLength (1.0);
    instanceOf (*input).setTarget (track (1).getItemID(), false, nullptr); // fed, not armed
    runRamp (200);
    EXPECT_TRUE (edit->getTransport().applyRetrospectiveRecord (true).wasOk());
    EXPECT_TRUE (track (1).getClips().isEmpty());
    EXPECT_TRUE (track (0).getClips().isEmpty());
}

TEST_F (RetrospectiveRecord, TwoCapturesOnTracksOfOneNameGetTwoFiles)
{
    input->updateRetrospectiveBufferLength (1.0);
    track (1).setName ("Bass");
    armAudio (track (1));
    edit->getTransport().setPosition (3.0);
    runRamp (200);
    ASSERT_TRUE (edit->getTransport().applyRetrospectiveRecord (true).wasOk());
    ASSERT_TRUE (edit->getTransport().applyRetrospectiveRecord (true).wasOk());
    auto clips = track (1).getClips();
    ASSERT_EQ (clips.size(), 2);
    EXPECT_NE (dynamic_cast<WaveAudioClip*> (clips[0])->getOriginalFile(),
               dynamic_cast<WaveAudioClip*> (clips[1])->getOriginalFile());
}

TEST_F (RetrospectiveRecord, ResizingWhileInputRunsKeepsTheRingWhole)
{
    input->updateRetrospectiveBufferLength (1.0);
    std::atomic<bool> running { true };
    std::thread audio ([&]
                       {
                           while (running.load())
                               runRamp (1); });
    for (int i = 0; i < 40; ++i)
        input->updateRetrospectiveBufferLength (i % 2 == 0 ? 0.5 : 2.0);
    input->updateRetrospectiveBufferLength (1.0);
    running = false;
    audio.join();

    // whatever the last ring caught is the input's newest samples, unbroken
    auto snapshot = input->getRetrospectiveBuffer().snapshot();
    EXPECT_LE (snapshot.audio.getNumSamples(), (int) rate);
    EXPECT_TRUE (isRampEndingAt (snapshot.audio, device->getSamplesRun() - 1));
    runRamp ((int) (1.2 * rate / 256));
    snapshot = input->getRetrospectiveBuffer().snapshot();
    EXPECT_EQ (snapshot.audio.getNumSamples(), (int) rate);
    EXPECT_TRUE (isRampEndingAt (snapshot.audio, device->getSamplesRun() - 1));
}
