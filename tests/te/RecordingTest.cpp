/*
 * Records through a simulated device into an edit and checks the resulting clips, files and takes
 * to the sample. The audio cases mostly play a known clip on track 0, take it in again on an armed
 * track 1, and compare the file with what was played; others feed constants straight to the
 * inputs. MIDI cases send messages between blocks, so the number of blocks run gives the expected
 * time. The order is fixed: arm, set the cursor, record, run blocks, stop, and then read the
 * clips. The last two cases work on the capture object itself, without the transport, to force a
 * failed write and a full fifo.
 */
#include "RecordingTestSupport.h"
#include "WavFormatChunk.h"

#include "nq/te/devices/EditRecording.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/MidiEvents.h"
#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/devices/RecordingCapture.h"

#include <set>

using namespace nq::te;

namespace
{
/** Multiples of 1/256 that 16-bit files keep exactly and whose neighbours differ. */
float pattern (int i) { return (float)((i * 7919) % 257 - 128) / 256.0f; }

// Works on the base fixture's edit, tracks and device. Each test has to arm its own target, as the
// helpers here do not.
class Recording : public test::RecordingTest
{
protected:
    /** Puts a 0.5 s clip of the pattern on track 0 at `at` seconds. */
    void addPatternClip (double at)
    {
        // 24000 samples at 48 kHz, well inside the range where pattern's int product i * 7919
        // cannot overflow (up to about 271000).
        auto file = writeWav ("pattern.wav", (int)(0.5 * rate), pattern);
        ASSERT_NE (addClip (track (0), file, at, at + 0.5), nullptr);
    }

    /** Records from the cursor for `seconds` and stops. */
    const juce::Array<Clip*>& recordFor (double seconds, double from = 0.0)
    {
        // The cursor must be set before record, which starts from it.
        auto& transport = edit->getTransport();
        transport.setPosition (from);
        transport.record (false);
        runSeconds (seconds);
        transport.stop (false, false);
        // This refers to the transport's own list. Callers store it with plain `auto` and so get a
        // copy that a later recording does not alter.
        return transport.getLastRecordedClips();
    }

    // Returned by value, so a loop may remove clips from the track while it walks the copy.
    static juce::Array<Clip*> clipsOn (AudioTrack& t) { return t.getClips(); }
};
} // namespace

TEST_F (Recording, AClipPlayedOnOneTrackLandsSampleExactOnAnotherInEveryFormat)
{
    struct Row
    {
        const char* format;
        int bits;
        const char* extension;
    };
    const Row rows[] = { { "WAV file", 16, ".wav" },   { "WAV file", 24, ".wav" },   { "WAV file", 32, ".wav" },
                         { "FLAC file", 16, ".flac" }, { "FLAC file", 24, ".flac" }, { "AIFF file", 16, ".aiff" },
                         { "AIFF file", 24, ".aiff" } };

    addPatternClip (1.0);
    // The reference is rendered before track 1 is armed, so it holds the clip's playback alone,
    // from 0 to 2 s.
    auto expected = play ((int)(2.0 * rate));
    armAudio (track (1));

    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.format) + " " + juce::String (row.bits));
        input->setOutputFormat (row.format);
        input->setBitDepth (row.bits);
        // 2.2 s is longer than the 2 s reference, so the comparison below never reads past the end
        // of the recording.
        auto clips = recordFor (2.2);
        ASSERT_EQ (clips.size(), 1);
        auto* clip = dynamic_cast<WaveAudioClip*> (clips[0]);
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->getClipTrack(), &track (1));
        EXPECT_DOUBLE_EQ (clip->getStart(), 0.0);

        auto file = clip->getOriginalFile();
        EXPECT_TRUE (file.hasFileExtension (row.extension)) << file.getFileName();
        auto reader = engine->getAudioFileFormatManager().createReaderFor (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int)reader->bitsPerSample, row.bits);
        // Made a juce::String because comparing two char pointers would compare addresses, not
        // text.
        if (row.extension == juce::String (".wav"))
        {
            EXPECT_EQ (test::soxWarningsAbout (file), "");
            if (row.bits == 32)
            {
                // 16 bytes of basic fields plus the 2-byte extension size that a WAV format other
                // than plain PCM carries.
                EXPECT_EQ (test::wavFormatChunkOf (file).size, 18u);
            }
        }
        auto recorded = readFile (file);
        ASSERT_GE (recorded.getNumSamples(), expected.getNumSamples());

        // One and a half steps of the file's resolution: for 16 bits 1.5 / 32768, far below the
        // pattern's own step of 1/256. 32-bit files must match exactly.
        auto tolerance = row.bits == 32 ? 0.0f : 1.5f / (float)(1 << (row.bits - 1));
        int wrong = 0;
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::abs (recorded.getSample (0, i) - expected.getSample (0, i)) > tolerance)
                ++wrong;
        EXPECT_EQ (wrong, 0);
        EXPECT_GT (recorded.getMagnitude (0, (int)rate, (int)(0.5 * rate)), 0.25f); // the clip is there

        // the recording was one transaction: one undo takes it out again
        edit->getUndoManager().undo();
        // Looked at after the undo. It also leaves the track empty for the next format, so the
        // rounds do not pile up.
        EXPECT_TRUE (clipsOn (track (1)).isEmpty());
        edit->getTransport().freePlaybackContext();
    }
}

TEST_F (Recording, OverlayKeepsWhatLiesBeneathAndReplaceClearsTheRecordedRange)
{
    struct Row
    {
        WaveInputDevice::MergeMode mode;
        int clipsAfter;
        bool oldClipWhole;
    };
    // Both modes end with two clips, so the count cannot tell them apart; the start of the older
    // clip does.
    for (auto row : { Row { WaveInputDevice::MergeMode::overlay, 2, true },
                      Row { WaveInputDevice::MergeMode::replace, 2, false } })
    {
        SCOPED_TRACE ((int)row.mode);
        edit->getTransport().freePlaybackContext();
        // clipsOn gives a copy, so removing clips does not disturb this loop.
        for (auto* c : clipsOn (track (1)))
            c->removeFromParent();
        auto* old = addClip (track (1), constantWav (0.0f, (int)(3 * rate)), 0.5, 2.5);
        ASSERT_NE (old, nullptr);
        armAudio (track (1));
        input->setMergeMode (row.mode);

        auto recorded = recordFor (1.5);
        ASSERT_EQ (recorded.size(), 1);
        auto end = recorded[0]->getEnd();
        auto clips = clipsOn (track (1));
        EXPECT_EQ (clips.size(), row.clipsAfter);
        // Later than any clip here, so a missing older clip fails both checks below.
        double earliestOther = 10.0;
        for (auto* c : clips)
            if (c != recorded[0])
                earliestOther = std::min (earliestOther, c->getStart());
        // The old clip spans 0.5 to 2.5 s. Overlay leaves its start at 0.5; replace cuts away the
        // part under the recording, so it now begins where the recording ends.
        if (row.oldClipWhole)
            EXPECT_DOUBLE_EQ (earliestOther, 0.5);
        else
            EXPECT_NEAR (earliestOther, end, 1.0e-9); // only what lay after the recording is left
    }
}

TEST_F (Recording, PunchRecordsExactlyTheLoopRange)
{
    // The clip straddles the punch-in: it plays from 9.75 to 10.25 s, and its first half must stay
    // out of the file.
    addPatternClip (9.75);
    armAudio (track (1));
    edit->setPunchInOutEnabled (true);
    // Punching uses the loop range as its limits although looping itself is not switched on.
    edit->getTransport().setLoopRange ({ 10.0, 20.0 });

    // Runs from 8 to 21 s, so the transport passes both the punch-in and the punch-out before it
    // stops.
    auto clips = recordFor (13.0, 8.0);
    ASSERT_EQ (clips.size(), 1);
    EXPECT_NEAR (clips[0]->getStart(), 10.0, 1.0e-9);
    EXPECT_NEAR (clips[0]->getEnd(), 20.0, 1.0e-9);
    auto recorded = readFile (dynamic_cast<WaveAudioClip*> (clips[0])->getOriginalFile());
    EXPECT_EQ (recorded.getNumSamples(), (int)(10.0 * rate));
    // the pattern's last 0.25 s, which played from 10 s on, opens the file
    EXPECT_GT (recorded.getMagnitude (0, 0, (int)(0.2 * rate)), 0.25f);
    // Covers 0.3 to 9.3 s of the file. The clip ended 0.25 s in, so exact silence is expected.
    EXPECT_EQ (recorded.getMagnitude (0, (int)(0.3 * rate), (int)(9.0 * rate)), 0.0f);
}

TEST_F (Recording, ThreeLoopedPassesGiveOneClipOfThreeTakesTheLastCurrent)
{
    addPatternClip (1.2);
    armAudio (track (1));
    auto& transport = edit->getTransport();
    transport.setLoopRange ({ 1.0, 2.0 });
    transport.setLooping (true);
    transport.setPosition (1.0);
    transport.record (false);
    // three passes, and the last pass's latency tail, but not yet the fourth pass
    device->runBlocks ((int)std::ceil ((3.0 * rate + inputLatency + outputLatency) / 256.0) - 1);
    transport.stop (false, false);

    auto clips = transport.getLastRecordedClips();
    ASSERT_EQ (clips.size(), 1);
    EXPECT_EQ (clipsOn (track (1)).size(), 1);
    // Passes become takes of a single clip instead of clips stacked on the track.
    EXPECT_EQ (clips[0]->getNumTakes (false), 3);
    // Counted from 0, so 2 is the third and last pass; the descriptions below count from 1.
    EXPECT_EQ (clips[0]->getCurrentTake(), 2);
    auto descriptions = clips[0]->getTakeDescriptions();
    ASSERT_EQ (descriptions.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (descriptions[i].startsWith (juce::String (i + 1) + ". ")) << descriptions[i];
    EXPECT_NEAR (clips[0]->getStart(), 1.0, 1.0e-9);
    EXPECT_NEAR (clips[0]->getEnd(), 2.0, 1.0e-9);

    // every pass heard the same clip at the same place
    auto* wave = dynamic_cast<WaveAudioClip*> (clips[0]);
    auto first = readFile (wave->getTakeFile (0));
    auto second = readFile (wave->getTakeFile (1));
    ASSERT_EQ (first.getNumSamples(), (int)rate);
    ASSERT_EQ (second.getNumSamples(), (int)rate);
    int wrong = 0;
    // Both takes went through the same file format, so their rounding is equal and no tolerance is
    // needed.
    for (int i = 0; i < (int)rate; ++i)
        wrong += first.getSample (0, i) != second.getSample (0, i) ? 1 : 0;
    EXPECT_EQ (wrong, 0);
    // The clip starts at 1.2 s, 0.2 s into the loop, and lasts 0.5 s. Without this check two
    // silent takes would pass.
    EXPECT_GT (first.getMagnitude (0, (int)(0.2 * rate), (int)(0.5 * rate)), 0.25f);
}

TEST_F (Recording, CountInOfOneBarClicksFourTimesAndRecordsFromTheCursorTwoSecondsLater)
{
    addPatternClip (0.0);
    // Rendered before the count-in is switched on, so no click gets into the reference.
    auto expected = play ((int)(0.5 * rate));
    armAudio (track (1));
    // With the click track off, the clicks heard below can come from the count-in alone.
    edit->setClickTrackEnabled (false);
    edit->setCountInMode (Edit::CountIn::oneBar);
    auto& transport = edit->getTransport();
    transport.setPosition (0.0);
    transport.record (false);

    // what the device plays in the first 2 s: four clicks, a beat (0.5 s at 120 bpm) apart
    std::vector<int> onsets;
    bool sounding = false;
    int silentFor = 0;
    for (int b = 0; b < (int)(2.0 * rate / 256); ++b)
    {
        device->runBlocks (1);
        for (int i = 0; i < 256; ++i)
        {
            auto loud = std::abs (device->lastOutput().getSample (0, i)) > 1.0e-6f;
            if (loud && !sounding)
                onsets.push_back (b * 256 + i);
            silentFor = loud ? 0 : silentFor + 1;
            // A click swings through zero, so a quiet sample does not end it. The sound counts as
            // over after 200 quiet samples in a row, about 4 ms, which keeps one click from being
            // noted as several onsets.
            sounding = loud || (sounding && silentFor < 200);
        }
    }
    EXPECT_EQ (onsets, (std::vector<int> { 0, 24000, 48000, 72000 }));
    EXPECT_NEAR (transport.getPosition(), 0.0, 1.0e-9); // the count-in is over: the cursor starts now

    runSeconds (1.0);
    transport.stop (false, false);
    auto clips = transport.getLastRecordedClips();
    ASSERT_EQ (clips.size(), 1);
    // The two seconds of count-in are not part of the clip: it starts at the cursor, and its first
    // sample is compared with the first one played.
    EXPECT_DOUBLE_EQ (clips[0]->getStart(), 0.0);
    auto recorded = readFile (dynamic_cast<WaveAudioClip*> (clips[0])->getOriginalFile());
    int wrong = 0;
    for (int i = 0; i < (int)(0.5 * rate); ++i)
        wrong += std::abs (recorded.getSample (0, i) - expected.getSample (0, i)) > 1.0e-6f ? 1 : 0;
    EXPECT_EQ (wrong, 0);
}

TEST_F (Recording, PlayHasNoCountInAndOtherModesCountAsNone)
{
    edit->setClickTrackEnabled (false);
    for (auto mode : { Edit::CountIn::oneBar, Edit::CountIn::oneBeat })
    {
        edit->setCountInMode (mode);
        auto& transport = edit->getTransport();
        transport.setPosition (0.0);
        // The first round has a one-bar count-in but plays, the second records but asks for one
        // beat. Neither may click.
        if (mode == Edit::CountIn::oneBar)
            transport.play (false);
        else
            transport.record (false);
        float loudest = 0.0f;
        for (int b = 0; b < 100; ++b)
        {
            device->runBlocks (1);
            loudest = std::max (loudest, device->lastOutput().getMagnitude (0, 256));
        }
        EXPECT_EQ (loudest, 0.0f);
        // 100 blocks are 25600 samples, about 0.533 s: the cursor moved from the first block on,
        // so nothing was waited for.
        EXPECT_NEAR (transport.getPosition(), 100 * 256 / rate, 1.0e-9);
        transport.stop (false, false);
    }
}

TEST_F (Recording, TwoTracksOfOneNameStartingTogetherRecordIntoTwoFiles)
{
    track (0).setName ("Gitarre");
    track (1).setName ("Gitarre");
    armAudio (track (0), input);
    armAudio (track (1), secondInput);
    auto& transport = edit->getTransport();
    transport.setPosition (0.0);
    transport.record (false);
    // the first input hears 0.25, the second -0.5
    device->runBlocksWithInput (200, [] (juce::int64, int channel) { return channel < 2 ? 0.25f : -0.5f; });
    transport.stop (false, false);

    auto clips = transport.getLastRecordedClips();
    ASSERT_EQ (clips.size(), 2);
    std::set<juce::String> names;
    for (auto* c : clips)
    {
        auto file = dynamic_cast<WaveAudioClip*> (c)->getOriginalFile();
        names.insert (file.getFileName());
        auto audio = readFile (file);
        ASSERT_GT (audio.getNumSamples(), 1000);
        // Tells the inputs apart by value, which shows that each track got its own input and not
        // just its own file.
        EXPECT_FLOAT_EQ (audio.getSample (0, 1000), c->getClipTrack() == &track (0) ? 0.25f : -0.5f);
    }
    // A set, as the test leaves open which of the two tracks gets the plain name.
    EXPECT_EQ (names, (std::set<juce::String> { "Gitarre.wav", "Gitarre (2).wav" }));
}

TEST_F (Recording, MidiThroughTheVirtualInputMakesANewClipOverdubsOrReplaces)
{
    auto* keyboard = screenKeyboard();
    ASSERT_NE (keyboard, nullptr);
    keyboard->setMonitorMode (InputDevice::MonitorMode::off);
    auto& inst = instanceOf (*keyboard);

    struct Row
    {
        bool merge, replace;
        int clipsAfter;
        std::set<int> notesAfter;
    };
    // 72 is the old clip's note and 60 the recorded one. A new clip sits beside the old one, an
    // overdub adds 60 to the old clip, and replacing leaves 60 alone.
    const Row rows[] = { { false, false, 2, { 60, 72 } }, { true, false, 1, { 60, 72 } }, { false, true, 1, { 60 } } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.merge ? "overdub" : row.replace ? "replace" : "new clip"));
        edit->getTransport().freePlaybackContext();
        for (auto* c : clipsOn (track (1)))
            c->removeFromParent();
        auto* old = track (1).insertMIDIClip ("old", { 0.0, 1.0 }, nullptr);
        ASSERT_NE (old, nullptr);
        old->getSequence().addNote (72, 0.4, 0.2, 100, 0, nullptr); // at 0.2 s
        inst.setTarget (track (1).getItemID(), false, nullptr);
        inst.setRecordingEnabled (track (1).getItemID(), true);
        keyboard->setMergeRecordings (row.merge);
        keyboard->setReplaceExistingClips (row.replace);

        auto& transport = edit->getTransport();
        transport.setPosition (0.0);
        transport.record (false);
        device->runBlocks (94); // about 0.5 s
        // 94 blocks are 24064 samples, 0.5013 s. The message arrives between two blocks, so it
        // belongs to exactly this position; the note-off follows at 141 blocks, 0.752 s.
        auto noteStart = (double)(94 * 256) / rate;
        keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 1);
        device->runBlocks (47);
        auto noteEnd = (double)(141 * 256) / rate;
        keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOff (1, 60), 1);
        device->runBlocks (100);
        // The recording has run 241 blocks, about 1.285 s, past the old clip's end at 1 s, so in
        // replace mode no remainder of that clip is left.
        transport.stop (false, false);

        auto clips = clipsOn (track (1));
        EXPECT_EQ (clips.size(), row.clipsAfter);
        std::set<int> notes;
        for (auto* c : clips)
            if (auto* midi = dynamic_cast<MidiClip*> (c))
                for (auto* n : midi->getSequence().getNotes())
                {
                    notes.insert (n->getNoteNumber());
                    if (n->getNoteNumber() == 60)
                    {
                        // Converted through the clip to edit time, so the same check holds for a
                        // new clip and for the old one that was overdubbed.
                        EXPECT_NEAR (midi->getTimeOfContentBeat (n->getStartBeat()), noteStart, 1.0e-6);
                        EXPECT_NEAR (midi->getTimeOfContentBeat (n->getEndBeat()), noteEnd, 1.0e-6);
                    }
                }
        EXPECT_EQ (notes, row.notesAfter);
        // Disarmed so that the next round arms the track afresh with its own settings.
        inst.setRecordingEnabled (track (1).getItemID(), false);
    }
}

TEST_F (Recording, PlaybackWritesTheCursorBackWithoutMarkingTheEditChanged)
{
    auto& transport = edit->getTransport();
    transport.setPosition (1.0);
    transport.play (false);
    device->runBlocks (375); // 2 s
    // Cleared after play has started, so a change seen below could come from the write-back alone.
    edit->resetChangedStatus();
    transport.writeBackPosition();
    EXPECT_NEAR ((double)transport.state.getProperty ("position"), 3.0, 1.0e-9);
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    transport.stop (false, false);
    device->runBlocks (10);
    transport.writeBackPosition(); // stopped: the cursor stays where stop put it
    EXPECT_NEAR ((double)transport.state.getProperty ("position"), 3.0, 1.0e-9);
}

TEST_F (Recording, ControllersPitchBendAndAftertouchAreKeptInTheRecordedClip)
{
    auto* keyboard = screenKeyboard();
    ASSERT_NE (keyboard, nullptr);
    keyboard->setMonitorMode (InputDevice::MonitorMode::off);
    keyboard->setMergeRecordings (false);
    keyboard->setReplaceExistingClips (false);
    auto& inst = instanceOf (*keyboard);
    inst.setTarget (track (1).getItemID(), false, nullptr);
    inst.setRecordingEnabled (track (1).getItemID(), true);

    // One message to send: the block count at which it goes in, and what the recorded event must
    // then hold.
    struct Sent
    {
        int block;
        juce::MidiMessage message;
        int type, value, metadata;
    };
    // A plain controller's type is its number, here 7; the other messages have type constants of
    // their own. Metadata matters for polyphonic aftertouch, where it carries the note (64) and
    // the value the pressure (33).
    const Sent sent[] = {
        { 20, juce::MidiMessage::controllerEvent (1, 7, 100), 7, 100, 0 },
        { 40, juce::MidiMessage::pitchWheel (1, 12000), MidiControllerEvent::pitchWheelType, 12000, 0 },
        { 60, juce::MidiMessage::channelPressureChange (1, 55), MidiControllerEvent::channelPressureType, 55, 0 },
        { 80, juce::MidiMessage::aftertouchChange (1, 64, 33), MidiControllerEvent::polyAftertouchType, 33, 64 },
        { 100, juce::MidiMessage::programChange (1, 5), MidiControllerEvent::programChangeType, 5, 0 },
    };
    auto& transport = edit->getTransport();
    transport.setPosition (0.0);
    transport.record (false);
    int block = 0;
    for (auto& s : sent)
    {
        // Blocks are given as totals from the start, so just the difference is run: for the
        // message at 60, another 20 after the 40 already done.
        device->runBlocks (s.block - block);
        block = s.block;
        keyboard->handleIncomingMidiMessage (s.message, 1);
    }
    device->runBlocks (20);
    transport.stop (false, false);

    auto clips = clipsOn (track (1));
    ASSERT_EQ (clips.size(), 1) << "controllers alone make a clip";
    auto* clip = dynamic_cast<MidiClip*> (clips.getFirst());
    ASSERT_NE (clip, nullptr);
    auto events = clip->getSequence().getControllerEvents();
    // Stops the test on a wrong count, as the loop indexes `sent` by event.
    ASSERT_EQ (events.size(), (int)std::size (sent));
    for (int i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE (sent[i].message.getDescription());
        EXPECT_EQ (events[i]->getType(), sent[i].type);
        EXPECT_EQ (events[i]->getControllerValue(), sent[i].value);
        EXPECT_EQ (events[i]->getMetadata(), sent[i].metadata);
        EXPECT_NEAR (clip->getTimeOfContentBeat (events[i]->getBeatPosition()), sent[i].block * 256 / rate, 1.0e-6);
    }
}

namespace
{
/** Writes through to a real writer until the disk is "full". */
class FillingUpWriter : public juce::AudioFormatWriter
{
public:
    // The base is built before the members, so `w` can still be read here and is moved from
    // afterwards. The base gets no stream because `inner` does the writing.
    FillingUpWriter (std::unique_ptr<juce::AudioFormatWriter> w, int room)
        : juce::AudioFormatWriter (nullptr, "WAV file", w->getSampleRate(), w->getNumChannels(), 32),
          inner (std::move (w)), space (room)
    {
    }

    bool write (const int** samples, int numSamples) override
    {
        // A block that does not fit is refused whole: nothing of it is written and `space` stays
        // as it was.
        if (numSamples > space)
            return false;
        space -= numSamples;
        return inner->write (samples, numSamples);
    }

private:
    std::unique_ptr<juce::AudioFormatWriter> inner;
    int space;
};
} // namespace

TEST_F (Recording, AFailedWriteEndsTheRecordingAndKeepsWhatReachedTheFile)
{
    armAudio (track (1));
    nq::te::Settings settings;
    settings.sampleRate = rate;
    auto capture = nq::te::prepare (*edit, settings);
    ASSERT_NE (capture, nullptr);
    ASSERT_EQ (capture->audio.size(), 1u);
    auto& a = *capture->audio.front();
    // The wrapper takes over the real writer and stands in its place, with room for 2560 samples.
    a.writer = std::make_unique<FillingUpWriter> (std::move (a.writer), 10 * 256);

    juce::AudioBuffer<float> in (2, 256);
    in.clear();
    // Marks the first sample of each block, so the file shows which blocks arrived.
    in.setSample (0, 0, 0.5f);
    for (int b = 0; b < 40; ++b)
        capture->capture (&in, 0, 256, (juce::int64)b * 256, true, true, {});
    // Ends the writing before the flag and the count are read.
    capture->finish();
    EXPECT_TRUE (a.writeFailed);
    EXPECT_EQ (a.samplesWritten, 10 * 256);

    auto clips = nq::te::commit (*edit, *capture, 40 * 256);
    ASSERT_EQ (clips.size(), 1);
    // commit is told that 40 blocks went by, yet the clip is as long as the file: 2560 samples,
    // about 0.053 s.
    EXPECT_NEAR (clips[0]->getEnd() - clips[0]->getStart(), 10 * 256 / rate, 1.0e-9);
    auto audio = readFile (a.file);
    EXPECT_EQ (audio.getNumSamples(), 10 * 256);
    // Sample 2304 opens the tenth block, the last one with room.
    EXPECT_EQ (audio.getSample (0, 9 * 256), 0.5f);
}

TEST (RecordingCapture, AWriterFallingBehindEndsThatInputsRecordingWithoutAGap)
{
    RecordingCapture capture;
    auto a = std::make_unique<AudioCapture>();
    a->channels = { 0, 0 };
    a->audioFifo.setTotalSize (1024); // room for three blocks
    a->audioRing.setSize (1, 1024);
    // Taken before the move. The object stays where it is on the heap, so the reference remains
    // valid once the capture owns it.
    auto& input = *a;
    capture.audio.push_back (std::move (a));

    juce::AudioBuffer<float> block (1, 256);
    block.clear();
    // Nothing is drained in between: three blocks take 768 places, and the fourth no longer fits.
    for (int b = 0; b < 4; ++b)
        capture.capture (&block, 0, 256, (juce::int64)b * 256, true, true, {});
    EXPECT_TRUE (input.overflowed.load());
    capture.drain();
    // the writer caught up, yet later input is not taken: a gap would make a second take
    capture.capture (&block, 0, 256, 4 * 256, true, true, {});
    capture.drain();
    ASSERT_EQ (input.takes.size(), 1u);
    EXPECT_EQ (input.takes[0].timelineStart, 0);
    EXPECT_EQ (input.takes[0].numSamples, 3 * 256);
    // The fifo's highest fill, which draining does not lower.
    EXPECT_EQ (input.fullest.load(), 3 * 256);
}
