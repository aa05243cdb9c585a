#pragma once

#include "nq/core/AtomicWrite.h"

#include <algorithm>
#include <cerrno>

namespace nq::test
{
/** A disk with room for a given number of bytes, counted over every write made while it is in place;
    beyond that every write fails with ENOSPC, as a full file system's do (or with the error given:
    EFBIG for the file-size limit). */
class FillingDisk : public core::FileSystemCalls
{
public:
    explicit FillingDisk (std::size_t room, int error = ENOSPC) : left (room), failure (error) {}

    ssize_t write (int fd, const void* data, std::size_t size) override
    {
        if (left == 0)
        {
            errno = failure;
            return -1;
        }
        const auto taken = std::min (size, left);
        left -= taken;
        return FileSystemCalls::write (fd, data, taken);
    }

private:
    std::size_t left;
    int failure;
};

/** Puts a filling disk in place of the real one for every write of the process while it lives. */
class FullDisk
{
public:
    explicit FullDisk (std::size_t room = 0, int error = ENOSPC) : disk (room, error), scope (disk) {}

private:
    FillingDisk disk;
    core::ScopedFileSystemCalls scope;
};
} // namespace nq::test
