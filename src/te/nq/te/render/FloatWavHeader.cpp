#include "nq/te/render/FloatWavHeader.h"

#include <array>
#include <cstring>

namespace nq::te
{
namespace
{
// RIFF header, a JUNK chunk of 52 bytes (room for a larger header later), then the 16-byte fmt chunk
constexpr size_t shortHeaderBytes = 12 + 8 + 52 + 8 + 16;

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
    std::array<juce::uint8, shortHeaderBytes> header {};
    {
        juce::FileInputStream in (file);
        if (!in.openedOk() || in.read (header.data(), (int)header.size()) != (int)header.size())
            return true;
    }
    const auto* h = header.data();
    const bool framed = std::memcmp (h, "RIFF", 4) == 0 && std::memcmp (h + 8, "WAVE", 4) == 0 && std::memcmp (h + 12, "JUNK", 4) == 0 && juce::ByteOrder::littleEndianInt (h + 16) == 52 && std::memcmp (h + 72, "fmt ", 4) == 0 && juce::ByteOrder::littleEndianInt (h + 76) == 16;
    if (!framed)
        return true;
    const auto* fmt = h + 80;
    const int tag = juce::ByteOrder::littleEndianShort (fmt);
    const int channels = juce::ByteOrder::littleEndianShort (fmt + 2);
    const int bits = juce::ByteOrder::littleEndianShort (fmt + 14);
    if (tag != 3 || bits != 32 || (channels != 1 && channels != 2))
        return true;

    // same total size: the JUNK chunk gives up 24 bytes to the fmt chunk's extension
    std::array<juce::uint8, shortHeaderBytes> patched {};
    auto* p = patched.data();
    std::memcpy (p, h, 12);
    std::memcpy (p + 12, "JUNK", 4);
    putInt (p + 16, 28);
    std::memcpy (p + 48, "fmt ", 4);
    putInt (p + 52, 40);
    auto* ext = p + 56;
    putShort (ext, 0xfffe);
    std::memcpy (ext + 2, fmt + 2, 14); // channels, rate, bytes per second, block align, bits
    putShort (ext + 16, 22);
    putShort (ext + 18, 32);
    putInt (ext + 20, channels == 1 ? 0x4u : 0x3u); // front centre, or front left and right
    static constexpr juce::uint8 floatSubFormat[16] { 0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    std::memcpy (ext + 24, floatSubFormat, 16);

    juce::FileOutputStream out (file);
    if (!out.openedOk() || !out.setPosition (0))
        return false;
    out.write (patched.data(), patched.size());
    out.flush();
    return !out.getStatus().failed();
}
} // namespace nq::te
