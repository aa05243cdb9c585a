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

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

    /** The size the file had when opened. */
    std::int64_t fileSize() const noexcept { return size; }
    /** Reads exactly count bytes at offset without moving the position; false when short. */
    bool readAt (std::int64_t offset, void* dest, size_t count) const;

private:
    GuardedFileStream (int descriptor, juce::int64 size);

    int fd = -1;
    juce::int64 size = 0; // as it was when opened: a file growing later reads no further
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (GuardedFileStream)
};
} // namespace nq::audioread
