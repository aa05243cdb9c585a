/*
 * Serves one open descriptor in two ways: readAt gives header checks the raw bytes, while read
 * gives a decoder the stream from start on, with one size field optionally overlaid. Both use
 * pread with explicit offsets, so neither disturbs the other. Positions are held as file offsets
 * and converted to stream offsets at the interface.
 */
#include "nq/audioread/GuardedFileStream.h"
#include "nq/audioread/Refusal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nq::audioread
{
core::Result<std::unique_ptr<GuardedFileStream>> GuardedFileStream::open (const juce::File& file)
{
    // Non-blocking, so a FIFO put in the file's place cannot hang the open; checked on what was opened.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? refuse (TRANS ("the file does not exist"), core::ErrorCode::notFound)
                               : refuse (TRANS ("the file cannot be opened"), core::ErrorCode::fileAccess);
    struct stat info
    {
    };
    if (::fstat (descriptor, &info) != 0 || !S_ISREG (info.st_mode))
    {
        ::close (descriptor);
        return refuse (TRANS ("it is not a regular file"));
    }
    // From here the object owns the descriptor and its destructor closes it; the refusal above has
    // to close it by hand.
    return std::unique_ptr<GuardedFileStream> (new GuardedFileStream (descriptor, (juce::int64)info.st_size));
}

GuardedFileStream::GuardedFileStream (int descriptor, juce::int64 fileSize) : fd (descriptor), size (fileSize) {}

GuardedFileStream::~GuardedFileStream() { ::close (fd); }

int GuardedFileStream::read (void* destBuffer, int maxBytesToRead)
{
    const auto wanted = (juce::int64)juce::jlimit (0, std::numeric_limits<int>::max(), maxBytesToRead);
    const auto count = (size_t)std::min (wanted, std::max<juce::int64> (0, size - position));
    size_t done = 0;
    while (done < count)
    {
        const auto got =
            ::pread (fd, static_cast<char*> (destBuffer) + done, count - done, (off_t)(position + (juce::int64)done));
        if (got < 0 && errno == EINTR)
            continue;
        // An error or an early end, as when the file has shrunk, gives a short read rather than a
        // failure.
        if (got <= 0)
            break;
        done += (size_t)got;
    }
    // Must run before position advances, since it maps file offsets to buffer indexes. A field at
    // 60 may straddle two reads of 64 bytes: the first gets its bytes 0 to 3 at indexes 60 to 63,
    // the next gets bytes 4 to 7 at indexes 0 to 3.
    for (std::int64_t i = 0; replacedAt >= 0 && i < 8; ++i)
        if (const auto at = replacedAt + i - position; at >= 0 && at < (std::int64_t)done)
            static_cast<std::uint8_t*> (destBuffer)[at] = replacement[i];
    position += (juce::int64)done;
    return (int)done;
}

void GuardedFileStream::startAt (std::int64_t offset)
{
    start = juce::jlimit<juce::int64> (0, size, offset);
    position = start;
}

void GuardedFileStream::replaceSizeField (std::int64_t offset, std::int64_t value)
{
    replacedAt = offset;
    for (int i = 0; i < 8; ++i)
        replacement[i] = (std::uint8_t) ((std::uint64_t)value >> (56 - 8 * i));
}

bool GuardedFileStream::setPosition (juce::int64 newPosition)
{
    // A target out of range still moves the position, to the nearest limit, and returns false:
    // with start 100 and size 1000, asking for 950 lands on 1000.
    position = juce::jlimit<juce::int64> (start, size, start + newPosition);
    return position == start + newPosition;
}

bool GuardedFileStream::readAt (std::int64_t offset, void* dest, size_t count) const
{
    if (offset < 0 || offset + (std::int64_t)count > size)
        return false;
    size_t done = 0;
    while (done < count)
    {
        const auto got =
            ::pread (fd, static_cast<char*> (dest) + done, count - done, (off_t)(offset + (std::int64_t)done));
        if (got < 0 && errno == EINTR)
            continue;
        // Unlike read, a short result is a failure here, and dest may already be partly filled.
        if (got <= 0)
            return false;
        done += (size_t)got;
    }
    return true;
}
} // namespace nq::audioread
