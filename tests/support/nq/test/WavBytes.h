#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace nq::test
{
/** Builds WAV files byte by byte, so a test can give a header any value a hostile file might. */
namespace wavbytes
{
using Bytes = std::vector<std::uint8_t>;

inline void put16 (Bytes& b, std::uint32_t v)
{
    b.push_back ((std::uint8_t)v);
    b.push_back ((std::uint8_t) (v >> 8));
}
inline void put32 (Bytes& b, std::uint32_t v)
{
    put16 (b, v & 0xFFFF);
    put16 (b, v >> 16);
}

/** One chunk; declaredSize, when set, is written instead of the body's real size. */
struct Chunk
{
    std::string id;
    Bytes body;
    std::optional<std::uint32_t> declaredSize {};
};

inline Bytes fmtBody (std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits)
{
    Bytes b;
    put16 (b, tag);
    put16 (b, channels);
    put32 (b, rate);
    put32 (b, rate * channels * bits / 8);
    put16 (b, channels * bits / 8);
    put16 (b, bits);
    return b;
}

/** Mono 16-bit PCM of the samples (-1 to 1). */
inline Bytes pcm16 (const std::vector<float>& samples)
{
    Bytes b;
    for (float s : samples)
        put16 (b, (std::uint32_t) (std::int16_t)std::lround (juce::jlimit (-1.0f, 1.0f, s) * 32767.0f) & 0xFFFF);
    return b;
}

/** Mono 32-bit float data, the values as they are (NaN and infinities included). */
inline Bytes float32 (const std::vector<float>& samples)
{
    Bytes b;
    for (float s : samples)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &s, 4);
        put32 (b, bits);
    }
    return b;
}

inline Bytes riffWave (const std::vector<Chunk>& chunks)
{
    Bytes b { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E' };
    for (const auto& chunk : chunks)
    {
        b.insert (b.end(), chunk.id.begin(), chunk.id.end());
        put32 (b, chunk.declaredSize.value_or ((std::uint32_t)chunk.body.size()));
        b.insert (b.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2 != 0)
            b.push_back (0);
    }
    const auto riffSize = (std::uint32_t) (b.size() - 8);
    std::memcpy (b.data() + 4, &riffSize, 4); // little-endian machine
    return b;
}

/** A mono 16-bit WAV of the samples at the rate, with the given chunks between format and data. */
inline Bytes monoWav (const std::vector<float>& samples, std::uint32_t rate, const std::vector<Chunk>& extra = {})
{
    std::vector<Chunk> chunks { { "fmt ", fmtBody (1, 1, rate, 16) } };
    chunks.insert (chunks.end(), extra.begin(), extra.end());
    chunks.push_back ({ "data", pcm16 (samples) });
    return riffWave (chunks);
}

inline bool write (const juce::File& file, const Bytes& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}

/** A sine of the frequency at the rate, at amplitude 0.5. */
inline std::vector<float> sine (int length, double frequency, double rate)
{
    std::vector<float> s ((size_t)length);
    for (int i = 0; i < length; ++i)
        s[(size_t)i] = 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return s;
}
} // namespace wavbytes
} // namespace nq::test
