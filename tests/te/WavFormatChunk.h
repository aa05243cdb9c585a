#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace nq::te::test
{
/** A WAV file's fmt chunk as other programs see it. */
struct WavFormatChunk
{
    int tag = 0; // 0: no fmt chunk
    juce::uint32 size = 0;
    int extensionSize = -1; // cbSize; -1 when the chunk has no room for it
    bool hasFact = false;
};

inline WavFormatChunk wavFormatChunkOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    WavFormatChunk found;
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = juce::ByteOrder::littleEndianInt (data + at + 4);
        if (std::memcmp (data + at, "fmt ", 4) == 0 && size >= 16 && at + 8 + size <= bytes.getSize())
        {
            found.tag = juce::ByteOrder::littleEndianShort (data + at + 8);
            found.size = size;
            found.extensionSize = size >= 18 ? juce::ByteOrder::littleEndianShort (data + at + 8 + 16) : -1;
        }
        found.hasFact = found.hasFact || std::memcmp (data + at, "fact", 4) == 0;
        at += 8 + size + (size & 1);
    }
    return found;
}

/** What `sox --i` warns about the file (its lines with "WARN"); empty when it reads it cleanly. */
inline juce::String soxWarningsAbout (const juce::File& file)
{
    juce::ChildProcess sox;
    if (!sox.start (juce::StringArray { "sox", "--i", file.getFullPathName() },
                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "sox did not start";
    juce::StringArray lines;
    lines.addLines (sox.readAllProcessOutput());
    juce::String warnings;
    for (const auto& line : lines)
        if (line.contains ("WARN") || line.contains ("FAIL"))
            warnings << line << "\n";
    return warnings;
}
} // namespace nq::te::test
