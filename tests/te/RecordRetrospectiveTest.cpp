/*
 * Feeds known input through the fixture's device and checks what the retrospective audio and MIDI
 * buffers keep, and where that material lands once it is applied as clips. The audio cases size
 * the buffer, run blocks of input, then either inspect a snapshot or apply it through the
 * transport and look at the clips and files. A ramp indexed by the device's running sample count
 * lets a test name the exact sample it expects. MIDI events are given their times by hand, so a
 * clip's place can be worked out exactly.
 */
#include "RecordingTestSupport.h"

#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/devices/RetrospectiveMidiBuffer.h"
#include "nq/te/playback/RetrospectiveRecord.h"

#include <thread>

using namespace nq::te;

namespace
{
/** A ramp the buffer's samples can be told apart by (exact in float). */
float ramp (juce::int64 n) { return (float)(n % 8192) / 8192.0f; }

class RetrospectiveRecord : public test::RecordingTest
{
protected:
    void TearDown() override
    {
        // Done before the base TearDown, while `input` can still be used.
        input->updateRetrospectiveBufferLength (0.0);
        RecordingTest::TearDown();
    }

    void runRamp (int blocks)
    {
        // The channel index is ignored, so all channels hear the same ramp. n keeps counting from
        // call to call, which is why checks can work back from getSamplesRun().
        device->runBlocksWithInput (blocks, [] (juce::int64 n, int) { return ramp (n); });
    }

    /** The buffer holds the ramp's samples up to `lastSample` (within a 24-bit file's step). */
    static bool isRampEndingAt (const juce::AudioBuffer<float>& audio, juce::int64 lastSample, float tolerance = 0.0f)
    {
        // The last index must hold ramp (lastSample) and index 0 ramp (lastSample - count + 1), so
        // a shift by one sample shows. An empty buffer returns true.
        auto count = audio.getNumSamples();
        for (int i = 0; i < count; ++i)
            if (std::abs (audio.getSample (0, i) - ramp (lastSample - (count - 1 - i))) > tolerance)
                return false;
        return true;
    }
    // 2^-22, 512 times smaller than the ramp's step of 1/8192: it absorbs the rounding to 24 bits
    // but cannot hide a neighbouring sample.
    static constexpr float fileStep = 2.0f / (float)(1 << 23);
};
} // namespace

TEST_F (RetrospectiveRecord, TheBufferHoldsExactlyTheLastSecondsItWasSizedFor)
{
    // The second round resizes a buffer that is already full of the first round's input.
    for (double seconds : { 1.0, 30.0 })
    {
        SCOPED_TRACE (seconds);
        input->updateRetrospectiveBufferLength (seconds);
        EXPECT_EQ (input->getRetrospectiveBufferLength(), seconds);
        // Half a second more than fits, so the oldest samples must have been dropped: at 48 kHz,
        // 1.5 s is 281 whole blocks or 71936 samples, for a buffer of 48000.
        runRamp ((int)((seconds + 0.5) * rate / 256));
        auto snapshot = input->getRetrospectiveBuffer().snapshot();
        ASSERT_EQ (snapshot.audio.getNumSamples(), (int)(seconds * rate));
        EXPECT_TRUE (isRampEndingAt (snapshot.audio, device->getSamplesRun() - 1));
    }
}

TEST_F (RetrospectiveRecord, WhatWasHeardWhilePlayingLandsWhereItPlayed)
{
    // The 0.8 s run below stays under this length, so the impulse is still in the buffer when it
    // is applied.
    input->updateRetrospectiveBufferLength (1.0);
    armAudio (track (1));
    auto& transport = edit->getTransport();
    transport.setPosition (2.0);
    transport.play (false);
    auto startedAt = device->getSamplesRun(); // the next block plays from 2 s
    const juce::int64 impulseAt = startedAt + 20000;
    device->runBlocksWithInput ((int)(0.8 * rate / 256),
                                [impulseAt] (juce::int64 n, int) { return n == impulseAt ? 1.0f : 0.0f; });

    ASSERT_TRUE (transport.applyRetrospectiveRecord (true).wasOk());
    auto clips = track (1).getClips();
    ASSERT_EQ (clips.size(), 1);
    auto audio = readFile (dynamic_cast<WaveAudioClip*> (clips[0])->getOriginalFile());
    // -1 stands for "no impulse in the file" and is caught before the index is used.
    int found = -1;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) > 0.5f)
            found = i;
    ASSERT_GE (found, 0);
    // heard at the play head 2 s + 20000 samples; the device's round trip moves it back
    auto landed = std::llround (clips[0]->getStart() * rate) + found;
    // At 48 kHz this is 96000 + 20000 less the latency. The context is asked for its latency
    // before stop, while the transport still plays.
    EXPECT_EQ (landed,
               (juce::int64) (2.0 * rate) + 20000 - transport.getCurrentPlaybackContext()->getDeviceLatencySamples());
    transport.stop (false, false);
}

TEST_F (RetrospectiveRecord, WhatWasHeardWhileStoppedEndsAtThePlayCursor)
{
    input->updateRetrospectiveBufferLength (1.0);
    armAudio (track (1));
    auto& transport = edit->getTransport();
    transport.setPosition (5.0);
    // Nothing plays in this test, so the playback context has to be requested explicitly before
    // input runs.
    transport.ensureContextAllocated();
    runRamp ((int)(1.5 * rate / 256));

    ASSERT_TRUE (transport.applyRetrospectiveRecord (true).wasOk());
    auto clips = track (1).getClips();
    ASSERT_EQ (clips.size(), 1);
    // The buffer is full with 1 s, so the clip reaches from 5 - 1 = 4 s up to the cursor.
    EXPECT_NEAR (clips[0]->getStart(), 4.0, 1.0e-9);
    EXPECT_NEAR (clips[0]->getEnd(), 5.0, 1.0e-9);
    auto audio = readFile (dynamic_cast<WaveAudioClip*> (clips[0])->getOriginalFile());
    // The file's last sample is the newest one the device delivered; the tolerance is for the
    // file's rounding.
    EXPECT_TRUE (isRampEndingAt (audio, device->getSamplesRun() - 1, fileStep));
}

TEST_F (RetrospectiveRecord, NothingArmedGivesNoClips)
{
    input->updateRetrospectiveBufferLength (1.0);
    instanceOf (*input).setTarget (track (1).getItemID(), false, nullptr); // fed, not armed
    runRamp (200);
    // Having nothing to record is a success without clips, not an error.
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
    // No input runs between the two calls: applying leaves the buffer's contents in place, so the
    // same second can be captured again, and the second file must not overwrite the first.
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
    // Plays the part of the audio thread, writing blocks while this thread changes the length
    // under it.
    std::thread audio (
        [&]
        {
            while (running.load())
                runRamp (1);
        });
    for (int i = 0; i < 40; ++i)
        input->updateRetrospectiveBufferLength (i % 2 == 0 ? 0.5 : 2.0);
    // Set while input still runs, so the last resize also happens under load.
    input->updateRetrospectiveBufferLength (1.0);
    running = false;
    // After the join no block can arrive between taking the snapshot and reading getSamplesRun(),
    // which the comparison relies on.
    audio.join();

    // whatever the last ring caught is the input's newest samples, unbroken
    auto snapshot = input->getRetrospectiveBuffer().snapshot();
    // How many blocks followed the last resize depends on thread timing, so just the upper bound
    // is fixed here. The 1.2 s run below (225 blocks, 57600 samples) then fills the ring for an
    // exact count.
    EXPECT_LE (snapshot.audio.getNumSamples(), (int)rate);
    EXPECT_TRUE (isRampEndingAt (snapshot.audio, device->getSamplesRun() - 1));
    runRamp ((int)(1.2 * rate / 256));
    snapshot = input->getRetrospectiveBuffer().snapshot();
    EXPECT_EQ (snapshot.audio.getNumSamples(), (int)rate);
    EXPECT_TRUE (isRampEndingAt (snapshot.audio, device->getSamplesRun() - 1));
}

TEST_F (RetrospectiveRecord, AMidiInputsLastSecondsBecomeAClipEndingAtTheCursor)
{
    auto* keyboard = screenKeyboard();
    ASSERT_NE (keyboard, nullptr);
    keyboard->updateRetrospectiveBufferLength (10.0);
    auto& inst = instanceOf (*keyboard);
    inst.setTarget (track (1).getItemID(), false, nullptr);
    inst.setRecordingEnabled (track (1).getItemID(), true);

    // stamped by hand, so where each lands is exact: "now" is 1000 s
    auto& buffer = keyboard->getRetrospectiveMidi();
    buffer.add (juce::MidiMessage::noteOn (1, 50, (juce::uint8)80), 985.0); // older than 10 s: gone
    buffer.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 997.0);
    buffer.add (juce::MidiMessage::controllerEvent (1, 1, 64), 997.5);
    buffer.add (juce::MidiMessage::noteOff (1, 60), 998.0);
    buffer.add (juce::MidiMessage::noteOn (1, 62, (juce::uint8)70), 999.0); // still held

    edit->getTransport().setPosition (5.0);
    // With "now" at 1000 s and the cursor at 5 s, an event at t lands at t - 995: the note from
    // 997 to 998 goes to 2 to 3 s, the controller at 997.5 to 2.5 s. The clip starts at the first
    // kept event, not 10 s back.
    ASSERT_TRUE (nq::te::apply (*edit, nullptr, true, 1000.0).has_value());
    auto clips = track (1).getClips();
    ASSERT_EQ (clips.size(), 1);
    auto* clip = dynamic_cast<MidiClip*> (clips[0]);
    ASSERT_NE (clip, nullptr);
    EXPECT_NEAR (clip->getStart(), 2.0, 1.0e-6);
    EXPECT_NEAR (clip->getEnd(), 5.0, 1.0e-6);

    auto notes = clip->getSequence().getNotes();
    ASSERT_EQ (notes.size(), 2);
    EXPECT_EQ (notes[0]->getNoteNumber(), 60);
    EXPECT_NEAR (clip->getTimeOfContentBeat (notes[0]->getStartBeat()), 2.0, 1.0e-6);
    EXPECT_NEAR (clip->getTimeOfContentBeat (notes[0]->getEndBeat()), 3.0, 1.0e-6);
    EXPECT_EQ (notes[1]->getNoteNumber(), 62);
    EXPECT_NEAR (clip->getTimeOfContentBeat (notes[1]->getEndBeat()), 5.0, 1.0e-6) << "a held note ends at the cursor";
    auto controllers = clip->getSequence().getControllerEvents();
    ASSERT_EQ (controllers.size(), 1);
    EXPECT_NEAR (clip->getTimeOfContentBeat (controllers[0]->getBeatPosition()), 2.5, 1.0e-6);

    keyboard->updateRetrospectiveBufferLength (0.0);
    EXPECT_TRUE (buffer.snapshot (1000.0).empty()) << "no length keeps nothing";
}

TEST_F (RetrospectiveRecord, AMidiFloodKeepsABoundedBuffer)
{
    RetrospectiveMidiBuffer buffer;
    buffer.setLength (30.0);
    // Ten events more than fit, a microsecond apart, so the count limits the buffer and not the 30
    // s length.
    for (size_t i = 0; i < RetrospectiveMidiBuffer::maxEvents + 10; ++i)
        buffer.add (juce::MidiMessage::controllerEvent (1, 1, (int)(i % 128)), 1.0 + (double)i * 1.0e-6);
    buffer.add (juce::MidiMessage::createSysExMessage ("\x01\x02\x03\x04", 4), 2.0); // not kept
    auto kept = buffer.snapshot (2.0);
    EXPECT_EQ (kept.size(), RetrospectiveMidiBuffer::maxEvents);
    // The oldest events give way. The last one added had i = maxEvents + 9, and byte 2 of a
    // controller message is its value; a kept SysEx would have stood here instead.
    EXPECT_EQ (kept.back().message.bytes[2], (juce::uint8) ((RetrospectiveMidiBuffer::maxEvents + 9) % 128));
}
