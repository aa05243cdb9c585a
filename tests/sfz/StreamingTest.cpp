/*
 * Checks that long samples play back exactly as their files hold them. A load reads the first part
 * of a sample, its head; a note takes its first frames from there while worker threads fill a ring
 * with the rest, and rendering joins the two. One group of tests plays noise through the player
 * and compares it frame by frame; the other calls the loader, the run finder and the stream pool
 * directly. Freewheeling lets a render wait for the workers, which exact comparison needs.
 * Statistics and trace are shared by the whole process, so tests compare differences or clear them
 * first.
 */
#include "SfzTestSupport.h"

#include "nq/sfz/GatherRuns.h"
#include "nq/sfz/HeadLoader.h"
#include "nq/sfz/PcmWav.h"
#include "nq/sfz/SampleData.h"
#include "nq/sfz/StreamPool.h"
#include "nq/sfz/StreamTrace.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <fstream>
#include "nq/dsp/generators/Lcg32.h"

namespace nq::sfz::test
{
namespace
{
constexpr int longFrames = 10 * static_cast<int> (headFrames);

// The top 24 bits of each state become a value from -0.5 up to just under 0.5, exact in a float.
// Neighbouring frames differ, unlike in a constant, so a shift by a single frame fails the
// comparison, and fixed seeds repeat the same noise in each run.
std::vector<float> noise (int frames, std::uint32_t seed)
{
    std::vector<float> v (static_cast<std::size_t> (frames));
    for (auto& x : v)
        x = static_cast<float> ((seed = nq::dsp::generators::Lcg32::advance (seed)) >> 8) / 16777216.0f - 0.5f;
    return v;
}

/** Read system calls made by the calling thread so far. */
long long readCallsOfThisThread()
{
    // The file lists names and values in turn. Reading it costs read calls that are counted too,
    // so callers have to subtract the cost of a call. Where the file cannot be opened the result
    // is -1.
    std::ifstream io ("/proc/thread-self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "syscr:")
            return value;
    return -1;
}

class Streaming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Different seeds per channel make swapped or doubled channels visible.
        left = noise (longFrames, 1);
        right = noise (longFrames, 2);
        writeAudio (folder / "long.wav", { left, right });
    }

    bool load (const std::string& sfz) { return player.loadSfzString ((folder / "test.sfz").string(), sfz); }

    const nq::test::ScratchFolder scratch;

    const std::filesystem::path folder = scratch.path();
    Sfizz player;
    std::vector<float> left, right;
};
} // namespace

TEST_F (Streaming, FreewheelingPlaysLongSamplesExactlyAcrossSeamsAndLoopWraps)
{
    struct Case
    {
        std::string opcodes;
        long long loopStart, loopEnd; // -1: no loop
    };
    const Case cases[] = {
        { "", -1, -1 },
        { "loop_mode=loop_continuous loop_start=1000 loop_end=30000", 1000, 30000 },
        { "loop_mode=loop_continuous loop_start=100 loop_end=3000", 100, 3000 },
        { "offset=5000 loop_mode=loop_continuous loop_start=20000 loop_end=40000", 20000, 40000 },
    };
    // An offline render may wait for the workers. Without that, a late read would put a held value
    // or silence into the output and the comparison would depend on timing.
    player.setFreewheeling (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opcodes);
        ASSERT_TRUE (load ("<region> sample=long.wav amp_veltrack=0 " + c.opcodes));
        player.noteOn (0, 60, 127);
        const long long offset = c.opcodes.find ("offset=5000") != std::string::npos ? 5000 : 0;
        long long frame = offset;
        const int total = 3 * longFrames;
        for (int done = 0; done < total; done += 1000)
        {
            const auto out = render (player, 1000);
            for (int i = 0; i < 1000; ++i, ++frame)
            {
                // This repeats the player's stepping on the test's side. loopEnd is inclusive, so
                // after frame 30000 comes 1000; frame carries over from block to block.
                if (c.loopStart >= 0 && frame > c.loopEnd)
                    frame = c.loopStart;
                const bool playing = frame < longFrames;
                ASSERT_EQ (out[0][static_cast<std::size_t> (i)],
                           playing ? left[static_cast<std::size_t> (frame)] : 0.0f)
                    << "frame " << done + i;
                ASSERT_EQ (out[1][static_cast<std::size_t> (i)],
                           playing ? right[static_cast<std::size_t> (frame)] : 0.0f)
                    << "frame " << done + i;
            }
        }
        EXPECT_EQ (player.getNumUnderruns(), 0);
    }
}

TEST_F (Streaming, ANewStreamBeginsWithAShortReadAndPlaysOnExactly)
{
    // Plain PCM and a format JUCE decodes take the same first read.
    writeAudio (folder / "long.flac", { left, right });
    for (const std::string file : { "long.wav", "long.flac" })
    {
        SCOPED_TRACE (file);
        ASSERT_TRUE (load ("<region> sample=" + file + " amp_veltrack=0"));
        player.setFreewheeling (true);
        // The trace is emptied before it is switched on and switched off before it is read, so it
        // holds the reads of this one note.
        StreamTrace::clear();
        StreamTrace::enabled = true;
        player.noteOn (0, 60, 127);
        const int frames = static_cast<int> (headFrames + 4 * StreamPool::chunkFrames);
        const auto out = render (player, frames);
        StreamTrace::enabled = false;
        player.allSoundOff();
        render (player, 64);
        // 1/4194304 is 2^-22, two steps of a 24-bit sample; the 32-bit float WAV has to match
        // exactly.
        const float tolerance = file == "long.wav" ? 0.0f : 1.0f / 4194304.0f; // FLAC holds 24 bits
        for (int i = 0; i < frames; ++i)
            ASSERT_NEAR (out[0][static_cast<std::size_t> (i)], left[static_cast<std::size_t> (i)], tolerance)
                << "frame " << i;
        // The stream's reads in turn: a short one, then full ones.
        ASSERT_EQ (StreamTrace::count.load(), static_cast<std::size_t> (StreamTrace::readsPerStream));
        for (int i = 0; i < StreamTrace::readsPerStream; ++i)
        {
            EXPECT_EQ (StreamTrace::records[static_cast<std::size_t> (i)].index, i);
            EXPECT_EQ (StreamTrace::records[static_cast<std::size_t> (i)].frames,
                       i == 0 ? StreamPool::firstReadFrames : StreamPool::chunkFrames);
        }
        EXPECT_EQ (player.getNumUnderruns(), 0);
    }
}

TEST_F (Streaming, LoadsAskForTheBytesAfterEachHeadOfPlainPcmFiles)
{
    writeAudio (folder / "pcm24.wav", { left, right }, 48000.0, {}, 24);
    writeAudio (folder / "short.wav", { constant (2 * static_cast<int> (headFrames), 0.5f) }, 48000.0, {}, 16);
    const auto layout = findPcmLayout (folder / "pcm24.wav");
    ASSERT_TRUE (layout.has_value());
    // 24 bits in two channels are 6 bytes a frame. From offset 5000 the head ends at frame 5000 +
    // headFrames, and the range asked for starts at that frame's byte, counted from where the
    // sample data begins.
    const auto at = [&] (std::int64_t frame) { return layout->dataOffset + frame * 6; };
    struct Case
    {
        std::string file;
        std::int64_t offset, expectedOffset, expectedLength; // length 0: nothing asked for
    };
    const Case cases[] = {
        { "pcm24.wav", 0, at (headFrames), SampleData::prefetchFrames * 6 },
        { "pcm24.wav", 5000, at (5000 + headFrames), SampleData::prefetchFrames * 6 },
        { "pcm24.wav", longFrames - 5000, at (longFrames - 5000 + headFrames),
          (5000 - headFrames) * 6 }, // up to the file's end
        { "pcm24.wav", longFrames - 100, 0, 0 }, // the head reaches the end
        { "long.wav", 0, 0, 0 }, // float samples: JUCE reads them
        { "short.wav", 0, 0, 0 }, // held whole
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file + " from " + std::to_string (c.offset));
        std::string error;
        const auto data = SampleData::load (folder / c.file, c.offset, error);
        ASSERT_NE (data, nullptr) << error;
        const auto range = data->bytesAfterHead();
        EXPECT_EQ (range.length, c.expectedLength);
        if (c.expectedLength > 0)
        {
            EXPECT_EQ (range.offset, c.expectedOffset);
        }
    }
}

TEST_F (Streaming, PlainPcmFilesStreamExactlyAsJuceReadsThem)
{
    struct Format
    {
        int bits, channels;
    };
    // Odd loop points and blocks of 997 frames make reads, wraps and block ends fall at varying
    // places, including odd byte positions of 3-byte samples.
    const std::string loops[] = { "", "loop_mode=loop_continuous loop_start=1001 loop_end=30001",
                                  "offset=4097 loop_mode=loop_continuous loop_start=7 loop_end=35000" };
    player.setFreewheeling (true);
    for (const auto format : { Format { 24, 2 }, Format { 16, 1 }, Format { 16, 2 }, Format { 24, 1 } })
    {
        const auto name = "pcm" + std::to_string (format.bits) + "_" + std::to_string (format.channels) + ".wav";
        Channels written { left };
        if (format.channels == 2)
            written.push_back (right);
        writeAudio (folder / name, written, 48000.0, {}, format.bits);
        Channels file (2, std::vector<float> (static_cast<std::size_t> (longFrames)));
        {
            // The reference is what JUCE reads back, not the noise written, because 16 and 24 bits
            // cannot hold the noise exactly. A mono file is copied to the second channel, as the
            // player sends it to both sides.
            std::string error;
            auto reader = openAudioFile (folder / name, error);
            ASSERT_NE (reader, nullptr) << error;
            float* to[] = { file[0].data(), file[1].data() };
            ASSERT_TRUE (reader->read (to, format.channels, 0, longFrames));
            if (format.channels == 1)
                file[1] = file[0];
        }
        for (const auto& opcodes : loops)
        {
            SCOPED_TRACE (name + " " + opcodes);
            ASSERT_TRUE (load ("<region> sample=" + name + " amp_veltrack=0 " + opcodes));
            // 11 is the length of the opcode name with its equals sign, and stoll stops at the
            // first character that is no digit. Without opcodes the result is -1, which turns the
            // wrap below off.
            const auto loopStart =
                opcodes.empty() ? -1 : std::stoll (opcodes.substr (opcodes.find ("loop_start=") + 11));
            const auto loopEnd = opcodes.empty() ? -1 : std::stoll (opcodes.substr (opcodes.find ("loop_end=") + 9));
            long long frame = opcodes.rfind ("offset=", 0) == 0 ? 4097 : 0;
            player.noteOn (0, 60, 127);
            for (int done = 0; done < 3 * longFrames; done += 997)
            {
                const auto out = render (player, 997);
                for (int i = 0; i < 997; ++i, ++frame)
                {
                    if (loopStart >= 0 && frame > loopEnd)
                        frame = loopStart;
                    const bool playing = frame < longFrames;
                    for (std::size_t c = 0; c < 2; ++c)
                        ASSERT_EQ (out[c][static_cast<std::size_t> (i)],
                                   playing ? file[c][static_cast<std::size_t> (frame)] : 0.0f)
                            << "channel " << c << ", frame " << done + i;
                }
            }
            EXPECT_EQ (player.getNumUnderruns(), 0);
        }
    }
}

TEST_F (Streaming, LoadsReadOnlyHeadsAndUnloadsFreeAllSampleMemory)
{
    const auto memoryBefore = SampleStatistics::headBytes.load();
    const auto readBefore = SampleStatistics::bytesReadByLoads.load();
    writeAudio (folder / "short.wav", { noise (100, 3) });
    // Keys 60 and 61 use the same file and offset and share a head; key 62 starts at 9000 and
    // needs a second one. Two heads of two channels plus 100 mono frames, at 4 bytes each, are the
    // bytes expected.
    ASSERT_TRUE (load (
        "<region> sample=long.wav key=60 <region> sample=long.wav key=61 <region> sample=long.wav key=62 offset=9000"
        " <region> sample=short.wav key=70"));
    // Two distinct (file, offset) heads of two channels and the short file whole, 32-bit samples.
    EXPECT_EQ (SampleStatistics::bytesReadByLoads.load() - readBefore, (2 * 2 * headFrames + 100) * 4);
    EXPECT_GE (SampleStatistics::headBytes.load() - memoryBefore, (2 * 2 * headFrames + 100) * 4);

    // Loading empty text unloads everything: the byte count has to come back to its exact start,
    // so a single head left behind fails.
    player.loadSfzString ("", "");
    EXPECT_EQ (SampleStatistics::headBytes.load(), memoryBefore);
    EXPECT_EQ (player.getNumRegions(), 0);
}

TEST_F (Streaming, RegionsAtManyOffsetsShareHeadsAndPlayFromTheirOwn)
{
    struct Case
    {
        std::string name;
        std::int64_t first, step; // of the offsets, one region each
        bool reversed;
    };
    // Separate heads for 3000 offsets would take 3000 heads of memory where the file is ten long,
    // so overlapping ranges have to share storage. At a step of 13 the offsets run from 3 to 3 +
    // 2999 * 13 = 38990.
    const Case cases[] = {
        { "offsets a frame apart", 0, 1, false },
        { "offsets a frame apart, asked for from the last", 0, 1, true },
        { "offsets spread over the file", 3, 13, false },
        { "offsets past the file's end", 1'000'000'000, 1, false },
    };
    // Regions on keys 60 and up start at these frames; the others sit on keys below.
    const std::int64_t probes[] = { 0, 1, 2000, headFrames - 1, headFrames, 20011 };
    const int regions = 3000;
    const int frames = static_cast<int> (headFrames + 3 * StreamPool::chunkFrames);
    const auto fileBytes = static_cast<std::int64_t> (longFrames) * 2 * static_cast<std::int64_t> (sizeof (float));
    player.setFreewheeling (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::string sfz = "<global> amp_veltrack=0\n";
        for (int i = 0; i < regions; ++i)
        {
            // n % 60 spreads the crowd over keys 0 to 59, 50 regions to a key. The probes sit
            // alone on keys 60 to 65, so a probe's note starts one voice and its output can be
            // compared directly.
            const auto n = c.reversed ? regions - 1 - i : i;
            sfz += "<region> sample=long.wav key=" + std::to_string (n % 60) +
                   " offset=" + std::to_string (c.first + n * c.step) + "\n";
        }
        // The probes include the last frame of a head that starts at 0 and the frame after it,
        // where an error of one in the shared storage would show.
        for (std::size_t p = 0; p < std::size (probes); ++p)
            sfz += "<region> sample=long.wav key=" + std::to_string (60 + p) + " offset=" + std::to_string (probes[p]) +
                   "\n";

        const auto memoryBefore = SampleStatistics::headBytes.load();
        const auto readBefore = SampleStatistics::bytesReadByLoads.load();
        ASSERT_TRUE (load (sfz));
        EXPECT_EQ (player.getNumRegions(), regions + static_cast<int> (std::size (probes)));
        // Heads never hold more of a file than the file itself.
        EXPECT_LE (SampleStatistics::headBytes.load() - memoryBefore, fileBytes);
        EXPECT_LE (SampleStatistics::bytesReadByLoads.load() - readBefore, fileBytes);

        for (std::size_t p = 0; p < std::size (probes); ++p)
        {
            SCOPED_TRACE (probes[p]);
            player.noteOn (0, 60 + static_cast<int> (p), 127);
            const auto out = render (player, frames);
            player.allSoundOff();
            render (player, 64);
            for (int i = 0; i < frames; ++i)
            {
                const auto frame = static_cast<std::size_t> (probes[p] + i);
                ASSERT_EQ (out[0][static_cast<std::size_t> (i)], frame < left.size() ? left[frame] : 0.0f)
                    << "frame " << i;
                ASSERT_EQ (out[1][static_cast<std::size_t> (i)], frame < right.size() ? right[frame] : 0.0f)
                    << "frame " << i;
            }
        }
        EXPECT_EQ (player.getNumUnderruns(), 0);
    }
}

TEST (HeadLoader, TheHeadsOfOneLoadStayWithinItsMemoryBound)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    const int files = 8;
    for (int f = 0; f < files; ++f)
        writeAudio (folder / ("s" + std::to_string (f) + ".wav"), { ramp (20000), ramp (20000) });
    const auto headBytes = [] (const std::vector<std::unique_ptr<SampleData>>& samples)
    {
        std::int64_t bytes = 0;
        for (const auto& s : samples)
            bytes += static_cast<std::int64_t> ((s->head[0].size() + s->head[1].size()) * sizeof (float));
        return bytes;
    };
    // The shifts turn KiB into bytes: 100 KiB is 102,400. One whole file, 20000 stereo frames of
    // 4-byte floats, is 160,000 bytes. The bounds thus run from room for nothing to room for the
    // heads of all eight files.
    for (const std::int64_t bound :
         { std::int64_t (0), std::int64_t (100) << 10, std::int64_t (300) << 10, HeadLoader::defaultMaxBytes })
    {
        SCOPED_TRACE (bound);
        HeadLoader loader (bound);
        std::vector<std::size_t> tickets;
        for (int f = 0; f < files; ++f)
            for (std::int64_t offset : { 0, 100, 9000 })
                tickets.push_back (loader.request (folder / ("s" + std::to_string (f) + ".wav"), offset));
        loader.loadAll();
        // Files are refused from the first that does not fit on, each with one reason.
        int loaded = 0;
        bool refused = false;
        for (std::size_t t = 0; t < tickets.size(); ++t)
        {
            const auto result = loader.take (tickets[t]);
            if (result.data != nullptr)
            {
                // Once one ticket comes back without data, a later one with data is an error:
                // loading must not resume behind a refused file.
                EXPECT_FALSE (refused) << "ticket " << t;
                ++loaded;
            }
            else
            {
                refused = true;
                // The reason may be missing: a refused file reports once and not for each of its
                // three tickets.
                if (result.error != nullptr)
                {
                    EXPECT_NE (result.error->find ("MiB"), std::string::npos) << *result.error;
                }
            }
        }
        std::vector<std::unique_ptr<SampleData>> held;
        loader.keepUsed (held);
        EXPECT_LE (headBytes (held), bound);
        if (bound == HeadLoader::defaultMaxBytes)
        {
            EXPECT_EQ (loaded, static_cast<int> (tickets.size()));
        }
        if (bound == 0)
        {
            EXPECT_EQ (loaded, 0);
        }
    }
}

TEST_F (Streaming, RepeatedLoadsWithRunningStreamsStayConsistent)
{
    const std::string sfz =
        "<region> sample=long.wav lokey=0 hikey=127 loop_mode=loop_continuous loop_start=100 loop_end=39000";
    // Each cycle unloads while up to eight streams are still running, so workers may be reading
    // for a slot at that moment. The sound is not compared, because without freewheeling it
    // depends on timing; what has to hold is that voices exist before the unload and none after.
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        ASSERT_TRUE (load (sfz));
        for (int note = 0; note < 8; ++note)
            player.noteOn (note, 40 + note * 3 + cycle % 5, 100);
        for (int block = 0; block < 4; ++block)
            render (player, 512);
        EXPECT_GT (player.getNumActiveVoices(), 0);
        player.loadSfzString ("", "");
        EXPECT_EQ (player.getNumActiveVoices(), 0);
    }
}

TEST_F (Streaming, TheRenderThreadNeitherAllocatesNorReadsFiles)
{
    ASSERT_TRUE (
        load ("<region> sample=long.wav lokey=0 hikey=127 loop_mode=loop_continuous loop_start=100 loop_end=39000"
              " <region> sample=long.wav trigger=release key=60 <region> sample=long.wav on_locc64=64 on_hicc64=127"));
    render (player, 64); // first use of every lazily set up piece
    const auto readsBefore = readCallsOfThisThread();
    // Two readings in a row give the cost of a reading itself. The check at the end expects
    // precisely that cost, so one read by the render thread would make the difference larger.
    const auto readsOfAProbe = readCallsOfThisThread() - readsBefore;
    const auto readsBeforeRender = readCallsOfThisThread();
    std::size_t allocations = 0;
    {
        // The counter lives in this block alone, around events and rendering. The outputs are
        // stack arrays and renderBlock is called directly, as the render helper returns vectors
        // and would allocate.
        nq::test::AllocationCounter counter;
        for (int block = 0; block < 200; ++block)
        {
            player.noteOn (block % 64, 30 + block % 60, 90);
            player.cc (3, 1, block % 128);
            // Values run from 0 to 114 in steps of 6, so the pedal crosses 64 both ways and also
            // reaches the range that starts the third region.
            player.cc (4, 64, (block % 20) * 6);
            player.pitchWheel (5, block * 40 - 4000);
            player.channelAftertouch (6, block % 128);
            player.polyAftertouch (7, 60, block % 128);
            if (block % 3 == 0)
                player.noteOff (8, 30 + (block + 40) % 60, 0);
            if (block % 50 == 49)
                player.allSoundOff();
            float left[256], right[256];
            float* outputs[] = { left, right };
            player.renderBlock (outputs, 256, 1);
        }
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (readCallsOfThisThread() - readsBeforeRender, readsOfAProbe);
}

TEST (GatherRuns, ALateLoopingStreamHoldsItsLastValueFromTheFirstChunk)
{
    constexpr auto endless = INT64_MAX;
    struct Case
    {
        std::int64_t first;
        int count;
        std::int64_t headUse, available, end;
        GatherRuns expected;
    };
    // The four results are indices into the chunk where silence, head, ring and held value end. In
    // the second row index 0 is frame -1 and silent, head frames 0 to 100 fill indices 1 to 101,
    // 50 ring frames go up to 151, and the last value is held from 152 to 258. In the last row
    // frame 200 is index 10; from there on nothing is held, as the sample is over.
    const Case cases[] = {
        // A looping voice's first chunk starts one frame before the sample; its end is endless.
        { -1, 259, 101, 0, endless, { 1, 102, 102, 259 } },
        { -1, 259, 101, 50, endless, { 1, 102, 152, 259 } },
        { -1, 259, 4096, 0, endless, { 1, 259, 259, 259 } },
        { 1000, 259, 101, 100000, endless, { 0, 0, 259, 259 } },
        // A sample that ends inside the chunk: silence after it.
        { 190, 20, 101, 100, 200, { 0, 0, 10, 10 } },
    };
    for (const auto& c : cases)
    {
        const auto runs = GatherRuns::find (c.first, c.count, c.headUse, c.available, c.end);
        EXPECT_EQ (runs.silentUntil, c.expected.silentUntil) << c.first << " " << c.available;
        EXPECT_EQ (runs.headUntil, c.expected.headUntil) << c.first << " " << c.available;
        EXPECT_EQ (runs.ringUntil, c.expected.ringUntil) << c.first << " " << c.available;
        EXPECT_EQ (runs.heldUntil, c.expected.heldUntil) << c.first << " " << c.available;
    }
}
TEST (StreamPool, ReadsAreShortForNewStreamsAndBoundedByRingAndSegment)
{
    constexpr auto first = StreamPool::firstReadFrames, chunk = StreamPool::chunkFrames;
    struct Case
    {
        std::int64_t written, freeFrames, toSegmentEnd, expected;
    };
    // The read size is the smallest of three: the first-read or chunk limit, the free room in the
    // ring and the frames up to the segment's end. With 50000 written, 5000 free and 100000 to the
    // end it is 5000.
    const Case cases[] = {
        { 0, 100000, 100000, first }, // nothing in the ring yet
        { 0, 100000, 300, 300 }, // a short loop or the sample's end
        { 0, 1000, 100000, 1000 },     { first, 100000, 100000, chunk }, // once started, full reads
        { 50000, 5000, 100000, 5000 }, { 50000, 100000, 10, 10 },
    };
    static_assert (first < chunk);
    for (const auto& c : cases)
        EXPECT_EQ (StreamPool::readSize (c.written, c.freeFrames, c.toSegmentEnd), c.expected)
            << c.written << " " << c.freeFrames << " " << c.toSegmentEnd;
}

TEST (StreamPool, ServesTheStreamClosestToRunningDryFirst)
{
    SampleData sample;
    constexpr auto ring = 4 * StreamPool::chunkFrames;
    /** A running stream with `ahead` frames ready beyond its voice. */
    const auto running = [&] (std::int64_t ahead)
    {
        // Equal generations mean that a worker has taken up the request. written minus consumed is
        // what the voice can still play: ahead = 500 gives 50500 against 50000.
        auto slot = std::make_unique<StreamSlot> (static_cast<int> (ring));
        slot->sample = &sample;
        slot->requestGen = 1;
        slot->servedGen = 1;
        slot->consumed = 50000;
        slot->written = 50000 + ahead;
        return slot;
    };
    auto comfortable = running (ring / 2);
    auto low = running (1000);
    auto lower = running (500);
    auto full = running (ring - 8); // no room for a read
    // Nothing is ahead of this voice, which would make it the most urgent, but its stream has no
    // more to read.
    auto ended = running (0);
    ended->ended = true;
    auto started = running (ring / 2);
    started->requestGen = 2; // a voice has just started: no worker has taken it up yet
    auto idle = std::make_unique<StreamSlot> (static_cast<int> (ring)); // no voice

    std::vector<StreamSlot*> slots { comfortable.get(), full.get(),    low.get(), ended.get(),
                                     lower.get(),       started.get(), idle.get() };
    auto choice = StreamPool::mostUrgent (slots);
    // started has as many frames ahead as comfortable and still goes first, because its generation
    // is not served. The four waiting are these two, low and lower; full has 8 frames of room,
    // ended is done and idle names no sample.
    EXPECT_EQ (choice.slot, started.get());
    EXPECT_EQ (choice.waiting, 4);

    // A stream a worker holds is left to it; then the one with the fewest frames ahead goes first.
    started->busy = true;
    choice = StreamPool::mostUrgent (slots);
    EXPECT_EQ (choice.slot, lower.get());
    EXPECT_EQ (choice.waiting, 3);
    lower->busy = true;
    EXPECT_EQ (StreamPool::mostUrgent (slots).slot, low.get());

    for (auto* slot : slots)
        slot->busy = true;
    choice = StreamPool::mostUrgent (slots);
    EXPECT_EQ (choice.slot, nullptr);
    EXPECT_EQ (choice.waiting, 0);
}
// A load stops every voice's stream: only a slot that still names a sample is given a new
// generation, so the workers are not sent through every idle slot of every player on each load.
TEST (StreamPool, StoppingGivesWorkOnlyToSlotsThatStillStream)
{
    SampleData sample;
    auto pool = StreamPool::get();
    std::vector<std::unique_ptr<StreamSlot>> slots;
    for (int i = 0; i < 3; ++i)
        slots.push_back (std::make_unique<StreamSlot> (static_cast<int> (StreamPool::chunkFrames)));
    // New slots start at generation 0 without a sample, so a 1 found after the stop can come from
    // the stop alone.
    slots[1]->sample = &sample;
    pool->stopAndWait (slots);
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        EXPECT_EQ (slots[i]->sample.load(), nullptr) << i;
        EXPECT_EQ (slots[i]->requestGen.load(), i == 1 ? 1u : 0u) << i;
    }
}
} // namespace nq::sfz::test
