/*
 * Writes small audio files and checks that reading their PCM bytes directly gives the same floats
 * as JUCE's reader. noiseChannels makes the material, writeAudio stores it, and readWithJuce and
 * readDirect bring the same run of frames back as two channels for an exact comparison.
 * findPcmLayout must succeed before readDirect can be used, since the layout sizes its byte buffer
 * and drives readPcm. The remaining tests cover files that findPcmLayout must turn down and an
 * AIFF that openAudioFile must refuse.
 */
#include "SfzTestSupport.h"

#include "nq/sfz/PcmWav.h"
#include "nq/sfz/SampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include "nq/dsp/generators/Lcg32.h"

namespace nq::sfz::test
{
namespace
{
// The same seed gives the same noise, and the seed runs on from one channel to the next, so
// channels differ and a swap would show. The top 24 bits of each step, 0 to 16777215, map to -1 up
// to just under 1; 8388608 gives 0. Needs at least one channel and two frames for the full-scale
// samples.
Channels noiseChannels (int channels, int frames, std::uint32_t seed)
{
    Channels out (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (frames)));
    for (auto& channel : out)
        for (auto& x : channel)
            x = static_cast<float> ((seed = nq::dsp::generators::Lcg32::advance (seed)) >> 8) / 8388608.0f - 1.0f;
    // Full scale both ways, where rounding and sign extension go wrong first.
    out[0][0] = 1.0f;
    out[0][1] = -1.0f;
    return out;
}

/** Frames [start, start + frames) of the file's first two channels as JUCE's reader gives them. */
Channels readWithJuce (const std::filesystem::path& file, std::int64_t start, int frames)
{
    std::string error;
    auto reader = openAudioFile (file, error);
    EXPECT_NE (reader, nullptr) << error;
    // 99 lies far outside the sample range, so a frame that one reader leaves unwritten cannot
    // match the other's.
    Channels out (2, std::vector<float> (static_cast<std::size_t> (frames), 99.0f));
    if (reader == nullptr)
        return out;
    // A file with three channels yields its first two; a mono file fills one here and is copied to
    // the second below, which is what readPcm is expected to deliver.
    const int channels = std::min (2, static_cast<int> (reader->numChannels));
    float* to[2] = { out[0].data(), out[1].data() };
    EXPECT_TRUE (reader->read (to, channels, start, frames));
    if (channels == 1)
        out[1] = out[0];
    return out;
}

Channels readDirect (const std::filesystem::path& file, const PcmLayout& layout, std::int64_t start, int frames)
{
    Channels out (2, std::vector<float> (static_cast<std::size_t> (frames), 99.0f));
    std::vector<unsigned char> bytes (static_cast<std::size_t> (frames * layout.bytesPerFrame()));
    const int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC);
    // A failed expectation does not leave the function, so the descriptor is still closed below.
    EXPECT_GE (fd, 0);
    EXPECT_TRUE (readPcm (fd, layout, start, frames, bytes.data(), out[0].data(), out[1].data()));
    ::close (fd);
    return out;
}
} // namespace

TEST (PcmWav, ReadsPlainPcmExactlyAsJuceDoesAtAnyOffset)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    constexpr int frames = 20011;
    for (int bits : { 16, 24 })
        for (int channels : { 1, 2, 3 })
        {
            SCOPED_TRACE (std::to_string (bits) + " bit, " + std::to_string (channels) + " channels");
            const auto file = folder / ("pcm" + std::to_string (bits) + "_" + std::to_string (channels) + ".wav");
            writeAudio (file, noiseChannels (channels, frames, static_cast<std::uint32_t> (bits * 10 + channels)),
                        48000.0, {}, bits);
            const auto layout = findPcmLayout (file);
            ASSERT_TRUE (layout.has_value());
            EXPECT_EQ (layout->frames, frames);
            EXPECT_EQ (layout->fileChannels, channels);
            EXPECT_EQ (layout->bytesPerSample, bits / 8);

            // Runs start at the beginning, at odd offsets and near the end. The last two stop
            // exactly on the final frame: 20008 + 3 and 19911 + 100 both make 20011.
            const std::pair<std::int64_t, int> runs[] = { { 0, 8192 },    { 1, 4095 },       { 12345, 7 },
                                                          { 4097, 8191 }, { frames - 3, 3 }, { frames - 100, 100 } };
            for (const auto& [start, count] : runs)
            {
                SCOPED_TRACE ("from " + std::to_string (start));
                const auto expected = readWithJuce (file, start, count);
                const auto direct = readDirect (file, *layout, start, count);
                // Compared without a tolerance: both readers must scale the integers to identical
                // floats.
                EXPECT_EQ (direct[0], expected[0]);
                EXPECT_EQ (direct[1], expected[1]);
            }
            // Checks the sign against the known input as well, because two readers with the same
            // mistake would still agree with each other. Frame 1 was written as -1 and frame 0 as
            // 1.
            EXPECT_LT (readDirect (file, *layout, 0, 2)[0][1], -0.99f);
            EXPECT_GT (readDirect (file, *layout, 0, 2)[0][0], 0.99f);
        }
}

TEST (PcmWav, ACutShortDataChunkReadsAsZeroPastTheEndLikeJuce)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    const auto file = folder / "cut.wav";
    writeAudio (file, noiseChannels (2, 1000, 7), 48000.0, {}, 24);
    // Cut inside the last frames, through the middle of a sample.
    std::filesystem::resize_file (file, std::filesystem::file_size (file) - 6 * 10 - 4);
    const auto layout = findPcmLayout (file);
    ASSERT_TRUE (layout.has_value());
    // The count still comes out as the 1000 frames written, although the file now holds fewer.
    EXPECT_EQ (layout->frames, 1000);
    // A 24-bit stereo frame takes 6 bytes, so the 64 bytes cut are frames 990 to 999 and the last
    // 4 bytes of frame 989. Reading from 980 puts the broken frame at index 9 and the lost ones at
    // 10 to 19.
    const auto expected = readWithJuce (file, 980, 20);
    const auto direct = readDirect (file, *layout, 980, 20);
    EXPECT_EQ (direct[0], expected[0]);
    EXPECT_EQ (direct[1], expected[1]);
    // Index 19 is frame 999, past the cut: it must be written as zero, not left at 99. Index 5 is
    // frame 985, still whole, so its noise must survive.
    EXPECT_EQ (direct[0][19], 0.0f);
    EXPECT_NE (direct[0][5], 0.0f);
}

TEST (PcmWav, OtherFormatsAndDamagedHeadersAreLeftToJuce)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path();
    const auto samples = noiseChannels (2, 100, 3);
    writeAudio (folder / "float.wav", samples); // 32-bit float
    writeAudio (folder / "eight.wav", samples, 48000.0, {}, 8);
    writeAudio (folder / "flac.flac", samples);
    writeText (folder / "text.wav", "RIFF....WAVEjunk");
    writeText (folder / "empty.wav", "");
    // A data chunk before its format chunk.
    writeText (folder / "order.wav", std::string ("RIFF\x24\0\0\0WAVEdata\x04\0\0\0\0\0\0\0", 24));
    // missing.wav is not written above: a file that cannot be opened must also give no layout. The
    // names are tried with EXPECT, so one failure does not hide the others.
    for (const char* name :
         { "float.wav", "eight.wav", "flac.flac", "text.wav", "empty.wav", "order.wav", "missing.wav" })
        EXPECT_FALSE (findPcmLayout (folder / name).has_value()) << name;
}
// A damaged AIFF (found by fuzzing) whose sample size makes a frame larger than the framework's copy
// buffer: its reader would loop for ever on the first read. Its FORM ends after the COMM chunk, so the
// bytes after it are no chunk of the file and the sample size is what refuses it.
TEST (PcmWav, AnAiffWithAnImpossibleSampleSizeIsRefused)
{
    const nq::test::ScratchFolder scratch;
    const std::filesystem::path file = scratch.path() / "huge-frames.aif";
    // The length is passed explicitly because the bytes contain zeros, at which a plain string
    // conversion would stop.
    std::string aiff ("\x46\x4f\x52\x4d\x00\x00\x00\x1e\x41\x49\x46\x46\x43\x4f\x4d\x4d\x00\x00\x00\x12\x00\x02\x00\x00"
                      "\x2f\x00\xd4\x10\x40\x0e\xbb\x80\x00\x00\x00\x00\x00\x16\x8b\x0d\x57\x1a\x18\x0f\x36\x1d\x8d\x11"
                      "\xff\xff\xff\x00\x12\x20\xe7\x12\xe9\x24\x23\x14\xbd\x27\x3d\x16\xcc\x13\xed\xc0\x86\x91\xda\xbd"
                      "\x11\xba\xdd\xed\x0f\x49\x44\x31\xe0\xe1\xb0\x80\xfa\xbe\x8a\x40\x9b\x3e\x45\x3c\x0e\xe3",
                      94);
    aiff.resize (214, '\0');
    writeText (file, aiff);
    std::string error;
    // The refusal has to come at opening, with a null reader and a message, before a read is
    // attempted.
    EXPECT_EQ (openAudioFile (file, error), nullptr);
    EXPECT_EQ (error, "unsupported audio format");
}
} // namespace nq::sfz::test
