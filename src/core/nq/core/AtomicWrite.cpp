/*
 * Writes files so that a reader of the target meets the old content or the complete new one.
 * AtomicFile goes through open, write (with seek as needed) and commit: the bytes gather in a
 * temporary beside the target, are synced, and one rename puts them in place. The free functions
 * build on that class or repeat its last steps for a file written elsewhere. A write, seek or
 * rename that fails goes through failAndDiscard, which deletes the temporary and bars the object
 * from further use. The temporary's name carries the writer's process id, by which
 * removeLeftoverTemporaries tells abandoned files from those in use.
 */
#include "nq/core/AtomicWrite.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nq::core
{
namespace fs = std::filesystem;

namespace
{
constexpr std::string_view temporarySuffix = ".nqtmp";
// A long target name must still leave room for the temporary's own name within NAME_MAX.
constexpr std::size_t longestNamePart = 120;

// Shared by the process's threads, so two of them writing the same target at once get different
// temporaries.
std::atomic<unsigned> temporaryCounter { 0 };

std::string shortenedName (const std::string& name)
{
    if (name.size() <= longestNamePart)
        return name;
    // name[end] is the first byte dropped. When a two-byte character sits at bytes 119 and 120,
    // name[120] is a continuation byte, so end steps back to 119 and the whole character goes.
    auto end = longestNamePart;
    while (end > 0 && (static_cast<unsigned char> (name[end]) & 0xc0) == 0x80) // not inside a UTF-8 sequence
        --end;
    return name.substr (0, end);
}

// ".<name>.<pid>.<n>.nqtmp": hidden, and never ending in the extension the target's readers look for.
fs::path temporaryNameFor (const fs::path& target)
{
    auto name = "." + shortenedName (target.filename().string()) + "." + std::to_string (::getpid()) + "." +
                std::to_string (temporaryCounter.fetch_add (1)) + std::string (temporarySuffix);
    return target.parent_path() / name;
}

// The process id in a temporary's name, or -1 for another name. ".song.wav.4242.0.nqtmp" loses its
// suffix, then its counter, and what follows the last dot left is 4242.
int writerProcessOf (std::string_view fileName)
{
    if (!isLeftoverTemporaryName (fileName))
        return -1;
    auto rest = fileName.substr (0, fileName.size() - temporarySuffix.size());
    rest = rest.substr (0, rest.rfind ('.')); // drop the counter
    const auto dot = rest.rfind ('.');
    return std::atoi (std::string (rest.substr (dot + 1)).c_str());
}

bool isDigits (std::string_view text)
{
    // Without this, a name with nothing between two dots would pass as one with a number there.
    if (text.empty())
        return false;
    for (auto c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

Result<void> fileError (int errorNumber) { return fail (ErrorCode::fileAccess, describeFileError (errorNumber)); }

// Makes a rename in this folder durable: the entry naming a file belongs to the folder, and
// syncing the file alone need not store it. Returns 0 or an errno value.
int syncFolder (const fs::path& folder, FileSystemCalls& calls)
{
    // A target given as a bare file name has an empty parent path, which stands for the current
    // folder.
    const int dir = ::open (folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno;
    const int result = calls.fsync (dir) == 0 ? 0 : errno;
    ::close (dir);
    // Some file systems cannot sync a folder at all; the rename is as durable as they allow.
    return result == EINVAL || result == ENOTSUP ? 0 : result;
}
} // namespace

ssize_t FileSystemCalls::write (int fd, const void* data, std::size_t size) { return ::write (fd, data, size); }

int FileSystemCalls::fsync (int fd) { return ::fsync (fd); }

int FileSystemCalls::rename (const char* from, const char* to) { return ::rename (from, to); }

namespace
{
FileSystemCalls realCalls;
// Read by any writing thread, set only by a test around the writes it watches.
std::atomic<FileSystemCalls*> currentCalls { &realCalls };
} // namespace

// The acquire pairs with the release in ScopedFileSystemCalls, so a thread that sees a replacement
// also sees it fully built. An AtomicFile keeps the reference it was given, so a later swap does
// not reach it.
FileSystemCalls& systemFileCalls() { return *currentCalls.load (std::memory_order_acquire); }

ScopedFileSystemCalls::ScopedFileSystemCalls (FileSystemCalls& replacement)
    : previous (currentCalls.exchange (&replacement, std::memory_order_acq_rel))
{
}

// Puts back what its own constructor found, so nested scopes must end in the reverse order of
// their start.
ScopedFileSystemCalls::~ScopedFileSystemCalls() { currentCalls.store (previous, std::memory_order_release); }

//==============================================================================
AtomicFile::AtomicFile (fs::path targetFile, FileSystemCalls& fileCalls)
    : target (std::move (targetFile)), calls (fileCalls)
{
}

AtomicFile::~AtomicFile() { discard(); }

Result<void> AtomicFile::open()
{
    // A failed write bars the object from being opened again; a failed open does not set the flag.
    if (fd >= 0 || failed)
        return fail (ErrorCode::invalidRequest, "the file is already being written");

    struct stat existing
    {
    };
    // A folder in the target's place is refused here, before any bytes are written, rather than by
    // the rename at the end.
    const bool targetExists = ::stat (target.c_str(), &existing) == 0;
    if (targetExists && S_ISDIR (existing.st_mode))
        return fileError (EISDIR);

    // O_EXCL refuses a name that exists, perhaps left by a dead process with the same id; the next
    // turn then takes a new counter value. Another error ends the attempts.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = temporaryNameFor (target);
        fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
        {
            const int reason = errno;
            // Nothing was created, so discard must find no name to unlink.
            temporary.clear();
            // The temporary's name is longer than the target's: report what the target's own path meets.
            return fileError (reason == ENAMETOOLONG || target.string().size() >= PATH_MAX ? ENAMETOOLONG : reason);
        }
    }
    if (fd < 0)
        return fileError (EEXIST);

    // A replaced file keeps who may read it.
    if (targetExists)
        (void)::fchmod (fd, existing.st_mode & 07777);
    return {};
}

Result<void> AtomicFile::write (std::string_view bytes)
{
    if (fd < 0)
        return fail (ErrorCode::invalidRequest, failed ? "an earlier write failed" : "the file is not open");

    // The system may take fewer bytes than offered: of 10 bytes with 4 taken, the next turn offers
    // the last 6. Empty input makes no call and succeeds.
    while (!bytes.empty())
    {
        const auto written = calls.write (fd, bytes.data(), bytes.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return failAndDiscard (errno);
        }
        if (written == 0) // a write that takes nothing would loop for ever
            return failAndDiscard (ENOSPC);
        bytes.remove_prefix (static_cast<std::size_t> (written));
    }
    return {};
}

Result<void> AtomicFile::seek (std::int64_t position)
{
    if (fd < 0)
        return fail (ErrorCode::invalidRequest, failed ? "an earlier write failed" : "the file is not open");
    // A failed seek gives up the whole file, since later bytes would land at the wrong position.
    if (position < 0 || ::lseek (fd, static_cast<off_t> (position), SEEK_SET) < 0)
        return failAndDiscard (position < 0 ? EINVAL : errno);
    return {};
}

// The order matters: syncing before the rename keeps a power cut from leaving the target's name on
// data that never reached the disk, and the folder's sync afterwards secures the rename itself.
Result<void> AtomicFile::commit()
{
    if (fd < 0)
        return fail (ErrorCode::invalidRequest, failed ? "an earlier write failed" : "the file is not open");

    // Space may only run out when the data reaches the disk: the sync and the close are checked too.
    if (calls.fsync (fd) != 0)
        return failAndDiscard (errno);
    const int closing = fd;
    // Cleared before the close, so that discard cannot close the same descriptor again when close
    // reports an error.
    fd = -1;
    if (::close (closing) != 0)
        return failAndDiscard (errno);

    if (calls.rename (temporary.c_str(), target.c_str()) != 0)
        return failAndDiscard (errno);
    // The temporary's name no longer exists; clearing it leaves the destructor nothing to unlink.
    temporary.clear();

    // The target is already the new file here; an error says that the rename may not survive a
    // power cut.
    if (const int reason = syncFolder (target.parent_path(), calls); reason != 0)
        return fileError (reason);
    return {};
}

// Takes the reason by value, so the close and unlink in discard cannot change the errno the caller
// passed.
Result<void> AtomicFile::failAndDiscard (int errorNumber)
{
    discard();
    failed = true;
    return fileError (errorNumber);
}

void AtomicFile::discard() noexcept
{
    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }
    if (!temporary.empty())
    {
        ::unlink (temporary.c_str());
        temporary.clear();
    }
}

//==============================================================================
Result<void> writeFileAtomically (const fs::path& target, std::string_view bytes, FileSystemCalls& calls)
{
    // An early return below leaves the removal of the temporary to this object's destructor.
    AtomicFile file (target, calls);
    if (auto opened = file.open(); !opened)
        return opened;
    if (auto written = file.write (bytes); !written)
        return written;
    return file.commit();
}

Result<void> copyFileAtomically (const fs::path& source, const fs::path& target, FileSystemCalls& calls)
{
    // Non-blocking, so that a FIFO named as the source cannot hang the copy before it is refused.
    const int in = ::open (source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) // the reasons of the target's folder would mislead here
        return fail (ErrorCode::fileAccess, errno == ENOENT   ? "the file to copy does not exist"
                                            : errno == EACCES ? "the file to copy cannot be read"
                                                              : describeFileError (errno));
    struct stat status
    {
    };
    // Checks the opened descriptor, not the path, so the file judged is the one that is read.
    if (::fstat (in, &status) != 0 || !S_ISREG (status.st_mode))
    {
        ::close (in);
        return fail (ErrorCode::unsupportedContent, "it is not a regular file");
    }

    AtomicFile file (target, calls);
    auto result = file.open();
    std::string buffer (256 * 1024, '\0');
    // A failed open skips the loop; a failed read or write ends it with the reason in result, and
    // the missing commit leaves the target as it was.
    while (result)
    {
        const auto got = ::read (in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            result = fileError (errno);
            break;
        }
        if (got == 0)
            break;
        result = file.write ({ buffer.data(), static_cast<std::size_t> (got) });
    }
    ::close (in);
    if (!result)
        return result;
    return file.commit();
}

fs::path temporaryPathFor (const fs::path& target) { return temporaryNameFor (target); }

Result<void> moveFinishedFileOver (const fs::path& finished, const fs::path& target, FileSystemCalls& calls)
{
    const auto discard = [&finished] (int reason)
    {
        ::unlink (finished.c_str());
        return fileError (reason);
    };
    const int fd = ::open (finished.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fileError (errno);
    // Syncing through this read-only descriptor covers the file's data, whichever descriptor wrote
    // it.
    if (calls.fsync (fd) != 0)
    {
        const int reason = errno;
        ::close (fd);
        return discard (reason);
    }
    ::close (fd);
    if (calls.rename (finished.c_str(), target.c_str()) != 0)
        return discard (errno);
    if (const int reason = syncFolder (target.parent_path(), calls); reason != 0)
        return fileError (reason);
    return {};
}

Result<void> createFolder (const fs::path& folder)
{
    std::error_code error;
    fs::create_directories (folder, error);
    if (!error && fs::is_directory (folder, error))
        return {};
    // Without an error code the path exists but is no folder, so EEXIST stands in as the reason.
    const int reason = error ? error.value() : EEXIST;
    // mkdir says "exists" when a file, not a folder, has the name
    return fail (ErrorCode::fileAccess, reason == EEXIST || reason == ENOTDIR ? "a file of that name is in the way"
                                                                              : describeFileError (reason));
}

// The wording assumes a write to the target, which is why copyFileAtomically words a missing or
// unreadable source itself.
std::string describeFileError (int errorNumber)
{
    switch (errorNumber)
    {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EFBIG: return "the file is larger than the size limit allows";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "no permission to write there";
        case ENAMETOOLONG: return "the path is too long";
        case ENOENT: return "the folder does not exist";
        case ENOTDIR: return "a part of the path is not a folder";
        case EISDIR: return "a folder of that name is in the way";
        case EIO: return "the disk reported an input/output error";
        default: return std::strerror (errorNumber);
    }
}

bool isLeftoverTemporaryName (std::string_view name)
{
    if (name.size() < 2 || name.front() != '.' || !name.ends_with (temporarySuffix))
        return false;
    auto rest = name.substr (0, name.size() - temporarySuffix.size());
    const auto counterDot = rest.rfind ('.');
    if (counterDot == std::string_view::npos || !isDigits (rest.substr (counterDot + 1)))
        return false;
    rest = rest.substr (0, counterDot);
    const auto pidDot = rest.rfind ('.');
    // The dot before the process id must not be the leading one: ".12.3.nqtmp" has no name part
    // and is refused, ".a.12.3.nqtmp" passes.
    return pidDot != std::string_view::npos && pidDot > 0 && isDigits (rest.substr (pidDot + 1));
}

void removeLeftoverTemporaries (const fs::path& folder)
{
    std::error_code error;
    // A folder that cannot be listed ends the loop without a report. A successful increment clears
    // error, so one file that could not be removed does not stop the rest.
    for (fs::directory_iterator it (folder, error), end; !error && it != end; it.increment (error))
    {
        const auto name = it->path().filename().string();
        const int writer = writerProcessOf (name);
        // Other names give -1. Process 0 is skipped too, as kill would take it for this process's
        // own group.
        if (writer <= 0 || !it->is_regular_file (error))
            continue;
        // Signal 0 only asks whether the process exists; EPERM means it does but may not be
        // signalled from here.
        const bool running = writer == ::getpid() || ::kill (writer, 0) == 0 || errno == EPERM;
        if (!running)
            fs::remove (it->path(), error);
    }
}

// Holds for the whole process, and programs it starts inherit the ignored signal.
void treatFileSizeLimitAsWriteError() { std::signal (SIGXFSZ, SIG_IGN); }
} // namespace nq::core
