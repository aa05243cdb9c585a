/*
 * Plays an edit with one MIDI clip and checks that notes start and end on their exact samples, and
 * that an interrupted note is ended or carried on as it should be. The fixture puts a counting
 * instrument on the first track, so a note can be followed both in the rendered audio and in the
 * counters. Other tests route the track to a MIDI output that records what it is sent, and
 * dispatch its queued messages by hand to control when they leave. The last test blocks a send on
 * purpose, to see that closing the port waits for it.
 */
#include "PlaybackTestSupport.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/devices/OutputDevice.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TrackInsertPoint.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/devices/TrackOutputDevices.h"

#include "nq/test/AllocationCounter.h"

#include <future>
#include <thread>

namespace nq::te
{
namespace
{
/** An instrument that counts its sounding notes and plays 0.25 per sounding note, from
    the sample its note-on lands on. */
class CountingSynth : public Plugin
{
public:
    using Plugin::Plugin;
    static inline const char* typeName = "countingsynth";

    bool isSynth() override { return true; }

    // Renders the block in pieces between MIDI events. With nothing sounding and a note-on at
    // sample 10 of a 64-sample block, samples 0 to 9 get 0 and samples 10 to 63 get 0.25. The
    // samples are overwritten, not added to.
    void applyToBuffer (const PluginRenderContext& rc) override
    {
        auto& buffer = *rc.destBuffer;
        auto next = 0;
        auto fillTo = [&] (int end)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = next; i < end; ++i)
                    buffer.setSample (ch, rc.bufferStartSample + i, 0.25f * (float)sounding);
            next = end;
        };
        if (rc.bufferForMidiMessages != nullptr)
            for (auto meta : *rc.bufferForMidiMessages)
            {
                // Fill up to the event before changing the count, so that the event's own sample
                // is the first with the new level.
                fillTo (meta.samplePosition);
                auto m = meta.getMessage();
                // A note-on with velocity 0 counts as a note-off in JUCE's default tests, so it
                // lands in the other branch.
                if (m.isNoteOn())
                {
                    ++sounding;
                    ++noteOns;
                }
                else if (m.isNoteOff())
                    --sounding;
            }
        // Covers the rest after the last event, or the whole block when there was none.
        fillTo (rc.bufferNumSamples);
    }

    // noteOns is kept, so a note struck again after a reset still shows in the total.
    void reset() override { sounding = 0; }

    std::atomic<int> sounding { 0 }, noteOns { 0 };

private:
    void initialise (double, int) override {}
};

/** A MIDI output of our own that keeps what it is sent, on a clock the test sets. */
class RecordingMidiOutput : public MidiOutputDevice
{
public:
    // The device ID is "midiout:" plus the name; the tests use that ID to route the track here.
    RecordingMidiOutput (DeviceManager& m, const juce::String& name) : MidiOutputDevice (m, "midiout:" + name, name) {}

    std::atomic<double> now { 1000.0 };

    // Hands over the messages and leaves the list empty, so a second call returns only what was
    // sent since the first.
    std::vector<juce::MidiMessage> take()
    {
        std::lock_guard guard (lock);
        return std::exchange (received, {});
    }

protected:
    void sendNow (const juce::MidiMessage& m) override
    {
        // A send may come from another thread than the one calling take().
        std::lock_guard guard (lock);
        received.push_back (m);
    }
    double clockMs() const noexcept override { return now.load(); }

private:
    std::mutex lock;
    std::vector<juce::MidiMessage> received;
};

class MidiPlaybackTest : public test::PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        // The factory must be in place before the instrument is inserted below, or the cache could
        // not create this type.
        edit->getPluginCache().setExternalPluginFactory (
            [] (Edit& e, const juce::ValueTree& v) -> Plugin::Ptr
            {
                if (v[IDs::type].toString() == CountingSynth::typeName)
                    return new CountingSynth (e, v);
                return {};
            });
        track = getAudioTracks (*edit).getFirst();
        synthState =
            track->getPluginList().insertPlugin (PluginList::createPluginState (*edit, CountingSynth::typeName), 0);
        synth = dynamic_cast<CountingSynth*> (edit->getPluginCache().getPluginFor (synthState).get());
        clip = track->insertMIDIClip ("notes", { 0.0, 4.0 }, nullptr);
    }

    juce::int64 sampleOfBeat (double beat) const
    {
        // Rounds to the nearest sample, since a time in seconds may fall a hair under the whole
        // sample it stands for and would be cut to the one before.
        return (juce::int64)std::llround (edit->getTempoSequence().toTime (beat) * rate);
    }

public: // the gestures of a table reach these
    AudioTrack* track = nullptr;
    juce::ValueTree synthState;
    CountingSynth* synth = nullptr;
    MidiClip* clip = nullptr;
};

TEST_F (MidiPlaybackTest, NotesStartAndEndOnTheirSample)
{
    clip->getSequence().addNote (60, 1.0, 1.0, 100, 0, nullptr);
    clip->getSequence().addNote (64, 1.5, 0.25, 100, 0, nullptr);
    auto samples = (int)sampleOfBeat (2.5);
    auto out = play (samples);

    auto first = sampleOfBeat (1.0), second = sampleOfBeat (1.5), secondEnd = sampleOfBeat (1.75),
         end = sampleOfBeat (2.0);
    for (int i = 0; i < samples; ++i)
    {
        // End samples are exclusive. From beat 1.5 to 1.75 both notes sound and 0.5 is expected;
        // on beat 1.75 itself it is 0.25 again. Multiples of 0.25 are exact in a float, so the
        // test can compare for equality.
        auto expected = 0.25f * (float)((i >= first && i < end) + (i >= second && i < secondEnd));
        ASSERT_EQ (out.getSample (0, i), expected) << "at sample " << i;
    }
    EXPECT_EQ (synth->sounding.load(), 0);
}

TEST_F (MidiPlaybackTest, NoNoteIsLeftHanging)
{
    // The note sounds from beat 1 to beat 3; each row interrupts it after 0.9 s of play
    // (from the start, or inside a loop from 0.25 s to 1 s).
    struct Row
    {
        const char* name;
        std::function<void (MidiPlaybackTest&, EditPlaybackContext&)> gesture;
        // The two counts together tell a held note from a restarted one: 1 and 1 means the note
        // carried on, 1 and 2 that it was ended and struck again.
        int soundingAfter, noteOnsAfter;
    };
    const std::vector<Row> rows = {
        { "stop", [] (auto&, auto& c) { c.stop(); }, 0, 1 },
        { "seek past the note", [] (auto&, auto& c) { c.setPosition (3.0); }, 0, 1 },
        { "seek into the note again", [] (auto&, auto& c) { c.setPosition (0.75); }, 1, 2 },
        { "loop wrap to before the note",
          [] (auto&, auto& c)
          {
              // Play stands at about 0.9 s, so it reaches the loop end at 1 s and goes back to
              // 0.25 s, ahead of the note's start at 0.5 s.
              c.setLoopRange (0.25, 1.0);
              c.setLooping (true);
          },
          0, 1 },
        { "clip removed",
          [] (auto& t, auto& c)
          {
              t.clip->removeFromParent();
              c.rebuildNow();
          },
          0, 1 },
        { "clip muted",
          [] (auto& t, auto& c)
          {
              t.clip->setMuted (true);
              c.rebuildNow();
          },
          0, 1 },
        { "instrument removed",
          [] (auto& t, auto& c)
          {
              t.track->getPluginList().removePlugin (t.synthState);
              c.rebuildNow();
          },
          0, 1 },
        { "new plan that still plays the note",
          [] (auto& t, auto& c)
          {
              t.track->setName ("Renamed");
              c.rebuildNow();
          },
          1, 1 },
        { "new plan with a track ahead of the note's",
          [] (auto& t, auto& c)
          {
              t.track->edit.insertNewAudioTrack (TrackInsertPoint (*t.track, true), nullptr);
              c.rebuildNow();
          },
          1, 1 },
    };

    for (auto& row : rows)
    {
        // Each row needs an untouched edit. gtest has already called SetUp once, so that edit is
        // taken down first; the last row's edit is left to gtest.
        TearDown();
        SetUp();
        SCOPED_TRACE (row.name);
        clip->getSequence().addNote (60, 1.0, 2.0, 100, 0, nullptr);
        EditPlaybackContext context (*edit, rate, blockSize);
        context.play();
        run (context, (int)(0.9 * rate));
        // Without this, the rows that expect silence would also pass if the note had never
        // started.
        ASSERT_EQ (synth->sounding.load(), 1);

        row.gesture (*this, context);
        juce::AudioBuffer<float> block (2, blockSize);
        {
            // Counting begins after the gesture and the buffer, which may allocate; processing the
            // blocks may not.
            nq::test::AllocationCounter counter;
            // Sixty blocks must last over 0.1 s to pass the wrap, but under 0.35 s, or the looped
            // note would start again at 0.5 s.
            for (int i = 0; i < 60; ++i) // past the loop end where a row loops
                context.process (block, 0, blockSize);
            EXPECT_EQ (counter.count(), 0u);
        }
        EXPECT_EQ (synth->sounding.load(), row.soundingAfter);
        EXPECT_EQ (synth->noteOns.load(), row.noteOnsAfter);
    }
}

TEST_F (MidiPlaybackTest, ATrackPlayingToAMidiOutputSendsItsNotesOnTheirSamplesAndEndsThemOnStop)
{
    // The device manager takes ownership, so the test keeps only a reference. The cast throws if
    // another kind of device comes back.
    auto& output = dynamic_cast<RecordingMidiOutput&> (engine->getDeviceManager().addMidiOutputDevice (
        std::make_unique<RecordingMidiOutput> (engine->getDeviceManager(), "Recorder")));
    ASSERT_TRUE (setOutputToDeviceID (track->getOutput(), "midiout:Recorder"));
    clip->getSequence().addNote (60, 1.0, 1.0, 100, 0, nullptr);
    clip->getSequence().addNote (64, 2.5, 1.0, 90, 0, nullptr);

    EditPlaybackContext context (*edit, rate, blockSize);
    context.play();
    juce::AudioBuffer<float> out (1, (int)sampleOfBeat (3.0)), block (2, blockSize);
    {
        nq::test::AllocationCounter counter;
        for (int pos = 0; pos < out.getNumSamples(); pos += blockSize)
        {
            context.process (block, 0, blockSize);
            // The last block may reach past the end of out, so only the part that fits is copied.
            out.copyFrom (0, pos, block, 0, 0, juce::jmin (blockSize, out.getNumSamples() - pos));
        }
        EXPECT_EQ (counter.count(), 0u) << "sending from the audio thread";
    }
    EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f) << "the track's audio goes nowhere";

    // stopped inside the second note: its note-off still goes out
    context.stop();
    // Blocks run on after the stop, so that a note-off made during processing is queued before the
    // dispatch.
    for (int i = 0; i < 4; ++i)
        context.process (block, 0, blockSize);
    output.dispatchPendingMessages();
    auto sent = output.take();

    ASSERT_EQ (sent.size(), 4u);
    // Time stamps are edit times in seconds; multiplied by the rate they give the sample.
    auto sampleOf = [] (const juce::MidiMessage& m) { return (juce::int64)std::llround (m.getTimeStamp() * rate); };
    EXPECT_TRUE (sent[0].isNoteOn() && sent[0].getNoteNumber() == 60 && sent[0].getVelocity() == 100);
    EXPECT_EQ (sampleOf (sent[0]), sampleOfBeat (1.0));
    EXPECT_TRUE (sent[1].isNoteOff() && sent[1].getNoteNumber() == 60);
    EXPECT_EQ (sampleOf (sent[1]), sampleOfBeat (2.0));
    EXPECT_TRUE (sent[2].isNoteOn() && sent[2].getNoteNumber() == 64);
    EXPECT_EQ (sampleOf (sent[2]), sampleOfBeat (2.5));
    EXPECT_TRUE (sent[3].isNoteOff() && sent[3].getNoteNumber() == 64);
    EXPECT_EQ (output.getNumDroppedMessages(), 0);
}

TEST_F (MidiPlaybackTest, EventsOfOneBlockLeaveForTheMidiOutputEachAtItsOwnTime)
{
    auto& output = dynamic_cast<RecordingMidiOutput&> (engine->getDeviceManager().addMidiOutputDevice (
        std::make_unique<RecordingMidiOutput> (engine->getDeviceManager(), "Timed")));
    ASSERT_TRUE (setOutputToDeviceID (track->getOutput(), "midiout:Timed"));
    clip->getSequence().addNote (60, 0.0, 2.0, 100, 0, nullptr);
    clip->getSequence().addNote (64, 0.5, 2.0, 90, 0, nullptr); // a quarter of a second later

    // A block one beat long puts both note starts, beats 0 and 0.5, into a single process call.
    const auto bigBlock = (int)sampleOfBeat (1.0);
    EditPlaybackContext context (*edit, rate, bigBlock);
    context.play();
    juce::AudioBuffer<float> block (2, bigBlock);
    context.process (block, 0, bigBlock);

    const auto start = output.now.load();
    // The clock stands at 1000 ms and beat 0.5 is 250 ms into the block, so the second note is due
    // at 1250 ms. Dispatching at 1249 must hold it back, and at exactly 1250 must send it.
    const auto secondDueMs = start + edit->getTempoSequence().toTime (0.5) * 1000.0;
    output.dispatchDueMessages (start);
    output.dispatchDueMessages (secondDueMs - 1.0);
    auto first = output.take();
    ASSERT_EQ (first.size(), 1u) << "the later note waits for its time";
    EXPECT_EQ (first[0].getNoteNumber(), 60);

    output.dispatchDueMessages (secondDueMs);
    auto second = output.take();
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (second[0].getNoteNumber(), 64);
    EXPECT_EQ ((juce::int64)std::llround (second[0].getTimeStamp() * rate), sampleOfBeat (0.5))
        << "the message keeps its edit time";
}

/** An output whose first send waits until the test lets it go. */
class HeldMidiOutput : public MidiOutputDevice
{
public:
    explicit HeldMidiOutput (DeviceManager& m) : MidiOutputDevice (m, "midiout:held", "Held") {}

    // A promise can be fulfilled only once: the sender sets entered, and the test sets release.
    std::promise<void> entered, release;
    std::atomic<bool> finished { false };

protected:
    void sendNow (const juce::MidiMessage&) override
    {
        // Only the first send waits. Later ones return at once and never touch the promises again.
        if (started.exchange (true))
            return;
        entered.set_value();
        release.get_future().wait();
        finished = true;
    }

private:
    std::atomic<bool> started { false };
};

TEST_F (MidiPlaybackTest, ClosingTheMidiOutputPortWaitsForTheSenderInsideIt)
{
    auto& output = dynamic_cast<HeldMidiOutput&> (
        engine->getDeviceManager().addMidiOutputDevice (std::make_unique<HeldMidiOutput> (engine->getDeviceManager())));
    output.setEnabled (true);
    output.openPortIfEnabled(); // starts the sender
    const juce::uint8 noteOn[] { 0x90, 60, 100 };
    output.sendFromAudioThread (noteOn, 3, 0.0);
    // Without this wait the port could close before the send began, and the test would prove
    // nothing.
    output.entered.get_future().wait(); // the timer thread is inside the port now

    // let the send go once the closing has begun (the sender is being stopped) or has returned
    std::atomic<bool> closeReturned { false };
    // Needs its own thread: closePort() is expected to block until the send ends, so this thread
    // can't release it afterwards. The second condition ends the loop even if closing returns
    // early.
    std::thread releaser (
        [&]
        {
            while (output.isSending() && !closeReturned.load())
                std::this_thread::yield();
            output.release.set_value();
        });
    output.closePort(); // what a device rescan does
    // Read before closeReturned is set and the thread joined, because the released send finishes
    // in the end anyway and would hide an early return.
    const bool closedAfterTheSend = output.finished.load();
    closeReturned = true;
    releaser.join();
    EXPECT_TRUE (closedAfterTheSend) << "the port was reset under a send";
}
} // namespace
} // namespace nq::te
