#include "nq/te/core/FloatWavHeader.h"

#include <array>
#include <cstring>

namespace nq::te
{
namespace
{
// What the framework writes: the RIFF header, a JUNK chunk of 52 bytes (room for a larger header),
// the 16-byte fmt chunk, then the data chunk's header.
constexpr size_t junkBytes = 52;
constexpr size_t headerBytes = 12 + 8 + junkBytes + 8 + 16 + 8;
// Ours in the same room: a smaller JUNK chunk, the 18-byte fmt chunk and the fact chunk.
constexpr size_t ourJunkBytes = junkBytes - 2 - 12;

void putShort (juce::uint8* at, int value)
{
    at[0] = (juce::uint8) (value & 0xff);
    at[1] = (juce::uint8) ((value >> 8) & 0xff);
}

void putInt (juce::uint8* at, juce::uint32 value)
{
    for (int b = 0; b < 4; ++b)
        at[b] = (juce::uint8) (value >> (8 * b));
}
} // namespace

bool completeFloatWavHeader (const juce::File& file)
{
    std::array<juce::uint8, headerBytes> header {};
    {
        juce::FileInputStream in (file);
        if (!in.openedOk() || in.read (header.data(), (int)header.size()) != (int)header.size())
            return true;
    }
    const auto* h = header.data();
    const bool framed = std::memcmp (h, "RIFF", 4) == 0 && std::memcmp (h + 8, "WAVE", 4) == 0 &&
                        std::memcmp (h + 12, "JUNK", 4) == 0 &&
                        juce::ByteOrder::littleEndianInt (h + 16) == junkBytes &&
                        std::memcmp (h + 72, "fmt ", 4) == 0 && juce::ByteOrder::littleEndianInt (h + 76) == 16 &&
                        std::memcmp (h + 96, "data", 4) == 0;
    if (!framed)
        return true;
    const auto* fmt = h + 80;
    const int tag = juce::ByteOrder::littleEndianShort (fmt);
    const int blockAlign = juce::ByteOrder::littleEndianShort (fmt + 12);
    const int bits = juce::ByteOrder::littleEndianShort (fmt + 14);
    if (tag != 3 || bits != 32 || blockAlign <= 0)
        return true;
    const auto frames = juce::ByteOrder::littleEndianInt (h + 100) / (juce::uint32)blockAlign;

    // The same total size, so the data chunk stays where it is.
    std::array<juce::uint8, headerBytes> patched {};
    auto* p = patched.data();
    std::memcpy (p, h, 12);
    std::memcpy (p + 12, "JUNK", 4);
    putInt (p + 16, (juce::uint32)ourJunkBytes);
    auto* at = p + 20 + ourJunkBytes;
    std::memcpy (at, "fmt ", 4);
    putInt (at + 4, 18);
    std::memcpy (at + 8, fmt, 16);
    putShort (at + 24, 0); // cbSize: no extension
    std::memcpy (at + 26, "fact", 4);
    putInt (at + 30, 4);
    putInt (at + 34, frames);
    std::memcpy (at + 38, h + 96, 8); // the data chunk's header as it was
    jassert (at + 46 == p + headerBytes);

    juce::FileOutputStream out (file);
    if (!out.openedOk() || !out.setPosition (0))
        return false;
    out.write (patched.data(), patched.size());
    out.flush();
    return !out.getStatus().failed();
}
} // namespace nq::te
