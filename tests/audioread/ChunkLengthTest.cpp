// Chunk lengths checked before the framework's WAV and AIFF readers see a file: they allocate what a
// metadata chunk claims, so a few hundred bytes could make them ask for gigabytes.
#include "nq/audioread/AudioFileOpener.h"
#include "nq/audioread/ChunkLengths.h"
#include "nq/sfz/SampleData.h"
#include "ReadBack.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WavBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace nq::test::wavbytes;

void putBig (Bytes& b, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back ((std::uint8_t) (value >> (8 * i)));
}

/** An AIFF file of the chunks, sizes big-endian, odd bodies padded. */
Bytes formAiff (const std::vector<Chunk>& chunks)
{
    Bytes b { 'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F' };
    for (const auto& chunk : chunks)
    {
        b.insert (b.end(), chunk.id.begin(), chunk.id.end());
        putBig (b, chunk.declaredSize.value_or ((std::uint32_t)chunk.body.size()), 4);
        b.insert (b.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2 != 0)
            b.push_back (0);
    }
    const auto formSize = (std::uint32_t) (b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[(size_t)(4 + i)] = (std::uint8_t) (formSize >> (24 - 8 * i));
    return b;
}

Chunk aiffCommon (std::uint32_t frames)
{
    Bytes body;
    putBig (body, 1, 2); // channels
    putBig (body, frames, 4);
    putBig (body, 16, 2); // bits
    body.insert (body.end(), { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }); // 44100 Hz
    return { "COMM", body };
}

/** The sound data chunk of 16-bit big-endian samples; the size claimed is that of all of them. */
Chunk aiffSound (const std::vector<float>& samples, size_t framesHeld)
{
    Bytes body (8, 0); // offset and block size
    for (size_t i = 0; i < framesHeld; ++i)
        putBig (body, (std::uint16_t) (std::int16_t)std::lround (samples[i] * 32767.0f), 2);
    return { "SSND", body, (std::uint32_t) (8 + samples.size() * 2) };
}

/** An RF64 file of the chunks: the real sizes in the ds64 chunk first, placeholders in the RIFF and data fields. */
Bytes rf64Wave (std::vector<Chunk> chunks)
{
    std::uint64_t dataBytes = 0;
    for (auto& chunk : chunks)
        if (chunk.id == "data")
        {
            dataBytes = chunk.body.size();
            chunk.declaredSize = 0xFFFFFFFFu;
        }
    Bytes ds64 (8, 0); // the RIFF size, written below
    for (const std::uint64_t field : { dataBytes, dataBytes / 2 })
        for (int i = 0; i < 8; ++i)
            ds64.push_back ((std::uint8_t) (field >> (8 * i)));
    put32 (ds64, 0); // no table
    chunks.insert (chunks.begin(), { "ds64", ds64 });
    auto b = riffWave (chunks);
    std::memcpy (b.data(), "RF64", 4);
    std::memset (b.data() + 4, 0xFF, 4);
    const std::uint64_t riffSize = b.size() - 8;
    for (int i = 0; i < 8; ++i)
        b[(size_t)(20 + i)] = (std::uint8_t) (riffSize >> (8 * i));
    return b;
}

/** The file the audio header fuzz target found: 199 bytes of AIFF whose INST chunk claims 1.5 GB. */
Bytes fuzzedAiff()
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (juce::Base64::convertFromBase64 (
        out,
        "AUZPUk0AAC8OQUlGRgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAElOU1RbAAAAAAAAAAAAAAAAALz/ALz///////////////8AACIQBAAAAAk"
        "iYf////+KUExURaRUQaIpIlCpEpFiIslCWfzH4T6gAAAAvk7Q7T6wsBH60Vo+5NPFvufVTD6Lurq+F6s+Pj30sBgYGBgYGBgYGBgYGB"
        "gYGD09PT0EAAAAAAAAAAAAAAAAAAAAAAAAAAAAAgCwgPq+ikCbPkU8DuM="));
    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return Bytes (data + 1, data + out.getDataSize()); // the first byte picks the file's kind
}

struct ChunkCase
{
    const char* name;
    Bytes bytes;
    const char* extension;
    const char* damage; // a part of the reason the walk gives; null when the chunks fit
    size_t framesHeld; // frames of the tone the file holds; 0 when it holds no playable audio
};

juce::String walk (const Bytes& bytes)
{
    return nq::audioread::checkChunkLengths (
        [&bytes] (std::int64_t offset, void* dest, std::size_t count)
        {
            if (offset < 0 || (std::uint64_t)offset + count > bytes.size())
                return false;
            std::memcpy (dest, bytes.data() + offset, count);
            return true;
        },
        (std::int64_t)bytes.size());
}

void expectTone (juce::AudioFormatReader& reader, const std::vector<float>& tone, size_t frames)
{
    juce::AudioBuffer<float> buffer (1, (int)frames);
    ASSERT_TRUE (reader.read (&buffer, 0, (int)frames, 0, true, false));
    for (size_t i = 0; i < frames; ++i)
        ASSERT_NEAR (buffer.getSample (0, (int)i), tone[i], 1.0e-4) << i;
}

TEST (AudioChunkLengths, ChunksClaimingMoreThanTheFileHoldsNeverReachTheFrameworksReaders)
{
    const auto tone = sine (2000, 441.0, 44100.0);
    const auto wavWith = [&tone] (Chunk extra) { return monoWav (tone, 44100, { std::move (extra) }); };
    const auto wavEndingWith = [&tone] (Chunk extra) {
        return riffWave ({ { "fmt ", fmtBody (1, 1, 44100, 16) }, { "data", pcm16 (tone) }, std::move (extra) });
    };
    const auto aiffEndingWith = [&tone] (Chunk extra) {
        return formAiff ({ aiffCommon (2000), aiffSound (tone, tone.size()), std::move (extra) });
    };
    Bytes cue;
    put32 (cue, 1);
    cue.resize (28, 0);
    Bytes smpl (36, 0);
    const Bytes inst { 60, 0, 0, 127, 1, 127, 0 };
    const Bytes aiffInst (20, 1);
    const Bytes oneComment { 0, 1, 0, 0, 0, 9, 0, 1, 0, 0 }; // a count, then a time, an id and no text
    auto trailingJunk = wavEndingWith ({ "JUNK", Bytes (2, 0) });
    trailingJunk.insert (trailingJunk.end(), { 'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4 });
    std::vector<Chunk> manyChunks (nq::audioread::maxChunksWalked + 1, Chunk { "JUNK", {} });
    const auto half = tone.size() / 2;
    auto wavCutShort = riffWave ({ { "fmt ", fmtBody (1, 1, 44100, 16) }, { "data", pcm16 (tone) } });
    wavCutShort.resize (wavCutShort.size() - half * 2);

    const std::vector<ChunkCase> cases {
        { "the fuzzed AIFF: INST claims 1.5 GB", fuzzedAiff(), ".aif", "'INST' chunk claims more bytes", 0 },
        { "AIFF: INST too long", aiffEndingWith ({ "INST", aiffInst, 0x5B000000u }), ".aif", "'INST'", 2000 },
        { "WAV: smpl too long", wavEndingWith ({ "smpl", smpl, 0xF0000000u }), ".wav", "'smpl'", 2000 },
        { "WAV: cue too long", wavEndingWith ({ "cue ", cue, 0x7FFFFFFFu }), ".wav", "'cue '", 2000 },
        { "WAV: inst too long", wavEndingWith ({ "inst", inst, 0xFFFFFFFFu }), ".wav", "'inst'", 2000 },
        { "WAV: bext too long", wavEndingWith ({ "bext", Bytes (602, 'b'), 0x7FFFFFFFu }), ".wav", "'bext'", 2000 },
        // Found by fuzzing: a count of 32,768 comments in two bytes, each read as three strings.
        { "AIFF: COMT counts more than it holds", aiffEndingWith ({ "COMT", { 0x80, 0 } }), ".aif",
          "'COMT' chunk counts more entries", 2000 },
        { "AIFF: MARK without room for its count", aiffEndingWith ({ "MARK", {} }), ".aif", "'MARK'", 2000 },
        { "RF64: smpl too long",
          rf64Wave ({ { "fmt ", fmtBody (1, 1, 44100, 16) }, { "data", pcm16 (tone) }, { "smpl", smpl, 0xF0000000u } }),
          ".wav", "'smpl'", 2000 },
        { "WAV: more chunks than are walked",
          [&]
          {
              auto chunks = manyChunks;
              chunks.insert (chunks.begin(), { "fmt ", fmtBody (1, 1, 44100, 16) });
              chunks.push_back ({ "data", pcm16 (tone) });
              return riffWave (chunks);
          }(),
          ".wav", "more than 4096 chunks", 2000 },
        { "WAV: smpl at its length", wavWith ({ "smpl", smpl }), ".wav", nullptr, 2000 },
        { "WAV: cue at its length", wavWith ({ "cue ", cue }), ".wav", nullptr, 2000 },
        { "WAV: inst of odd length, padded", wavWith ({ "inst", inst }), ".wav", nullptr, 2000 },
        { "WAV: bext at its length after the data", wavEndingWith ({ "bext", Bytes (602, 'b') }), ".wav", nullptr,
          2000 },
        { "AIFF: INST at its length", aiffEndingWith ({ "INST", aiffInst }), ".aif", nullptr, 2000 },
        { "AIFF: a comment at its length", aiffEndingWith ({ "COMT", oneComment }), ".aif", nullptr, 2000 },
        { "RF64: smpl at its length",
          rf64Wave ({ { "fmt ", fmtBody (1, 1, 44100, 16) }, { "data", pcm16 (tone) }, { "smpl", smpl } }), ".wav",
          nullptr, 2000 },
        { "WAV: a chunk past the RIFF's own end, which no reader walks", trailingJunk, ".wav", nullptr, 2000 },
        { "WAV cut short in its data", wavCutShort, ".wav", nullptr, half },
        { "AIFF cut short in its data", formAiff ({ aiffCommon (2000), aiffSound (tone, half) }), ".aif", nullptr,
          half },
    };
    nq::test::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reason = walk (c.bytes);
        if (c.damage == nullptr)
            EXPECT_TRUE (reason.isEmpty()) << reason;
        else
            EXPECT_TRUE (reason.contains (c.damage)) << reason;

        const auto file = folder / (juce::String ("sound") + c.extension);
        ASSERT_TRUE (write (file, c.bytes));

        // The sampler refuses the damaged file before it makes the framework's reader: that reader
        // would have allocated the claim, and refused the fuzzed file only after it.
        std::string error;
        const auto sampled = nq::sfz::openAudioFile (file.getFullPathName().toStdString(), error);
        if (c.damage != nullptr)
        {
            EXPECT_EQ (sampled, nullptr);
            EXPECT_EQ (error, "damaged audio file: " + reason.toStdString());
        }
        else
        {
            ASSERT_NE (sampled, nullptr) << error;
            expectTone (*sampled, tone, c.framesHeld);
        }

        // The program's reader plays what such a file holds, decoded without the framework's
        // metadata parsing.
        auto opened = nq::audioread::openAudioFile (file);
        if (c.framesHeld == 0)
        {
            EXPECT_FALSE (opened.has_value());
            continue;
        }
        ASSERT_TRUE (opened.has_value()) << opened.error().message;
        EXPECT_EQ ((*opened)->lengthInSamples, (juce::int64)c.framesHeld);
        EXPECT_EQ ((*opened)->getFormatName().endsWith ("(libsndfile)"), c.damage != nullptr)
            << (*opened)->getFormatName();
        expectTone (**opened, tone, c.framesHeld);
    }
}
} // namespace
