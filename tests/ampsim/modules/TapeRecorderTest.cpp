/*
 * Drives a tape recorder with two stereo tracks through takes, loops, count-ins, saves and rate
 * changes, and checks its state, lengths, sound and files. Most tests prepare the recorder at 1
 * kHz, so a block of 1000 samples is one second and expected positions can be counted by hand.
 * Audio goes in through process(), which works in place: the buffer comes back as the input plus
 * whatever tracks are playing. State changes at the end of a take show only after a further block,
 * so several tests send a short extra one. Saving and clearing are expected to work only once the
 * transport has stopped.
 */
#include "nq/ampsim/recorder/TapeRecorder.h"
#include "nq/test/AllocationCounter.h"
#include "nq/test/ScratchFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace nq::ampsim;

namespace
{
// A low rate keeps the 180-second tracks small: 180000 samples at 1 kHz.
constexpr double rate = 1000.0;

/** Runs one stereo block of constant values through the recorder and returns it. */
juce::AudioBuffer<float> runBlock (TapeRecorder& recorder, int length, float left, float right)
{
    juce::AudioBuffer<float> buffer (2, length);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, length);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, length);
    recorder.process (buffer);
    return buffer;
}

/** Records `seconds` of the value into the track, from the start, with the loop switch as given. */
void recordTake (TapeRecorder& recorder, int track, int seconds, float value)
{
    // The zero is the count-in, so the first sample of the first block is already on the track.
    recorder.record (track, 0);
    // One block per second; the right channel gets the negated value, so swapped or summed
    // channels give a wrong result in the tests that compare them.
    for (int s = 0; s < seconds; ++s)
        runBlock (recorder, (int)rate, value, -value);
    recorder.stop();
}
} // namespace

TEST (TapeRecorder, TakeOnEmptyTracksRunsTo180SecondsThenStops)
{
    TapeRecorder recorder;
    recorder.record (0, 0);
    EXPECT_EQ (recorder.getState(), TapeRecorder::stopped); // not prepared: nothing happens
    recorder.prepare (rate);
    ASSERT_EQ (recorder.getCapacity(), 180000);

    recorder.record (0, 0);
    for (int s = 0; s < 180; ++s)
    {
        ASSERT_EQ (recorder.getState(), TapeRecorder::recording) << s;
        const auto out = runBlock (recorder, (int)rate, 0.25f, -0.5f);
        ASSERT_EQ (out.getSample (0, 10), 0.25f); // the record track is not heard through the recorder
    }
    // 180 blocks of 1000 fill the 180000 samples exactly, and the state still reads recording
    // until another block arrives. These 10 samples trigger the stop and are not added to the
    // length.
    runBlock (recorder, 10, 0.25f, -0.5f);
    EXPECT_EQ (recorder.getState(), TapeRecorder::stopped);
    EXPECT_EQ (recorder.getLengthSamples (0), 180000);
    EXPECT_DOUBLE_EQ (recorder.getLengthSeconds (0), 180.0);
    EXPECT_EQ (recorder.getPosition(), 0);
    // The left input peaks at 0.25, so a level above 0.4 has to take in the right channel's 0.5.
    EXPECT_GT (recorder.getLevel (0), 0.4f);
}

TEST (TapeRecorder, SecondTakeEndsWithTheFirstAndLoopsIntoPlayback)
{
    TapeRecorder recorder;
    recorder.prepare (rate);
    recordTake (recorder, 0, 10, 0.5f);
    ASSERT_EQ (recorder.getLengthSamples (0), 10000);

    recorder.record (1, 0);
    for (int s = 0; s < 10; ++s)
    {
        const auto out = runBlock (recorder, (int)rate, 0.1f, 0.1f);
        ASSERT_NEAR (out.getSample (0, 500), 0.1f + 0.8f * 0.5f, 1.0e-6f); // track A plays along at 0.8
        // The first take holds -0.5 on the right, so the sum is 0.1 - 0.4 = -0.3.
        ASSERT_NEAR (out.getSample (1, 500), 0.1f - 0.8f * 0.5f, 1.0e-6f);
    }
    // The position has reached the first take's 10000 samples, but the end is acted on by the next
    // process() call.
    EXPECT_EQ (recorder.getState(), TapeRecorder::recording);
    runBlock (recorder, 100, 0.1f, 0.1f);
    EXPECT_EQ (recorder.getState(), TapeRecorder::playing);
    EXPECT_EQ (recorder.getLengthSamples (1), 10000);
    EXPECT_EQ (recorder.getRecordTrack(), -1);

    // Playback of both from the start.
    const auto out = runBlock (recorder, 100, 0.0f, 0.0f);
    // The input is silent here, so the 0.48 comes from the tracks alone: 0.4 from the first and
    // 0.08 from the second, both at the default gain of 0.8.
    EXPECT_NEAR (out.getSample (0, 50), 0.8f * 0.5f + 0.8f * 0.1f, 1.0e-6f);
    // Exactly 100 means this block began at 0: the block that ended the take went back to the
    // start without advancing through its remaining samples.
    EXPECT_EQ (recorder.getPosition(), 100);
}

TEST (TapeRecorder, LoopRegionTakeStartsAtTheLoopStartAfterSilence)
{
    TapeRecorder recorder;
    recorder.prepare (rate);
    recorder.setLoopRegion (2000, 5000);
    recorder.record (0, 0);
    // Three blocks of 1000 fill the region from 2000 to 5000 exactly; the 10 samples after them
    // trigger the jump back.
    for (int b = 0; b < 3; ++b)
        runBlock (recorder, (int)rate, 0.3f, 0.3f);
    EXPECT_EQ (recorder.getState(), TapeRecorder::recording);
    runBlock (recorder, 10, 0.3f, 0.3f);
    // No other track holds audio, yet the transport goes on playing instead of stopping, because a
    // loop region is set.
    EXPECT_EQ (recorder.getState(), TapeRecorder::playing);
    EXPECT_EQ (recorder.getPosition(), 2000);
    // The length counts from the start of the tape, so it is 5000 and not the 3000 samples
    // recorded; the first 2000 are silence.
    EXPECT_EQ (recorder.getLengthSamples (0), 5000);

    // The overview spans the whole capacity: 180 columns over 180000 samples give 1000 samples
    // each, so the region fills columns 2, 3 and 4.
    const auto overview = recorder.getOverview (0, 180);
    ASSERT_EQ (overview.size(), 180u);
    EXPECT_EQ (overview[0], 0.0f);
    EXPECT_EQ (overview[1], 0.0f);
    EXPECT_FLOAT_EQ (overview[2], 0.3f);
    EXPECT_FLOAT_EQ (overview[4], 0.3f);
    EXPECT_EQ (overview[5], 0.0f);
    // A request for no columns still gives one, and a track that does not exist gives zeros in the
    // number asked for.
    EXPECT_EQ (recorder.getOverview (0, 0).size(), 1u);
    EXPECT_EQ (recorder.getOverview (7, 3), std::vector<float> (3, 0.0f));
}

TEST (TapeRecorder, CountInStartsTheTakeInsideTheBlock)
{
    TapeRecorder recorder;
    recorder.prepare (rate);
    recorder.record (0, 768); // one and a half blocks of 512
    EXPECT_EQ (recorder.getState(), TapeRecorder::countingIn);
    // This block uses up 512 of the 768 count-in samples and leaves 256 for the next one.
    auto first = runBlock (recorder, 512, 0.2f, 0.2f);
    EXPECT_EQ (recorder.getState(), TapeRecorder::countingIn);

    juce::AudioBuffer<float> second (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        // A ramp gives each sample its own value, so the saved file shows exactly which input
        // sample the take began with.
        second.setSample (0, i, (float)i / 1000.0f);
        second.setSample (1, i, -(float)i / 1000.0f);
    }
    // process() overwrites its buffer, so the comparison below needs a copy taken beforehand.
    const auto input = second;
    recorder.process (second);
    EXPECT_EQ (recorder.getState(), TapeRecorder::recording);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (second.getSample (0, i), input.getSample (0, i)) << i;
    EXPECT_EQ (recorder.getLengthSamples (0), 256);
    recorder.stop();

    // The take holds the second half of the block.
    nq::test::ScratchFolder folder;
    const auto file = folder.get().getChildFile ("take.wav");
    ASSERT_TRUE (recorder.saveTrack (0, file));
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the true flag has the stream deleted if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> take (2, 256);
    reader->read (&take, 0, 256, 0, true, true);
    // The take's sample 0 is the block's sample 256, and its sample 255 is the block's sample 511.
    // The tolerance covers the rounding to 24 bits, whose step is about 1.2e-7.
    EXPECT_NEAR (take.getSample (0, 0), 0.256f, 1.0e-6f);
    EXPECT_NEAR (take.getSample (1, 255), -0.511f, 1.0e-6f);
}

TEST (TapeRecorder, TrackControlsAndTransportRules)
{
    TapeRecorder recorder;
    recorder.prepare (rate);
    // Gains are held between 0 and 1.5.
    const std::pair<float, float> gains[] { { 2.0f, 1.5f }, { -1.0f, 0.0f }, { 0.5f, 0.5f } };
    for (const auto& [given, stored] : gains)
    {
        recorder.setTrackGain (1, given);
        EXPECT_EQ (recorder.getTrackGain (1), stored) << given;
    }
    EXPECT_EQ (recorder.getTrackGain (0), 0.8f);
    recorder.setTrackGain (2, 1.0f); // no such track: ignored
    EXPECT_EQ (recorder.getTrackGain (2), 0.0f);

    recordTake (recorder, 0, 2, 0.5f);
    recorder.play();
    EXPECT_FALSE (recorder.clearTrack (0));
    EXPECT_TRUE (recorder.hasAudio (0));
    recorder.stop();
    // The transport is stopped at this point, so the refusal comes from track 1 being empty.
    EXPECT_FALSE (
        recorder.saveTrack (1, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("never.wav")));
    EXPECT_TRUE (recorder.clearTrack (0));
    EXPECT_FALSE (recorder.hasAudio (0));

    // A muted track is not heard.
    recordTake (recorder, 0, 2, 0.5f);
    recorder.setTrackMuted (0, true);
    recorder.rewind();
    EXPECT_EQ (recorder.getPosition(), 0);
    recorder.play();
    EXPECT_EQ (runBlock (recorder, 10, 0.0f, 0.0f).getSample (0, 5), 0.0f);
}

TEST (TapeRecorder, PrepareKeepsTakesOnlyForTheSameRate)
{
    // A difference of 0.5 Hz still counts as the same rate, in either direction; 0.6 Hz does not,
    // and the take is dropped.
    const std::pair<double, bool> rows[] { { 1000.5, true }, { 999.5, true }, { 1000.6, false }, { 800.0, false } };
    for (const auto& [newRate, kept] : rows)
    {
        TapeRecorder recorder;
        recorder.prepare (rate);
        recordTake (recorder, 0, 1, 0.5f);
        recorder.prepare (newRate);
        EXPECT_EQ (recorder.hasAudio (0), kept) << newRate;
    }

    TapeRecorder zero;
    zero.prepare (0.0);
    EXPECT_EQ (zero.getSampleRate(), 48000.0);
}

TEST (TapeRecorder, LoopRegionIsHeldWithinALowerRatesCapacity)
{
    TapeRecorder recorder;
    // At 2 kHz the 180 seconds hold 360000 samples, so this region fits; at 1 kHz only 180000
    // remain. The region is kept in samples and not rescaled, which is why the start stays at
    // 100000.
    recorder.prepare (2000.0);
    recorder.setLoopRegion (100000, 300000);
    ASSERT_EQ (recorder.getLoopEnd(), 300000);
    recorder.prepare (rate);
    EXPECT_EQ (recorder.getLoopStart(), 100000);
    EXPECT_EQ (recorder.getLoopEnd(), 180000);

    // A region wholly beyond the new end goes.
    recorder.prepare (2000.0);
    recorder.setLoopRegion (200000, 300000);
    recorder.prepare (rate);
    EXPECT_EQ (recorder.getLoopEnd(), 0);
    EXPECT_EQ (recorder.getLoopStart(), 0);

    // A take in a clamped region ends at the track's end and loops.
    recorder.prepare (2000.0);
    // The end is cut to 180000, leaving 10000 samples: ten blocks fill them and the eleventh ends
    // the take.
    recorder.setLoopRegion (170000, 360000);
    recorder.prepare (rate);
    recorder.record (0, 0);
    for (int s = 0; s < 11; ++s)
        runBlock (recorder, (int)rate, 0.2f, 0.2f);
    EXPECT_EQ (recorder.getLengthSamples (0), 180000);
    EXPECT_EQ (recorder.getState(), TapeRecorder::playing);
    EXPECT_LT (recorder.getPosition(), 180000);
}

TEST (TapeRecorder, SavedTakeIsStereo24BitForJuceAndSox)
{
    TapeRecorder recorder;
    recorder.prepare (rate);
    recordTake (recorder, 1, 3, 0.5f);
    nq::test::ScratchFolder folder;
    const auto file = folder.get().getChildFile ("take B.wav");
    ASSERT_TRUE (recorder.saveTrack (1, file));
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories),
               1); // no temporary file left behind

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 3000);
    EXPECT_EQ (reader->sampleRate, rate);

    const juce::File soxi ("/usr/bin/soxi");
    ASSERT_TRUE (soxi.existsAsFile()) << "soxi (Debian sox, in tools/packages.txt) is not installed";
    for (const auto& [option, expected] :
         { std::pair { "-b", "24" }, std::pair { "-c", "2" }, std::pair { "-s", "3000" } })
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { soxi.getFullPathName(), option, file.getFullPathName() }));
        // soxi ends its output with a newline, hence the trim.
        EXPECT_EQ (process.readAllProcessOutput().trim(), expected) << option;
    }
}

TEST (TapeRecorder, FailedSaveKeepsTheOldFile)
{
    TapeRecorder recorder;
    recorder.prepare (rate);
    recordTake (recorder, 0, 30, 0.5f); // 30000 frames, about 180 kB of WAV
    nq::test::ScratchFolder folder;
    const auto file = folder.get().getChildFile ("take.wav");
    ASSERT_TRUE (file.replaceWithText ("the earlier take"));

    // The file-size limit cuts the write short, as a full disk would.
    std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later, because the limit and the signal setting apply to the
    // whole process and must be put back before a check can end the test.
    const bool saved = recorder.saveTrack (0, file);
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, SIG_DFL);

    EXPECT_FALSE (saved);
    EXPECT_EQ (file.loadFileAsString(), "the earlier take");
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A folder in the file's place is refused and kept.
    const auto taken = folder.get().getChildFile ("folder.wav");
    ASSERT_TRUE (taken.createDirectory());
    EXPECT_FALSE (recorder.saveTrack (0, taken));
    EXPECT_TRUE (taken.isDirectory());

    // While playing nothing is written.
    recorder.play();
    // The track has audio and the path is free, so playing is the only reason left to refuse.
    EXPECT_FALSE (recorder.saveTrack (0, folder.get().getChildFile ("playing.wav")));
    EXPECT_FALSE (folder.get().getChildFile ("playing.wav").exists());
}

TEST (TapeRecorder, ProcessAllocatesNothing)
{
    TapeRecorder recorder;
    recorder.prepare (rate);
    recordTake (recorder, 0, 2, 0.5f);
    // The ten blocks below pass through each phase: count-in for 100 samples, then recording until
    // the first track's 2000 samples are reached at sample 2100, in the fifth block, then looped
    // playback.
    recorder.record (1, 100);
    juce::HeapBlock<float> left (512, true), right (512, true);
    float* channels[] = { left.get(), right.get() };
    juce::AudioBuffer<float> buffer (channels, 2, 512);
    // Counting starts once the recorder, the take and the buffers exist, so their own allocations
    // stay out of it; the later play() call is counted too.
    nq::test::AllocationCounter counter;
    for (int b = 0; b < 10; ++b)
        recorder.process (buffer);
    recorder.play();
    for (int b = 0; b < 10; ++b)
        recorder.process (buffer);
    EXPECT_EQ (counter.count(), 0u);
}
