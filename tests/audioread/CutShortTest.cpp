#include "nq/audioread/AudioFileOpener.h"
#include "nq/audioread/BoundedSampleReader.h"
#include "ReadBack.h"
#include "SndfileFiles.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WavBytes.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>

namespace
{
using namespace nq::test::wavbytes;
using nq::audioread::openAudioFile;

constexpr int toneRate = 48000;

/** Four seconds of a tone in a little noise (so a lossy encoder writes many pages, as with music)
    written by libsndfile in the format, as bytes. */
Bytes written (const nq::test::ScratchFolder& folder, int format)
{
    auto samples = sine (4 * toneRate, 441.0, toneRate);
    juce::Random noise (7);
    for (auto& s : samples)
        s += 0.05f * (noise.nextFloat() - 0.5f);
    const auto file = folder / "written";
    juce::MemoryBlock block;
    if (!nq::test::writeWithSndfile (file, format, toneRate, samples) || !file.loadFileAsData (block))
        return {};
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

Bytes keep (Bytes bytes, double share)
{
    bytes.resize ((size_t)((double)bytes.size() * share));
    return bytes;
}

/** Where a chunk's size field lies: just after the first occurrence of its tag. */
size_t sizeFieldOf (const Bytes& bytes, const char* tag)
{
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp (bytes.data() + i, tag, 4) == 0)
            return i + 4;
    return 0;
}

/** A WAV as a program writing to a pipe leaves it: the sizes it could not fill in set to a placeholder. */
Bytes wavToAPipe (std::uint32_t riffSize, std::uint32_t dataSize)
{
    auto bytes =
        riffWave ({ { "fmt ", fmtBody (1, 1, toneRate, 16) }, { "data", pcm16 (sine (toneRate, 441.0, toneRate)) } });
    std::memcpy (bytes.data() + 4, &riffSize, 4);
    std::memcpy (bytes.data() + sizeFieldOf (bytes, "data"), &dataSize, 4);
    return bytes;
}

/** A CAF whose data chunk's size says -1, "to the end of the file", as a file still being written does. */
Bytes cafToTheEnd (Bytes caf)
{
    std::memset (caf.data() + sizeFieldOf (caf, "data"), 0xFF, 8);
    return caf;
}

/** Frames of 16-bit mono PCM a CAF holds from its data chunk to the end. */
juce::int64 cafFramesThere (const Bytes& caf)
{
    return (juce::int64) (caf.size() - sizeFieldOf (caf, "data") - 12) / 2;
}

/** Frames libvorbisfile decodes from the file, read to the end in order (libsndfile decodes none
    of an Ogg Vorbis file cut short). */
juce::int64 vorbisDecodedFrames (const juce::File& file)
{
    OggVorbis_File vorbis;
    if (ov_fopen (file.getFullPathName().toRawUTF8(), &vorbis) != 0)
        return -1;
    juce::int64 total = 0;
    float** pcm = nullptr;
    int section = 0;
    for (long got; (got = ov_read_float (&vorbis, &pcm, 4096, &section)) != 0;)
        if (got > 0)
            total += got;
    ov_clear (&vorbis);
    return total;
}

juce::int64 sndfileDecodedFrames (const juce::File& file) { return (juce::int64)nq::test::decodedFrames (file); }

struct Case
{
    const char* name;
    Bytes bytes;
    bool cutShort;
    juce::int64 frames; // the reader's length, unless a decoder of reference is named
    juce::int64 (*decoded) (const juce::File&) = nullptr; // the length as this decoder finds it
};

// Every reader says a file is cut short exactly when its audio ends before the container says, and
// is as long as the audio that is there, which plays to its end.
TEST (CutShortFiles, AreToldExactlyWhenTheAudioEndsBeforeTheContainerSays)
{
    nq::test::ScratchFolder folder;
    const auto vorbis = written (folder, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    const auto opus = written (folder, SF_FORMAT_OGG | SF_FORMAT_OPUS);
    const auto flac = written (folder, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const auto aiff = written (folder, SF_FORMAT_AIFF | SF_FORMAT_PCM_32);
    const auto caf = written (folder, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
    const auto wave64 = written (folder, SF_FORMAT_W64 | SF_FORMAT_PCM_16);
    const auto cutCaf = keep (caf, 0.6);
    const Case cases[] {
        { "WAV to a pipe, as ffmpeg writes it", wavToAPipe (0xFFFFFFFF, 0xFFFFFFFF), false, toneRate },
        { "WAV to a pipe, as sox writes it", wavToAPipe (0x7FFFF024, 0x7FFFF000), false, toneRate },
        { "whole 32-bit AIFF", aiff, false, 4 * toneRate },
        { "cut 32-bit AIFF", keep (aiff, 0.6), true, 0, sndfileDecodedFrames },
        { "whole Ogg Vorbis", vorbis, false, 4 * toneRate },
        { "cut Ogg Vorbis", keep (vorbis, 0.6), true, 0, vorbisDecodedFrames },
        { "whole Ogg Opus", opus, false, 4 * toneRate },
        { "cut Ogg Opus", keep (opus, 0.6), true, 0, sndfileDecodedFrames },
        { "whole FLAC", flac, false, 4 * toneRate },
        { "cut FLAC", keep (flac, 0.6), true, 0, sndfileDecodedFrames },
        { "whole Wave64", wave64, false, 4 * toneRate },
        { "cut Wave64", keep (wave64, 0.6), true, 0, sndfileDecodedFrames },
        { "CAF with its data to the end of the file", cafToTheEnd (caf), false, 4 * toneRate },
        { "cut CAF", cutCaf, true, cafFramesThere (cutCaf) },
        { "cut CAF with its data to the end of the file", keep (cafToTheEnd (caf), 0.6), false,
          cafFramesThere (cutCaf) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_GT (c.bytes.size(), 1000u);
        const auto file = folder / "file";
        ASSERT_TRUE (write (file, c.bytes));
        auto reader = openAudioFile (file);
        ASSERT_TRUE (reader.has_value()) << reader.error().message;
        EXPECT_EQ (dynamic_cast<nq::audioread::BoundedSampleReader&> (**reader).isCutShort(), c.cutShort);
        const auto frames = c.decoded != nullptr ? c.decoded (file) : c.frames;
        ASSERT_GE (frames, toneRate);
        ASSERT_EQ ((*reader)->lengthInSamples, frames);
        // the tone plays to the reader's end: no silence where the container promised more
        juce::AudioBuffer<float> buffer (1, (int)frames);
        ASSERT_TRUE ((*reader)->read (&buffer, 0, (int)frames, 0, true, false));
        EXPECT_GT (buffer.getMagnitude (0, (int)frames - 2000, 1000), 0.3f);
    }
}
} // namespace
