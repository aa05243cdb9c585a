#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace nq::audioread
{
/** A file opened once and read by position: what is checked is what is read. Only regular
    files open (a FIFO or a device is refused without blocking); any thread, one at a time. */
class GuardedFileStream final : public juce::InputStream
{
public:
    /** The stream, or the reason it cannot be read (translated). */
    static core::Result<std::unique_ptr<GuardedFileStream>> open (const juce::File& file);
    ~GuardedFileStream() override;

    juce::int64 getTotalLength() override { return size - start; }
    bool isExhausted() override { return position >= size; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position - start; }
    bool setPosition (juce::int64 newPosition) override;

    /** The size the file had when opened. */
    std::int64_t fileSize() const noexcept { return size; }
    /** Reads exactly count bytes at offset without moving the position; false when short. */
    bool readAt (std::int64_t offset, void* dest, size_t count) const;
    /** Makes read() deliver value, big-endian, in the 8 bytes at offset instead of what the file
        holds there: a size field made true for a decoder. readAt still reads the file as it is. */
    void replaceSizeField (std::int64_t offset, std::int64_t value);
    /** Makes the stream begin at offset: read() and its positions see the file from there on (a
        decoder that finds its first frame only at the start). readAt still reads the whole file. */
    void startAt (std::int64_t offset);

private:
    GuardedFileStream (int descriptor, juce::int64 size);

    int fd = -1;
    juce::int64 size = 0; // as it was when opened: a file growing later reads no further
    juce::int64 position = 0; // in the file, from start on
    juce::int64 start = 0;
    std::int64_t replacedAt = -1; // where read() delivers `replacement` instead of the file's bytes
    std::uint8_t replacement[8] {};

    JUCE_DECLARE_NON_COPYABLE (GuardedFileStream)
};
} // namespace nq::audioread
