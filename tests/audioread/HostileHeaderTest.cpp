/*
 * Builds small audio files with false, damaged or extreme headers, writes them to a scratch folder
 * and opens them through openAudioFile. Files that cannot be played must come back as an error
 * with the expected code or wording, and files that lie only about lengths or metadata must still
 * give the stored samples. The WAV cases are put together from chunk helpers, while CAF, WavPack
 * and AIFF bytes are laid out by hand here. The last tests look at the BoundedSampleReader behind
 * an opened file, which reports cut data and replaces or limits extreme sample values.
 */
#include "nq/audioread/AudioFileOpener.h"
#include "nq/audioread/BoundedSampleReader.h"
#include "ReadBack.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace
{
using namespace nq::test::wavbytes;
using nq::audioread::openAudioFile;
using nq::test::reasonOf;

// One row of the refusal table. The braces in the table fill the members by position, so their
// order matters.
struct RefusedHeader
{
    const char* name;
    // The whole content of the file, not only its header.
    Bytes bytes;
    const char* reason; // a part of the reason the refusal gives
};

/** A CAF file's start: the file header and a desc chunk of 16-bit PCM at this rate and channel count. */
Bytes cafHeader (double rate, std::uint32_t channels, const char* firstChunk = "desc")
{
    // The tag is followed by version 1 and zero flags, two bytes each with the high byte first.
    Bytes b { 'c', 'a', 'f', 'f', 0, 1, 0, 0 };
    // Appends the lowest bytes of a value, most significant first, as CAF stores numbers: putBig
    // (32, 8) gives seven zero bytes and then 0x20.
    const auto putBig = [&b] (std::uint64_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            b.push_back ((std::uint8_t) (value >> (8 * i)));
    };
    // Exactly four characters are taken, so firstChunk must hold at least that many; its
    // terminator is not written.
    b.insert (b.end(), firstChunk, firstChunk + 4);
    // The size of the desc body that follows: 8 bytes of rate, 4 of format tag and five 4-byte
    // fields make 32.
    putBig (32, 8);
    std::uint64_t rateBits = 0;
    // Copying the bits keeps the double as it is, which also lets a NaN rate reach the file.
    std::memcpy (&rateBits, &rate, sizeof (rate));
    putBig (rateBits, 8);
    b.insert (b.end(), { 'l', 'p', 'c', 'm' });
    // Bytes per packet follow the channel count, so the description agrees with itself: 2 for
    // mono, 1000 for 500 channels. Only the value under test is out of range.
    for (std::uint64_t field :
         { 2u, 2u * channels, 1u, channels, 16u }) // flags, bytes per packet, frames, channels, bits
        putBig (field, 4);
    b.resize (b.size() + 400, 0);
    return b;
}

/** A WavPack block as the encoder starts a file: its header, then compressed bits (here stand-ins, in
    which syncs of other formats turn up as they do in real data). */
Bytes wavPackBlock()
{
    Bytes b { 'w', 'v', 'p', 'k' };
    // The tag and this field take 8 bytes, so a block of 4000 bytes declares 3992.
    put32 (b, 4000 - 8); // the block's size after this field
    put16 (b, 0x410); // version
    // Ten bytes are set so far; zeros fill the rest of the 32-byte block header.
    b.resize (32, 0);
    // A fixed start value makes the filler the same on every run.
    std::uint32_t state = 12345;
    while (b.size() < 4000)
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // period.
        b.push_back ((std::uint8_t) (state >> 24));
    }
    return b;
}

// Every row is written under a .wav name, the CAF and WavPack ones too, so the extension tells the
// opener nothing true about those formats.
TEST (HostileAudioHeaders, AreRefusedWithTheReason)
{
    const auto tone = sine (4410, 441.0, 44100.0);
    Bytes notAudio (4000, 'x');
    // The reasons are matched as parts of the message. The "of " in "of 1 Hz" matters: a bare "1
    // Hz" would also be found in a message about 44101 Hz. The NaN row expects the rate to be
    // named as 0 Hz.
    const std::vector<RefusedHeader> cases {
        { "2 GHz with a data size of 0xFFFFFFF0",
          riffWave ({ { "fmt ", fmtBody (1, 1, 2000000000u, 16) },
                      { "data", pcm16 (std::vector<float> (2000)), 0xFFFFFFF0u } }),
          "2000000000 Hz" },
        { "1 Hz", monoWav (tone, 1), "of 1 Hz" },
        { "100 Hz", monoWav (tone, 100), "of 100 Hz" },
        { "rate 0", monoWav (tone, 0), "of 0 Hz" },
        { "no channels", riffWave ({ { "fmt ", fmtBody (1, 0, 44100, 16) }, { "data", pcm16 (tone) } }),
          "no channels" },
        { "7 bits", riffWave ({ { "fmt ", fmtBody (1, 1, 44100, 7) }, { "data", pcm16 (tone) } }), "7 bits" },
        { "500 channels", riffWave ({ { "fmt ", fmtBody (1, 500, 44100, 16) }, { "data", pcm16 (tone) } }),
          "500 channels" },
        { "no format chunk", riffWave ({ { "data", pcm16 (tone) } }), "no format chunk" },
        { "no data chunk", riffWave ({ { "fmt ", fmtBody (1, 1, 44100, 16) } }), "no audio data" },
        { "format chunk cut short", riffWave ({ { "fmt ", Bytes (8, 1) }, { "data", pcm16 (tone) } }),
          "format chunk is damaged" },
        { "no audio at all", notAudio, "not an audio file" },
        { "a bare RIFF tag", Bytes { 'R', 'I', 'F', 'F' }, "too short" },
        { "CAF at 1 Hz", cafHeader (1.0, 1), "of 1 Hz" },
        { "CAF at NaN Hz", cafHeader (std::numeric_limits<double>::quiet_NaN(), 1), "of 0 Hz" },
        { "CAF of 500 channels", cafHeader (44100.0, 500), "500 channels" },
        { "CAF without its desc chunk first", cafHeader (44100.0, 1, "data"), "not an audio file" },
        { "WavPack", wavPackBlock(), "it is a WavPack file, which is not supported" },
    };
    nq::test::ScratchFolder folder;
    for (const auto& c : cases)
    {
        // Names the row in a failure message, since the rows share one set of checks.
        SCOPED_TRACE (c.name);
        const auto file = folder / "hostile.wav";
        ASSERT_TRUE (write (file, c.bytes));
        const auto reader = openAudioFile (file);
        // Stops here when a file was accepted, because the checks below read the error, which
        // exists only for a refusal.
        ASSERT_FALSE (reader.has_value());
        EXPECT_EQ (reader.error().code, nq::core::ErrorCode::unsupportedContent);
        EXPECT_TRUE (reasonOf (reader).contains (c.reason)) << reader.error().message;
    }
}

// An AIFF's rate is an 80-bit float: one far beyond any integer is refused like any other rate.
TEST (HostileAudioHeaders, AnAiffRateBeyondEveryIntegerIsRefusedWithTheReason)
{
    // Appends 32 bits with the high byte first, as AIFF wants. The shift is signed so that the
    // loop can end at -8.
    const auto be32 = [] (Bytes& b, std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back ((std::uint8_t) (v >> shift));
    };
    Bytes comm { 0, 1 }; // one channel
    be32 (comm, 4); // frames
    // The exponent 0x40E4 is 16612; less the bias of 16383 it gives 2^229. The mantissa 0xBB80
    // adds a factor of about 1.46, hence the 1.3e69.
    comm.insert (comm.end(), { 0, 16, 0x40, 0xe4, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }); // 16 bits, about 1.3e69 Hz
    // Offset and block size take 8 bytes, and the other 8 are the four 16-bit mono frames that
    // COMM announces.
    Bytes ssnd (16, 0);
    Bytes aiff { 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M' };
    be32 (aiff, (std::uint32_t)comm.size());
    aiff.insert (aiff.end(), comm.begin(), comm.end());
    aiff.insert (aiff.end(), { 'S', 'S', 'N', 'D' });
    be32 (aiff, (std::uint32_t)ssnd.size());
    aiff.insert (aiff.end(), ssnd.begin(), ssnd.end());
    Bytes file { 'F', 'O', 'R', 'M' };
    // The size leaves out the FORM tag and itself but counts the AIFF tag: 4 + 26 for COMM + 24
    // for SSND = 54.
    be32 (file, (std::uint32_t)aiff.size());
    file.insert (file.end(), aiff.begin(), aiff.end());

    nq::test::ScratchFolder folder;
    ASSERT_TRUE (write (folder / "hostile.aif", file));
    const auto reader = openAudioFile (folder / "hostile.aif");
    ASSERT_FALSE (reader.has_value());
    EXPECT_TRUE (reasonOf (reader).contains ("is outside 8 kHz to 384 kHz")) << reader.error().message;
    EXPECT_FALSE (reasonOf (reader).contains ("-"))
        << "a rate above the range is not named as a negative one: " << reader.error().message;
}

// A plain open of a pipe for reading waits until someone opens it for writing, which nobody does
// here, and /dev/zero never ends. An opener that tried to read either one could hang the test.
TEST (HostileAudioHeaders, SpecialFilesAreRefusedWithoutBlocking)
{
    nq::test::ScratchFolder folder;
    const auto fifo = folder / "pipe.wav";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    using nq::core::ErrorCode;
    // Only the path with nothing behind it counts as not found; the folder, the pipe and the
    // device exist but hold no usable content.
    const std::pair<juce::File, ErrorCode> cases[] { { fifo, ErrorCode::unsupportedContent },
                                                     { juce::File ("/dev/zero"), ErrorCode::unsupportedContent },
                                                     { folder.get(), ErrorCode::unsupportedContent },
                                                     { folder / "absent.wav", ErrorCode::notFound } };
    for (const auto& [file, code] : cases)
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto reader = openAudioFile (file);
        ASSERT_FALSE (reader.has_value());
        EXPECT_EQ (reader.error().code, code) << reader.error().message;
    }
}

// A WAV chunk whose counts or sizes promise more than it holds.
struct MetadataCase
{
    const char* name;
    // The optional third value is the size written in the chunk's header; without it declaredSize
    // stays empty.
    Chunk chunk;
};

// Claims count cue points but holds room for only the given number of points, 24 bytes each:
// cueBody (0x0FFFFFFF, 2) is 52 bytes long and claims over 268 million points, more than 6 GB.
Bytes cueBody (std::uint32_t count, int points)
{
    Bytes b;
    put32 (b, count);
    b.resize (4 + (size_t)points * 24, 0);
    return b;
}

// The framework's reader copies these chunks by the counts and sizes they give: a file whose
// metadata lies must still play its audio, and never make the reader allocate what it claims.
TEST (HostileAudioHeaders, LyingMetadataChunksStillReadTheAudio)
{
    Bytes smpl (36, 0);
    // The count is little-endian in bytes 28 to 31, so this claims 0x00FFFFFF loops, 16777215,
    // while the chunk ends right after its fixed 36 bytes.
    smpl[28] = smpl[29] = smpl[30] = 0xFF; // loop count
    Bytes adtl { 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l' };
    // The label claims almost 2 GB, but only the 4 bytes of the next line follow it in a list of
    // 16 bytes.
    put32 (adtl, 0x7FFFFFF0);
    put32 (adtl, 1);
    const std::vector<MetadataCase> cases {
        { "cue count huge, chunk running past the end", { "cue ", cueBody (0x0FFFFFFF, 2), 0xFFFFFFF0u } },
        { "cue count huge in a small chunk", { "cue ", cueBody (0x0FFFFFFF, 2) } },
        { "bext size 0x7FFFFFFF", { "bext", Bytes (602, 'b'), 0x7FFFFFFFu } },
        { "smpl loop count huge", { "smpl", smpl } },
        { "labl inside LIST longer than the list", { "LIST", adtl } },
        { "LIST size huge", { "LIST", Bytes { 'I', 'N', 'F', 'O' }, 0xFFFFFFF0u } },
    };
    nq::test::ScratchFolder folder;
    const auto tone = sine (4410, 441.0, 44100.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // the lying chunk after the data, where the framework meets it only once the data is known,
        // and before it
        for (const bool before : { true, false })
        {
            auto bytes = before
                             ? monoWav (tone, 44100, { c.chunk })
                             : riffWave ({ { "fmt ", fmtBody (1, 1, 44100, 16) }, { "data", pcm16 (tone) }, c.chunk });
            const auto file = folder / "metadata.wav";
            ASSERT_TRUE (write (file, bytes));
            auto reader = openAudioFile (file);
            // A chunk that declares no size of its own counts as 0 here and never takes this
            // branch. One that claims 0xFFFFFFF0 in a file of about 9000 bytes swallows the data
            // chunk behind it, so a refusal is right; the same chunk placed after the data must
            // not prevent reading.
            if (before && c.chunk.declaredSize.value_or (0) > bytes.size())
            {
                // the data lies inside what the chunk claims: no reader can find it
                ASSERT_FALSE (reader.has_value());
                EXPECT_TRUE (reasonOf (reader).contains ("no audio data")) << reader.error().message;
                continue;
            }
            ASSERT_TRUE (reader.has_value()) << reader.error().message;
            ASSERT_EQ ((*reader)->lengthInSamples, 4410);
            const auto samples = nq::test::readChannelZero (**reader);
            // The tone repeats every 100 samples, and a step of 97 meets it at a different phase
            // each time. The tolerance leaves room for 16-bit rounding, whose step is about
            // 3.1e-5.
            for (size_t i = 0; i < tone.size(); i += 97)
                ASSERT_NEAR (samples[i], tone[i], 1.0e-4) << i;
        }
    }
}

TEST (HostileAudioHeaders, DataLongerThanTheFileReadsWhatIsThere)
{
    const auto tone = sine (1000, 441.0, 44100.0);
    // The data really takes 2000 bytes. The claims are far too large, an odd number that splits a
    // 2-byte sample, and a modest 4000, which would mean 2000 samples instead of 1000.
    for (const std::uint32_t claimed : { 0xFFFFFFF0u, 0x7FFFFFFFu, 4000u })
    {
        SCOPED_TRACE (claimed);
        nq::test::ScratchFolder folder;
        const auto file = folder / "cut.wav";
        ASSERT_TRUE (
            write (file, riffWave ({ { "fmt ", fmtBody (1, 1, 44100, 16) }, { "data", pcm16 (tone), claimed } })));
        auto reader = openAudioFile (file);
        ASSERT_TRUE (reader.has_value()) << reader.error().message;
        EXPECT_EQ ((*reader)->lengthInSamples, 1000);
        // The cast to a reference throws if the opener returns another kind of reader, which fails
        // the test as well.
        EXPECT_TRUE (dynamic_cast<nq::audioread::BoundedSampleReader&> (**reader).isCutShort());
    }
    // The counterpart: the same tone with a true size must not be reported as cut.
    nq::test::ScratchFolder folder;
    const auto file = folder / "whole.wav";
    ASSERT_TRUE (write (file, riffWave ({ { "fmt ", fmtBody (1, 1, 44100, 16) }, { "data", pcm16 (tone) } })));
    EXPECT_FALSE (dynamic_cast<nq::audioread::BoundedSampleReader&> (**openAudioFile (file)).isCutShort());
}

TEST (AudioFileSamples, AreFiniteAndBounded)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Values that are not finite become silence, finite ones beyond the limit are held at it with
    // their sign, and anything else passes unchanged, even 48000.0, far above full scale.
    const std::vector<float> stored { std::nanf (""), inf, -inf, 3.0e38f, -3.0e38f, 0.5f, 2.0f, -12.0f, 48000.0f };
    const std::vector<float> expected {
        0.0f, 0.0f,   0.0f,    nq::audioread::maxSampleMagnitude, -nq::audioread::maxSampleMagnitude, 0.5f,
        2.0f, -12.0f, 48000.0f
    };
    nq::test::ScratchFolder folder;
    const auto file = folder / "float.wav";
    // Format 3 is IEEE float in a WAV header, which is what lets NaN and infinity be stored at
    // all.
    ASSERT_TRUE (write (file, riffWave ({ { "fmt ", fmtBody (3, 1, 48000, 32) }, { "data", float32 (stored) } })));
    auto reader = openAudioFile (file);
    ASSERT_TRUE (reader.has_value()) << reader.error().message;
    EXPECT_EQ (nq::test::readChannelZero (**reader), expected);
    // read in two pieces, the second from the middle of the file
    juce::AudioBuffer<float> part (1, 4);
    // Reads four samples from file position 1, so part holds stored[1] to stored[4]: index 0 is
    // the infinity and index 2 is 3.0e38.
    ASSERT_TRUE ((*reader)->read (&part, 0, 4, 1, true, false));
    EXPECT_EQ (part.getSample (0, 0), 0.0f);
    EXPECT_EQ (part.getSample (0, 2), nq::audioread::maxSampleMagnitude);
    auto* bounded = dynamic_cast<nq::audioread::BoundedSampleReader*> (reader->get());
    ASSERT_NE (bounded, nullptr);
    // The count adds up over reads: three in the full read (NaN and both infinities) and two more
    // when the second read meets the infinities again. The limited 3.0e38 values are finite and do
    // not count.
    EXPECT_EQ (bounded->getNonFiniteSamplesRead(), 5);
}
} // namespace
