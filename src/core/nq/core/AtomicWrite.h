#pragma once

#include "nq/core/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace nq::core
{
/** The system calls through which every file of ours reaches the disk. Tests hand in their own
    (a disk that fills after N bytes, a flush that fails) instead of the real ones. Any thread. */
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls() = default;
    /** As ::write: the number of bytes taken, or -1 with errno set. */
    virtual ssize_t write (int fd, const void* data, std::size_t size);
    /** As ::fsync: 0, or -1 with errno set. */
    virtual int fsync (int fd);
    /** As ::rename: 0, or -1 with errno set. */
    virtual int rename (const char* from, const char* to);
};

/** The calls every write goes through: the real ones, unless a test has put its own in place. */
FileSystemCalls& systemFileCalls();

/** Puts a test's calls in place of the real ones for the whole process while it lives, so that a
    service's own writes meet a full disk. Tests only; not nested across threads. */
class ScopedFileSystemCalls
{
public:
    explicit ScopedFileSystemCalls (FileSystemCalls& replacement);
    ~ScopedFileSystemCalls();
    ScopedFileSystemCalls (const ScopedFileSystemCalls&) = delete;
    ScopedFileSystemCalls& operator= (const ScopedFileSystemCalls&) = delete;

private:
    FileSystemCalls* previous;
};

/** A file written beside its target and moved over it only once it is complete: the target is
    either the old file or the whole new one, also after a kill or a power cut. Until commit,
    bytes go to a hidden temporary in the target's folder; the destructor removes that temporary
    unless commit succeeded. Every error's message is the reason in English words ("the disk is
    full"), for the caller to translate and append to its own message. Not thread-safe. */
class AtomicFile
{
public:
    explicit AtomicFile (std::filesystem::path target, FileSystemCalls& calls = systemFileCalls());
    ~AtomicFile();
    AtomicFile (const AtomicFile&) = delete;
    AtomicFile& operator= (const AtomicFile&) = delete;

    /** Creates the temporary. Fails when the folder is missing, read-only, not ours, or the path too long. */
    Result<void> open();
    /** Appends bytes to the temporary; every byte is written or the reason is returned. */
    Result<void> write (std::string_view bytes);
    /** Moves the write position (a writer going back to fill in a header it could only finish last). */
    Result<void> seek (std::int64_t position);
    /** Flushes the temporary to the disk, moves it over the target and flushes the folder. */
    Result<void> commit();

    const std::filesystem::path& getTarget() const noexcept { return target; }
    /** Where the bytes are until commit (for reading them back first); empty when not open. */
    const std::filesystem::path& getTemporary() const noexcept { return temporary; }

private:
    Result<void> failAndDiscard (int errorNumber);
    void discard() noexcept;

    std::filesystem::path target;
    std::filesystem::path temporary;
    FileSystemCalls& calls;
    int fd = -1;
    bool failed = false;
};

/** Writes the bytes to the target atomically (see AtomicFile); 0 bytes make an empty file. */
Result<void> writeFileAtomically (const std::filesystem::path& target, std::string_view bytes,
                                  FileSystemCalls& calls = systemFileCalls());

/** Copies a regular file to the target atomically; the target is replaced only by a whole copy.
    A source that is not a regular file (a FIFO, a device, a folder) is refused unread. */
Result<void> copyFileAtomically (const std::filesystem::path& source, const std::filesystem::path& target,
                                 FileSystemCalls& calls = systemFileCalls());

/** A fresh name beside the target for a file that another writer fills (an audio render): hidden, and
    recognised by removeLeftoverTemporaries when the process dies before it is moved into place. */
std::filesystem::path temporaryPathFor (const std::filesystem::path& target);

/** Syncs a file that a writer has completed, moves it over the target and syncs the folder: the last
    steps of AtomicFile for a file written some other way. The finished file is removed on failure. */
Result<void> moveFinishedFileOver (const std::filesystem::path& finished, const std::filesystem::path& target,
                                   FileSystemCalls& calls = systemFileCalls());

/** Creates the folder and any missing parents; an existing folder is success. The error's message is
    the reason in English words ("a file of that name is in the way", "no permission to write there"). */
Result<void> createFolder (const std::filesystem::path& folder);

/** The reason of a failed file operation in English words, for an errno value. */
std::string describeFileError (int errorNumber);

/** True for the name of a temporary an AtomicFile leaves only when its process died mid-write. */
bool isLeftoverTemporaryName (std::string_view fileName);

/** Removes, directly inside the folder, the temporaries of writers that are no longer running;
    a temporary of a live process (another instance saving right now) stays. */
void removeLeftoverTemporaries (const std::filesystem::path& folder);

/** Makes a write beyond the file-size limit (ulimit -f) fail with EFBIG instead of killing the
    process with SIGXFSZ, so that it is reported like a full disk. Call once at start-up. */
void treatFileSizeLimitAsWriteError();
} // namespace nq::core
