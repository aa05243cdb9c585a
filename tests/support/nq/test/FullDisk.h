#pragma once

#include "nq/core/AtomicWrite.h"

#include <algorithm>
#include <cerrno>

namespace nq::test
{
/** A disk with room for a given number of bytes, counted over every write made while it is in place;
    beyond that every write fails with ENOSPC, as a full file system's do. */
class FillingDisk : public core::FileSystemCalls
{
public:
    explicit FillingDisk (std::size_t room) : left (room) {}

    ssize_t write (int fd, const void* data, std::size_t size) override
    {
        if (left == 0)
        {
            errno = ENOSPC;
            return -1;
        }
        const auto taken = std::min (size, left);
        left -= taken;
        return FileSystemCalls::write (fd, data, taken);
    }

private:
    std::size_t left;
};

/** Puts a filling disk in place of the real one for every write of the process while it lives. */
class FullDisk
{
public:
    explicit FullDisk (std::size_t room = 0) : disk (room), scope (disk) {}

private:
    FillingDisk disk;
    core::ScopedFileSystemCalls scope;
};
} // namespace nq::test
