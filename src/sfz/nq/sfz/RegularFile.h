#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace juce
{
class InputStream;
}

namespace nq::sfz
{
/** A file opened once and found to be a regular file. Everything read from a
    sample at load time goes through this one descriptor, so the file that was
    checked is the file that is read, whatever happens to its path meanwhile.
    Any thread; one owner. */
class RegularFile
{
public:
    /** Opens path without blocking (a FIFO with no writer returns at once); a
        closed handle, with a reason in error, unless it is a regular file. */
    static RegularFile open (const std::filesystem::path& path, std::string& error);

    RegularFile() = default;
    ~RegularFile();
    RegularFile (RegularFile&& other) noexcept;
    RegularFile& operator= (RegularFile&& other) noexcept;
    RegularFile (const RegularFile&) = delete;
    RegularFile& operator= (const RegularFile&) = delete;

    bool isOpen() const noexcept { return fd >= 0; }
    int descriptor() const noexcept { return fd; }
    /** The size when it was opened. */
    std::int64_t size() const noexcept { return bytes; }

    /** Reads up to count bytes at position; the bytes read (fewer at the end), -1 on an error. */
    std::int64_t readAt (std::int64_t position, void* to, std::size_t count) const noexcept;

    /** A stream of the file for JUCE's readers, which own and delete their
        stream: it reads through a duplicate of the descriptor. Null when the
        system has no descriptor left. */
    std::unique_ptr<juce::InputStream> createStream() const;

private:
    int fd = -1;
    std::int64_t bytes = 0;
};
} // namespace nq::sfz
