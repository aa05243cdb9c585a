/*
 * Compares clips streamed from disk in chunks with the same material held whole in memory, bit for
 * bit, through rendering, looping, seeking and resampling. A fixture switches the cache between
 * the two ways and drives the read-ahead by hand, so that missing chunks are repeatable and can be
 * counted. Other tests cover the bounds on memory, the life of converted cache files, and sources
 * that are shorter than they claim. The last group steps a background conversion by the message
 * thread's heartbeat, to show that neither waits for the other for long and that a cancelled
 * conversion leaves nothing behind.
 */
#include "PlaybackTestSupport.h"

#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/playback/ClipReadAhead.h"
#include "nq/te/render/Renderer.h"
#include "nq/te/core/TemporaryFileManager.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/test/AllocationCounter.h"
#include "nq/test/WaitUntil.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace nq::te
{
namespace
{
/** Long sources (above the line where clips stream from disk) played and rendered: they must
    sound exactly as the same material decoded whole. The read-ahead thread rests; the tests
    drive its rounds themselves. */
class StreamedClipTest : public test::PlaybackTest
{
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        // With the thread off, chunks beyond the primed start arrive only when a test calls
        // fillNow().
        readAhead().setBackgroundLoading (false);
    }

    void TearDown() override
    {
        PlaybackTest::TearDown();
        // The engine is shared by the tests, so the setting would otherwise carry over into the
        // next one.
        readAhead().setBackgroundLoading (true);
    }

    static ClipReadAhead& readAhead() { return engine->getClipReadAhead(); }
    ClipAudioCache& cache() { return edit->getClipAudioCache(); }
    AudioTrack& track() { return *getAudioTracks (*edit).getFirst(); }

    /** No two neighbouring samples alike and no repeat within the file, per channel. */
    static float signal (int i, int ch)
    {
        // The amplitudes add up to 0.7 at most, so nothing clips. The channel number shifts the
        // first sine and speeds up the second, so swapped channels are noticed.
        return (float)(0.4 * std::sin (0.0123 * i + ch) + 0.3 * std::sin (0.000731 * i * (ch + 1)));
    }

    juce::File longWav (const juce::String& name, double seconds, double fileRate, int channels)
    {
        auto file = folder.getChildFile (name);
        // A file of this name is handed back as it is, whatever length, rate or channel count is
        // asked for. Within one folder a name must therefore stand for one kind of file.
        if (file.existsAsFile())
            return file;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), fileRate, (unsigned)channels, 32, {}, 0));
        auto samples = (int)(seconds * fileRate);
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, signal (i, ch));
        writer->writeFromAudioSampleBuffer (buffer, 0, samples);
        return file;
    }

    /** Makes the cache decode whole (or stream again) what it is asked for next. */
    void decodeWhole (const juce::File& source, bool whole)
    {
        // What the cache already holds has to be forgotten first, since the new limit only decides
        // how the next request is served. The long test files last 31 s or more, just above the 30
        // s limit restored here.
        cache().forget (source);
        cache().setMaxWholeSeconds (whole ? 1.0e9 : 30.0);
    }

    // Compares the bytes of the floats, so even 0.0 and -0.0 count as different. The level check
    // keeps two silent buffers from passing as equal. A failed ASSERT only leaves this helper, and
    // the calling test goes on.
    static void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        ASSERT_GT (a.getNumSamples(), 0);
        EXPECT_GT (a.getRMSLevel (0, 0, a.getNumSamples()), 0.05f) << "the clip is heard";
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
        {
            int firstDifference = -1;
            for (int i = 0; i < a.getNumSamples() && firstDifference < 0; ++i)
                if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                    firstDifference = i;
            EXPECT_EQ (firstDifference, -1) << "channel " << ch;
        }
    }

    // Tests compare this with a count taken at their start, as the folder may hold cache files
    // from elsewhere.
    static juce::Array<juce::File> cacheFiles()
    {
        return engine->getTemporaryFileManager().getTempDirectory().findChildFiles (juce::File::findFiles, false,
                                                                                    "clipcache*");
    }
};

TEST_F (StreamedClipTest, RendersAreBitIdenticalToTheSourceDecodedWhole)
{
    auto mono48 = longWav ("long48.wav", 31.0, 48000.0, 1);
    auto stereo44 = longWav ("long44.wav", 32.0, 44100.0, 2);
    struct Row
    {
        const char* name;
        juce::File file;
        double start, end, offset;
        bool reversed;
        double speed;
        double from, to;
        bool converted;
    };
    // The windows lie far from where each source starts to be read. In the offset row, 17.0 s on
    // the timeline is 9.3 + (17.0 - 1.0) = 25.3 s into the source. At speed 0.8 the 31 s file
    // lasts 31 / 0.8 = 38.75 s, which leaves room for the 38 s clip.
    const Row rows[] = {
        { "plain", mono48, 0.0, 31.0, 0.0, false, 1.0, 20.0, 22.5, false },
        { "offset", mono48, 1.0, 21.0, 9.3, false, 1.0, 17.0, 19.5, false },
        { "reversed", mono48, 0.0, 31.0, 0.0, true, 1.0, 0.0, 2.5, false },
        { "resampled 44.1 to 48 kHz", stereo44, 0.5, 32.5, 0.0, false, 1.0, 25.0, 27.5, true },
        { "resampled and reversed", stereo44, 0.0, 32.0, 0.0, true, 1.0, 29.0, 31.5, true },
        { "speed ratio", mono48, 0.0, 38.0, 0.0, false, 0.8, 30.0, 32.5, true },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The rows share a track, and a clip left from the row before would be mixed in.
        for (auto* c : track().getClips())
            c->removeFromParent();
        auto* clip = addClip (track(), row.file, row.start, row.end, row.offset);
        ASSERT_NE (clip, nullptr);
        clip->setSpeedRatio (row.speed);
        // Set again after the speed ratio, so that the row's range and offset hold whatever the
        // new ratio did to them.
        clip->setPosition ({ { row.start, row.end }, row.offset });
        clip->setIsReversed (row.reversed);

        decodeWhole (row.file, false);
        // Asks with the same rate, speed and direction as the row, to prove that this case really
        // streams. A cache file is expected only where the rate or the speed differs from the
        // source's.
        auto source = cache().getForPlayback (row.file, rate, row.speed, row.reversed);
        ASSERT_NE (source.stream, nullptr) << "a long source streams";
        EXPECT_EQ (source.stream->getCacheFile() != juce::File(), row.converted);
        source = {};
        auto streamed = renderToBuffer (row.from, row.to);

        decodeWhole (row.file, true);
        auto whole = renderToBuffer (row.from, row.to);
        // Without this check both renders might have streamed, and the comparison would prove
        // nothing.
        ASSERT_EQ (cache().getForPlayback (row.file, rate, row.speed, row.reversed).stream, nullptr);
        expectIdentical (streamed, whole);
        decodeWhole (row.file, false);
    }
}

TEST_F (StreamedClipTest, ConvertingInPiecesGivesTheWholeFileConversion)
{
    // Three full chunks and a short rest, so the conversion crosses chunk borders and ends on an
    // incomplete piece.
    const int length = 3 * StreamedClipSource::chunkFrames + 1234;
    juce::MemoryBlock wavData;
    {
        // The scope ends the writer before the data is read, because the WAV header is completed
        // when the writer goes.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (wavData, false), 44100.0, 2, 32, {}, 0));
        juce::AudioBuffer<float> b (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                b.setSample (ch, i, signal (i, ch));
        writer->writeFromAudioSampleBuffer (b, 0, length);
    }
    // The ratio is output frames per source frame: about 1.088 from 44.1 to 48 kHz, 1.25 for a
    // speed of 0.8, then half the length, and last a plain copy.
    for (auto ratio : { 48000.0 / 44100.0, 1.0 / 0.8, 0.5, 1.0 })
    {
        SCOPED_TRACE (ratio);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (wavData, false), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> raw (2, length);
        reader->read (&raw, 0, length, 0, true, true);
        auto expected = ratio == 1.0 ? raw : resampleBuffer (raw, ratio);

        auto file = folder.getChildFile ("converted.f32");
        // The name is the same for each ratio. The file for 0.5 follows the longer one for 1.25,
        // so the size check below also shows that nothing of the old content stays behind.
        auto frames = writeConvertedCacheFile (*reader, ratio, file);
        ASSERT_EQ (frames, expected.getNumSamples());
        juce::MemoryBlock written;
        ASSERT_TRUE (file.loadFileAsData (written));
        // The cache file is bare interleaved floats without a header: channel `ch` of frame `i` is
        // at i * 2 + ch.
        ASSERT_EQ (written.getSize(), (size_t)frames * 2 * sizeof (float));
        auto* samples = static_cast<const float*> (written.getData());
        juce::AudioBuffer<float> got (2, (int)frames);
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < 2; ++ch)
                got.setSample (ch, i, samples[i * 2 + ch]);
        expectIdentical (got, expected);
    }
}

TEST_F (StreamedClipTest, LoopWrapAcrossAChunkBorderAndASeekPlayAsDecodedWhole)
{
    auto file = longWav ("long48.wav", 31.0, 48000.0, 1);
    addClip (track(), file, 0.0, 31.0);
    auto playSession = [&]
    {
        EditPlaybackContext context (*edit, rate, blockSize);
        // the loop's start lies chunks before its end, out of reach of what is kept behind the play head
        context.setLoopRange (2.0, 8.0);
        context.setLooping (true);
        context.setPosition (2.5);
        context.play();
        juce::AudioBuffer<float> out (2, 0);
        auto playBlocks = [&] (int blocks)
        {
            auto at = out.getNumSamples();
            out.setSize (2, at + blocks * blockSize, true);
            juce::AudioBuffer<float> block (2, blockSize);
            for (int b = 0; b < blocks; ++b)
            {
                // Stands in for the resting read-ahead thread. The round at b == 0 matters most
                // after the seek, as it loads the chunks around the new position before the first
                // block there is played.
                if (b % 16 == 0)
                    readAhead().fillNow();
                context.process (block, 0, blockSize);
                for (int ch = 0; ch < 2; ++ch)
                    out.copyFrom (ch, at + b * blockSize, block, ch, 0, blockSize);
            }
        };
        playBlocks (2300); // a little over two wraps
        // From 2.5 s the loop end at 8.0 s is reached after 5.5 s, and again one loop length of 6
        // s later.
        EXPECT_GE (context.getNumLoopWraps(), 2u);
        context.setLooping (false);
        context.setPosition (20.3); // into the middle of a chunk far from anything loaded
        playBlocks (400);
        return out;
    };

    // The count runs on across tests, so only its growth during the streamed session means
    // anything.
    auto missedBefore = readAhead().getNumMissedChunks();
    auto streamed = playSession();
    EXPECT_EQ (readAhead().getNumMissedChunks(), missedBefore) << "every chunk was there in time";
    decodeWhole (file, true);
    auto whole = playSession();
    expectIdentical (streamed, whole);
}

TEST_F (StreamedClipTest, MemoryStaysBoundedAPlayHeadAheadOfTheDiskHearsSilenceAndNothingAllocates)
{
    auto file = longWav ("long48.wav", 31.0, 48000.0, 1);
    addClip (track(), file, 0.0, 31.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    context.setPosition (0.0);
    context.play();
    juce::AudioBuffer<float> block (2, blockSize);
    // Gathered around process() alone, because the read-ahead rounds in between may allocate.
    std::size_t allocations = 0;
    int mostResident = 0;
    auto blocks = (int)(29.0 * rate) / blockSize;
    for (int b = 0; b < blocks; ++b)
    {
        if (b % 32 == 0)
        {
            readAhead().fillNow();
            // Measured straight after a round, when the most chunks are loaded.
            mostResident = juce::jmax (mostResident, readAhead().getNumResidentChunks());
        }
        nq::test::AllocationCounter counter;
        context.process (block, 0, blockSize);
        allocations += counter.count();
    }
    auto fileChunks = (int)(31.0 * rate) / StreamedClipSource::chunkFrames + 1;
    // The number of chunks that the kept time span fills, rounded up. A span that starts inside a
    // chunk touches one more than its length suggests, and the limit below leaves room for that.
    auto window = (int)std::ceil ((ClipReadAhead::secondsBehind + ClipReadAhead::secondsAhead) * rate /
                                  StreamedClipSource::chunkFrames);
    EXPECT_GT (mostResident, 0);
    EXPECT_LE (mostResident, window + 3) << "of " << fileChunks << " chunks";
    EXPECT_EQ (allocations, 0u);

    // with no read-ahead round after placing the play head, only the primed start is there:
    // past it the clip falls silent and each block counts what it missed
    context.setPosition (10.0);
    auto missedBefore = readAhead().getNumMissedChunks();
    auto heard = run (context, (int)(2.0 * rate));
    // Frames from the play head to the end of the chunk it stands in. If a chunk held 65536
    // frames, 480000 / 65536 would give chunk 7, which ends at 8 * 65536 = 524288, so 44288 frames
    // would be heard before the silence.
    auto primedEnd =
        (int)((juce::int64) (10.0 * rate) / StreamedClipSource::chunkFrames + 1) * StreamedClipSource::chunkFrames -
        (int)(10.0 * rate);
    EXPECT_GT (heard.getRMSLevel (0, 0, primedEnd), 0.05f);
    EXPECT_EQ (heard.getMagnitude (0, primedEnd, heard.getNumSamples() - primedEnd), 0.0f);
    EXPECT_GT (readAhead().getNumMissedChunks(), missedBefore);
}

TEST_F (StreamedClipTest, ACacheFileGoesWhenNoPlanUsesItAndNoneIsLeftWithTheEdit)
{
    auto before = cacheFiles().size();
    auto file = longWav ("long48.wav", 31.0, 48000.0, 1);
    auto* clip = addClip (track(), file, 0.0, 38.0);
    clip->setSpeedRatio (0.8);
    {
        EditPlaybackContext context (*edit, rate, blockSize);
        ASSERT_TRUE (context.waitForStretchedClips (60000)); // the cache file is written in the background
        run (context, blockSize); // the audio thread takes the plan
        EXPECT_EQ (cacheFiles().size(), before + 1);
        clip->removeFromParent();
        // The file can only go after all of these steps: a new plan without the clip, a block in
        // which the audio thread swaps plans, and the release of the retired one.
        context.rebuildNow();
        run (context, blockSize); // the audio thread gives the old plan back
        context.releaseRetiredPlans();
        EXPECT_EQ (cacheFiles().size(), before);

        auto* again = addClip (track(), file, 0.0, 38.0);
        again->setSpeedRatio (0.8);
        context.rebuildNow();
        ASSERT_TRUE (context.waitForStretchedClips (60000));
        EXPECT_EQ (cacheFiles().size(), before + 1);
    }
    // The context has to be gone by now, as it works on the edit. The second cache file was not
    // released by any step above, so deleting it falls to the edit's end.
    edit.reset();
    EXPECT_EQ (cacheFiles().size(), before);
}

TEST_F (StreamedClipTest, ASourceCutShortWhilePlayingFallsSilentWithoutHarm)
{
    // This file gets a name of its own because the test cuts it short.
    auto file = longWav ("cut.wav", 31.0, 48000.0, 1);
    addClip (track(), file, 0.0, 31.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    {
        // only the first second is left of the file the source already opened
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // One second of mono 32-bit samples is 48000 * 4 = 192000 bytes, after 44 bytes for the
        // header. An output stream on an existing file starts at its end, so the position must be
        // moved before truncating there.
        out.setPosition (48000 * 4 + 44);
        out.truncate();
    }
    context.setPosition (20.0);
    context.play();
    readAhead().fillNow();
    auto heard = run (context, (int)rate);
    EXPECT_EQ (heard.getMagnitude (0, heard.getNumSamples()), 0.0f);
}

TEST_F (StreamedClipTest, AHeaderClaimingFarMoreThanTheFileHoldsPlaysWhatIsThere)
{
    // one second at 44.1 kHz whose header claims hours: the reader holds it to the second the file
    // holds, so it is decoded whole like any short file and no copy of the claimed hours is written
    auto file = longWav ("claims.wav", 1.0, 44100.0, 1);
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        auto* bytes = static_cast<char*> (data.getData());
        auto found = false;
        // The search starts behind the 12 bytes of the RIFF header. The bound keeps both the
        // four-letter tag and the four size bytes after it inside the block.
        for (size_t i = 12; i + 8 <= data.getSize() && !found; ++i)
            if (std::memcmp (bytes + i, "data", 4) == 0)
            {
                // In bytes. At 4 bytes a frame and 44100 frames a second this claims about 12174
                // s, well over three hours.
                auto claimed = (juce::uint32)0x7ffffff0;
                std::memcpy (bytes + i + 4, &claimed, 4);
                found = true;
            }
        ASSERT_TRUE (found);
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    }
    auto before = cacheFiles().size();
    addClip (track(), file, 0.0, 60.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    EXPECT_EQ (cacheFiles().size(), before);
    context.setPosition (0.0);
    context.play();
    readAhead().fillNow();
    auto heard = run (context, (int)(1.5 * rate));
    // Both windows keep 0.1 s away from the end of the material at 1.0 s.
    EXPECT_GT (heard.getRMSLevel (0, 0, (int)(0.9 * rate)), 0.05f) << "the second it holds plays";
    EXPECT_EQ (heard.getMagnitude (0, (int)(1.1 * rate), (int)(0.4 * rate)), 0.0f);
}
TEST_F (StreamedClipTest, TheReadAheadThreadFillsAheadOfAPlayingContextByItself)
{
    auto file = longWav ("long48.wav", 31.0, 48000.0, 1);
    addClip (track(), file, 0.0, 31.0);
    readAhead().setBackgroundLoading (true);
    EditPlaybackContext context (*edit, rate, blockSize);
    context.setPosition (10.0);
    context.play();
    auto chunkAt = [] (double seconds)
    { return (int)((juce::int64) (seconds * rate) / StreamedClipSource::chunkFrames); };
    // Asks the cache for the stream with the context's own settings, to watch its chunks being
    // loaded.
    auto source = cache().getForPlayback (file, rate, 1.0, false).stream;
    ASSERT_NE (source, nullptr);
    // the chunks of the next few seconds, which priming alone does not load
    EXPECT_TRUE (nq::test::waitUntil (
        [&]
        {
            for (auto i = chunkAt (10.0); i <= chunkAt (10.0 + ClipReadAhead::secondsAhead); ++i)
                if (!source->isLoaded (i))
                    return false;
            return true;
        }));
    source = nullptr;
    // Taken once the chunks are there, so that misses while the thread was still loading do not
    // count.
    auto missedBefore = readAhead().getNumMissedChunks();
    auto heard = run (context, (int)(3.0 * rate));
    EXPECT_EQ (readAhead().getNumMissedChunks(), missedBefore);
    EXPECT_GT (heard.getRMSLevel (0, 0, heard.getNumSamples()), 0.05f);
}
} // namespace
} // namespace nq::te

namespace nq::te
{
namespace
{
/** A beat counted on the message thread by a timer; the conversion step waits for a new beat
    before each chunk, so the conversion only goes on while the message thread keeps running. */
struct Heartbeat : private juce::Timer
{
    std::mutex lock;
    std::condition_variable beat;
    int beats = 0, chunks = 0;
    int holdAfter = -1; // when set, the conversion waits for release() after this many chunks
    bool stepOnMessageThread = false, released = false;

    Heartbeat() { startTimer (1); }

    int chunksSoFar()
    {
        std::lock_guard guard (lock);
        return chunks;
    }
    ~Heartbeat() override { stopTimer(); }

    void timerCallback() override
    {
        {
            // The lock is let go before the notify, so the woken thread does not run straight into
            // it.
            std::lock_guard guard (lock);
            ++beats;
        }
        beat.notify_all();
    }

    /** The conversion step: on the message thread it cannot wait for a beat, and says so. */
    bool step()
    {
        std::unique_lock guard (lock);
        ++chunks;
        // Waiting here would block for good, since the beats come from this very thread.
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            stepOnMessageThread = true;
            return true;
        }
        // Read under the lock, so the wait ends only with a beat that came after this chunk began.
        // Unless released early, there are then at least as many beats as finished steps.
        const int seen = beats;
        beat.wait (guard, [&] { return beats > seen || released; });
        // With holdAfter at 3, chunks 1 to 3 go through and the fourth is counted and then held.
        if (holdAfter >= 0 && chunks > holdAfter)
            beat.wait (guard, [&] { return released; });
        return true;
    }

    void release()
    {
        {
            std::lock_guard guard (lock);
            released = true;
        }
        beat.notify_all();
    }
};

/** Steps the conversion with a heartbeat, released and detached when the test ends however it ends. */
class ConversionInStep
{
public:
    explicit ConversionInStep (ClipAudioCache& c, int holdAfter = -1) : cache (c)
    {
        heart->holdAfter = holdAfter;
        // The step keeps its own share of the heartbeat, so a conversion still inside step() does
        // not lose it when this object goes.
        cache.setConversionStep ([heart = heart] (double) { return heart->step(); });
    }
    ~ConversionInStep()
    {
        // Released first: a conversion may be waiting for a beat, and none comes while the message
        // thread is busy here.
        heart->release();
        cache.setConversionStep ({});
    }
    Heartbeat& operator*() { return *heart; }
    Heartbeat* operator->() { return heart.get(); }

private:
    ClipAudioCache& cache;
    std::shared_ptr<Heartbeat> heart = std::make_shared<Heartbeat>();
};
} // namespace

TEST_F (StreamedClipTest, ALongConversionLeavesTheMessageThreadRunningAndTheClipPlaysOnceItsCacheIsWritten)
{
    // Set up before the clip and the context, so that the conversion they start is stepped from
    // its first chunk.
    ConversionInStep heart (cache());
    auto file = longWav ("long44.wav", 31.0, 44100.0, 1); // another rate: converted chunk by chunk
    addClip (track(), file, 0.0, 31.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    context.setPosition (1.0);
    context.play();
    readAhead().fillNow();

    // The plan is built and the audio thread runs while the cache file is still being written.
    EXPECT_EQ (cache().getConversionProgress().jobs, 1);
    EXPECT_EQ (cache().getConversionProgress().fileName, "long44.wav");
    EXPECT_EQ (run (context, blockSize * 8).getMagnitude (0, 0, blockSize * 8), 0.0f) << "silent until written";

    // The message loop alone brings the written cache to the next plan.
    const auto heardAt = [&] (double seconds, int samples)
    {
        // Goes back to the same place for each attempt, as the run below moves the play head on.
        context.setPosition (seconds);
        readAhead().fillNow();
        return run (context, samples).getRMSLevel (0, 0, samples);
    };
    ASSERT_TRUE (nq::test::waitUntil ([&] { return heardAt (1.0, blockSize) > 0.0f; }));
    EXPECT_EQ (cache().getConversionProgress().jobs, 0);
    EXPECT_FALSE (heart->stepOnMessageThread);
    // a beat of the message thread came between every two chunks converted
    EXPECT_GE (heart->beats, heart->chunks);
    // 31 s at 44100 Hz are 1367100 frames, so 20 steps or more mean about 68000 source frames or
    // fewer between two steps.
    EXPECT_GE (heart->chunks, 20);
    EXPECT_GT (heardAt (1.0, (int)rate), 0.05f) << "the clip plays";
}

TEST_F (StreamedClipTest, ACacheWrittenInTheBackgroundOutlastsAPurgeBeforeAPlanTakesIt)
{
    auto file = longWav ("long44.wav", 31.0, 44100.0, 1);
    // The last argument asks for conversion in the background, so this first request starts the
    // job and returns an empty source.
    EXPECT_FALSE (cache().getForPlayback (file, rate, 1.0, false, true)) << "silent until written";
    ASSERT_TRUE (cache().waitForStretching (60000));
    cache().deliverFinishedStretches();
    cache().purgeUnused(); // plans retired between the delivery and the rebuild it asks for
    const auto source = cache().getForPlayback (file, rate, 1.0, false, true);
    ASSERT_NE (source.stream, nullptr);
    // The 1367100 source frames stand for the same 31 s at the playback rate, so the length has to
    // follow the converted file and not the source.
    EXPECT_EQ (source.getLength(), ClipAudioCache::decodedLength (31 * 44100, 44100.0, rate, 1.0));
    EXPECT_EQ (cache().getConversionProgress().jobs, 0) << "converted once";
}

TEST_F (StreamedClipTest, ACancelledConversionLeavesItsClipSilentAndNoCacheFile)
{
    // Holding the fourth chunk makes sure that the cancel meets an unfinished conversion.
    ConversionInStep heart (cache(), 3);
    const auto before = cacheFiles().size();
    auto file = longWav ("long44.wav", 31.0, 44100.0, 1);
    addClip (track(), file, 0.0, 31.0);
    EditPlaybackContext context (*edit, rate, blockSize);
    ASSERT_EQ (cache().getConversionProgress().jobs, 1);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return heart->chunksSoFar() > 3; }));
    EXPECT_GT (cache().getConversionProgress().done, 0.0);

    // Cancelled while the conversion is still held. If it were released first, it might finish and
    // leave a cache file.
    cache().cancelConversions();
    heart->release();
    ASSERT_TRUE (context.waitForStretchedClips (60000));
    // The clip is still on the track, so this new plan asks for its source again and must not
    // bring the job back.
    context.rebuildNow();
    EXPECT_EQ (cache().getConversionProgress().jobs, 0) << "a cancelled conversion does not start again";
    EXPECT_EQ (cacheFiles().size(), before);
    context.setPosition (1.0);
    context.play();
    readAhead().fillNow();
    EXPECT_EQ (run (context, (int)rate).getMagnitude (0, 0, (int)rate), 0.0f);
}
} // namespace nq::te
