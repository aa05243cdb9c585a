/*
 * Patches single fields in the header of a FLAC encoded in memory and checks what openAudioFile
 * makes of the result. Each case encodes a fresh tone, overwrites the total or the rate, writes
 * the bytes to a scratch file and opens that. The audio frames stay untouched, so a difference in
 * outcome comes from the header field alone.
 */
#include "nq/audioread/AudioFileOpener.h"
#include "ReadBack.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WavBytes.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using nq::audioread::openAudioFile;
using nq::test::reasonOf;
using nq::test::wavbytes::sine;

/** One second of a tone at 44.1 kHz as FLAC, written by the framework. */
juce::MemoryBlock flacTone()
{
    juce::MemoryBlock block;
    {
        // The writer takes ownership of the stream. Both must be destroyed at the end of this
        // inner scope, since that finishes the FLAC and flushes it into the block before it is
        // returned.
        auto* stream = new juce::MemoryOutputStream (block, false);
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream, 44100.0, 1, 16, {}, 0));
        const auto tone = sine (44100, 441.0, 44100.0);
        const float* channels[] { tone.data() };
        writer->writeFromFloatArrays (channels, 1, (int)tone.size());
    }
    return block;
}

// STREAMINFO sits right after "fLaC" and its block header: rate in bits 80-99, total in 108-143.
void setTotal (juce::MemoryBlock& flac, std::uint64_t total)
{
    auto* info = static_cast<std::uint8_t*> (flac.getData()) + 8;
    // The total's top 4 of 36 bits share this byte with the sample depth, whose bits in the upper
    // half are kept. A total of 1 << 30 puts 0 here and 0x40 in the next byte.
    info[13] = (std::uint8_t) ((info[13] & 0xF0) | ((total >> 32) & 15));
    for (int i = 0; i < 4; ++i)
        info[14 + i] = (std::uint8_t) (total >> (24 - 8 * i));
}

void setRate (juce::MemoryBlock& flac, std::uint32_t rate)
{
    auto* info = static_cast<std::uint8_t*> (flac.getData()) + 8;
    // The 20-bit rate ends in the upper half of byte 12; the lower half belongs to other fields
    // and is kept. 655350 is 0x9FFF6, stored as 0x9F, 0xFF and 0x6.
    info[10] = (std::uint8_t) (rate >> 12);
    info[11] = (std::uint8_t) (rate >> 4);
    info[12] = (std::uint8_t) ((info[12] & 15) | ((rate & 15) << 4));
}

TEST (FlacHeaders, TheLengthIsWhatTheFramesHoldWhateverTheHeaderClaims)
{
    nq::test::ScratchFolder folder;
    // Zero is FLAC's mark for an unknown total, and (1 << 36) - 1 is the largest the field can
    // hold.
    for (const std::uint64_t claimed : { (std::uint64_t)44100, (std::uint64_t)1 << 30, (std::uint64_t)0,
                                         ((std::uint64_t)1 << 36) - 1, (std::uint64_t)1000 })
    {
        SCOPED_TRACE (claimed);
        auto flac = flacTone();
        setTotal (flac, claimed);
        const auto file = folder / "tone.flac";
        ASSERT_TRUE (file.replaceWithData (flac.getData(), flac.getSize()));
        auto reader = openAudioFile (file);
        ASSERT_TRUE (reader.has_value()) << reader.error().message;
        // a header claiming less keeps its claim: the frames past it are taken as padding
        EXPECT_EQ ((*reader)->lengthInSamples, claimed == 1000 ? 1000 : 44100);
        // 1000 frames is the length of the shortest case, so this read stays within every reader.
        juce::AudioBuffer<float> buffer (1, 1000);
        ASSERT_TRUE ((*reader)->read (&buffer, 0, 1000, 0, true, false));
        EXPECT_NEAR (buffer.getSample (0, 25), sine (26, 441.0, 44100.0)[25], 1.0e-3);
    }
}

TEST (FlacHeaders, RatesOutsideThePlayableRangeAreRefused)
{
    nq::test::ScratchFolder folder;
    for (const std::uint32_t rate : { 655350u, 1u, 100u, 0u, 400000u })
    {
        SCOPED_TRACE (rate);
        auto flac = flacTone();
        setRate (flac, rate);
        const auto file = folder / "rate.flac";
        ASSERT_TRUE (file.replaceWithData (flac.getData(), flac.getSize()));
        const auto reader = openAudioFile (file);
        ASSERT_FALSE (reader.has_value());
        // The message must name the patched rate, so a refusal for another reason does not pass.
        EXPECT_TRUE (reasonOf (reader).contains ("of " + juce::String (rate) + " Hz")) << reader.error().message;
    }
}
} // namespace
