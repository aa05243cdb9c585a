/*
 * Opens a path, keeps the descriptor only when it is a regular file, and serves reads by explicit
 * position. readAt and the streams from createStream share one loop over pread, which leaves the
 * descriptor's file offset alone, so reads need no order among themselves. Each stream owns a
 * duplicate descriptor and can outlive the RegularFile it came from.
 */
#include "nq/sfz/RegularFile.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <utility>

namespace nq::sfz
{
namespace
{
std::int64_t readFully (int fd, std::int64_t position, void* to, std::size_t count) noexcept
{
    std::size_t got = 0;
    // pread may return less than asked before the end, so it is called until count is reached or
    // it gives 0. An error after some bytes still returns -1.
    while (got < count)
    {
        const auto n = ::pread (fd, static_cast<char*> (to) + got, count - got,
                                static_cast<off_t> (position + static_cast<std::int64_t> (got)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t> (n);
    }
    return static_cast<std::int64_t> (got);
}

/** Reads by position, so streams over duplicates of one descriptor never move each other. */
class DescriptorStream : public juce::InputStream
{
public:
    DescriptorStream (int descriptorToOwn, std::int64_t sizeWhenOpened) : fd (descriptorToOwn), size (sizeWhenOpened) {}
    ~DescriptorStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // A position past the end is kept: reads there give 0 bytes and isExhausted is true.
        position = std::max<juce::int64> (0, newPosition);
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        if (maxBytesToRead <= 0)
            return 0;
        const auto n = readFully (fd, position, destBuffer, static_cast<std::size_t> (maxBytesToRead));
        if (n <= 0)
            return 0;
        position += n;
        return static_cast<int> (n);
    }

private:
    const int fd;
    const std::int64_t size;
    juce::int64 position = 0;
};
} // namespace

RegularFile RegularFile::open (const std::filesystem::path& path, std::string& error)
{
    RegularFile file;
    file.fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.fd < 0)
    {
        error = errno == ENOENT ? "file not found" : "cannot open the file";
        return file;
    }
    struct stat info
    {
    };
    if (::fstat (file.fd, &info) != 0 || !S_ISREG (info.st_mode))
    {
        // file already owns the descriptor, so this early return closes it through the destructor.
        error = "not a regular file";
        return {};
    }
    file.bytes = static_cast<std::int64_t> (info.st_size);
    return file;
}

RegularFile::~RegularFile()
{
    if (fd >= 0)
        ::close (fd);
}

// The source is left at -1, so only one destructor closes the descriptor.
RegularFile::RegularFile (RegularFile&& other) noexcept : fd (std::exchange (other.fd, -1)), bytes (other.bytes) {}

RegularFile& RegularFile::operator= (RegularFile&& other) noexcept
{
    // Without this test, moving a file onto itself would close the descriptor and then keep its
    // stale number.
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);
        fd = std::exchange (other.fd, -1);
        bytes = other.bytes;
    }
    return *this;
}

std::int64_t RegularFile::readAt (std::int64_t position, void* to, std::size_t count) const noexcept
{
    return position < 0 ? -1 : readFully (fd, position, to, count);
}

std::unique_ptr<juce::InputStream> RegularFile::createStream() const
{
    const int copy = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    return std::make_unique<DescriptorStream> (copy, bytes);
}
} // namespace nq::sfz
