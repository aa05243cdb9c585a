/*
 * Runs the atomic write, copy and move functions against real files in throwaway folders, then
 * checks the target's content, the names left in the folder and the error text. Failures are
 * staged in two ways: subclasses of FileSystemCalls that override single calls and are passed in
 * as the last argument, and real limits or mounts set up in a forked child. A recording subclass
 * at the end passes the calls on and notes their order, which is what makes a write durable. The
 * checks lean on small helpers that read, write and list files directly, not through the functions
 * under test.
 */
#include "nq/core/AtomicWrite.h"
#include "nq/test/EndedProcess.h"
#include "nq/test/FullDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using nq::core::FileSystemCalls;
using nq::test::FillingDisk;

/** Takes every byte but fails when they are flushed, as a full network or thin-provisioned disk can. */
class FailingSync : public FileSystemCalls
{
public:
    int fsync (int) override
    {
        errno = EIO;
        return -1;
    }
};

// Lets the data be written and synced and fails only at the last step, when a complete temporary
// already exists and has to be cleaned up.
class FailingRename : public FileSystemCalls
{
public:
    int rename (const char*, const char*) override
    {
        errno = EACCES;
        return -1;
    }
};

struct Folder
{
    Folder()
    {
        // A folder of its own under the temporary folder the run is given (TMPDIR), never a fixed path.
        auto pattern = (fs::temp_directory_path() / "nq-atomic-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given and returns that same buffer, so
        // the string must be writable and path takes its copy before the string goes.
        if (const char* made = ::mkdtemp (pattern.data()))
            path = made;
    }
    ~Folder()
    {
        // The overloads that take an error code do not throw on a file system error; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ignored;
        // Gives the owner access again before the removal, since entries cannot be deleted from a
        // folder that lacks write permission. Only the top folder is changed.
        fs::permissions (path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all (path, ignored);
    }
    fs::path path;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so a test for
// emptiness must also check that the file exists.
std::string contentOf (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the bytes
// are in the file when put returns.
void put (const fs::path& file, const std::string& text) { std::ofstream (file, std::ios::binary) << text; }

std::vector<std::string> namesIn (const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator (folder))
        names.push_back (entry.path().filename().string());
    // The iterator's order is unspecified. Sorting is by byte, so a dot comes before capitals and
    // capitals before small letters; expected lists must be written in that order.
    std::sort (names.begin(), names.end());
    return names;
}

// The two differ in letter and in length (19456 and 20480 bytes), so a mixed or cut-off file
// equals neither.
const std::string oldPreset (19 * 1024, 'o');
const std::string newPreset (20 * 1024, 'n');

TEST (AtomicWriteTest, AFailureAnywhereLeavesTheOldFileWholeNoTemporaryAndSaysWhy)
{
    struct Case
    {
        const char* what;
        // A factory, because the braces below copy their elements into the vector and a unique_ptr
        // cannot be copied.
        std::function<std::unique_ptr<FileSystemCalls>()> make;
        std::string reason;
    };
    const std::vector<Case> cases {
        { "disk full at once", [] { return std::make_unique<FillingDisk> (0); }, "the disk is full" },
        { "disk full half-way", [] { return std::make_unique<FillingDisk> (7000); }, "the disk is full" },
        { "disk full one byte short", [] { return std::make_unique<FillingDisk> (20 * 1024 - 1); },
          "the disk is full" },
        { "sync fails", [] { return std::make_unique<FailingSync>(); }, "the disk reported an input/output error" },
        { "rename refused", [] { return std::make_unique<FailingRename>(); }, "no permission to write there" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Folder folder;
        const auto target = folder.path / "Clean.nqpreset";
        put (target, oldPreset);

        auto calls = c.make();
        auto written = nq::core::writeFileAtomically (target, newPreset, *calls);
        // Must be an ASSERT: the next line reads the error, which is there only if the write
        // failed.
        ASSERT_FALSE (written);
        EXPECT_EQ (written.error().message, c.reason);
        EXPECT_EQ (contentOf (target), oldPreset);
        EXPECT_EQ (namesIn (folder.path), std::vector<std::string> { "Clean.nqpreset" });

        // Uses the same calls object as the write before it. That matters for the case one byte
        // short: the copy's source is 19456 bytes and would fit in 20479, so the copy fails only
        // because the disk stays full.
        auto copied = nq::core::copyFileAtomically (target, folder.path / "Copy.nqpreset", *calls);
        EXPECT_FALSE (copied);
        EXPECT_EQ (namesIn (folder.path), std::vector<std::string> { "Clean.nqpreset" });
    }
}

TEST (AtomicWriteTest, AWholeWriteReplacesTheFileKeepsItsPermissionsAndZeroBytesMakeAnEmptyFile)
{
    Folder folder;
    const auto target = folder.path / "settings.json";
    put (target, "old");
    // The write moves a different file into place, so this mode survives only if it is carried
    // over to the new file.
    fs::permissions (target, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE (nq::core::writeFileAtomically (target, newPreset));
    EXPECT_EQ (contentOf (target), newPreset);
    EXPECT_EQ (fs::status (target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE (nq::core::writeFileAtomically (target, ""));
    EXPECT_TRUE (fs::is_regular_file (target));
    EXPECT_EQ (fs::file_size (target), 0u);

    ASSERT_TRUE (nq::core::copyFileAtomically (folder.path / "settings.json", folder.path / "copy.json"));
    EXPECT_EQ (namesIn (folder.path), (std::vector<std::string> { "copy.json", "settings.json" }));
}

TEST (AtomicWriteTest, TheReasonNamesAMissingFolderATooLongPathAndAFolderInTheWay)
{
    Folder folder;
    fs::create_directory (folder.path / "Song.tracktionedit");

    struct Case
    {
        fs::path target;
        std::string reason;
    };
    // 300 bytes exceed the usual limit of 255 for one name. 2000 + 1 + 2200 = 4201 bytes also
    // exceed Linux's 4096 for a whole path. Both must give the same reason.
    const std::vector<Case> cases {
        { folder.path / "missing" / "a.txt", "the folder does not exist" },
        { folder.path / std::string (300, 'x'), "the path is too long" },
        { folder.path / std::string (2000, 'y') / std::string (2200, 'z'), "the path is too long" },
        { folder.path / "Song.tracktionedit", "a folder of that name is in the way" },
    };
    for (const auto& c : cases)
    {
        auto written = nq::core::writeFileAtomically (c.target, "x");
        ASSERT_FALSE (written);
        EXPECT_EQ (written.error().message, c.reason);
    }
}

TEST (AtomicWriteTest, ANameNearTheLimitStillGetsATemporaryOfItsOwn)
{
    Folder folder;
    // 240 + 14 = 254 bytes, one below the usual limit of 255. A temporary name that added a
    // process id, a number and an ending to the full name would not fit, so the name has to be
    // shortened for it.
    std::string name (240, 'a');
    name.append (".tracktionedit");
    ASSERT_TRUE (nq::core::writeFileAtomically (folder.path / name, "x"));
    const auto names = namesIn (folder.path);
    ASSERT_EQ (names.size(), 1u);
    EXPECT_EQ (names.front(), name);
}

TEST (AtomicWriteTest, TheCopyRefusesAFifoWithoutWaitingOnIt)
{
    Folder folder;
    const auto fifo = folder.path / "pipe";
    // Nobody opens the other end, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    auto copied = nq::core::copyFileAtomically (fifo, folder.path / "copy");
    ASSERT_FALSE (copied);
    EXPECT_EQ (copied.error().message, "it is not a regular file");
    EXPECT_FALSE (fs::exists (folder.path / "copy"));
}

TEST (AtomicWriteTest, LeftoverTemporariesOfDeadWritersGoAndOnlyThose)
{
    Folder folder;
    const pid_t dead = nq::test::endedProcessId();

    // The form of a temporary's name: a dot, the target's name, the writer's process id, a number
    // and the ending.
    const auto deadName = ".Song.tracktionedit." + std::to_string (dead) + ".0.nqtmp";
    // The parent process stands for another writer that is still running, so its temporary must
    // stay.
    const auto liveName = ".Song.tracktionedit." + std::to_string (::getppid()) + ".3.nqtmp";
    for (const auto& name : { deadName, liveName, std::string ("Song.tracktionedit"), std::string (".hidden.nqtmp") })
        put (folder.path / name, "x");

    EXPECT_TRUE (nq::core::isLeftoverTemporaryName (deadName));
    EXPECT_FALSE (nq::core::isLeftoverTemporaryName ("Song.tracktionedit"));
    // Has the leading dot and the ending but no process id or number, so it counts as a user's own
    // file.
    EXPECT_FALSE (nq::core::isLeftoverTemporaryName (".hidden.nqtmp"));

    nq::core::removeLeftoverTemporaries (folder.path);
    EXPECT_EQ (namesIn (folder.path), (std::vector<std::string> { liveName, ".hidden.nqtmp", "Song.tracktionedit" }));
}

// The cases below run in a child process: it changes limits, signals or mounts for itself alone.
int inChild (const std::function<int()>& body)
{
    // The body reports through its return value, because a gtest failure recorded in the child
    // would never reach the parent's memory.
    const pid_t child = ::fork();
    // _exit skips exit handlers and stdio flushing, so the child does not repeat output buffered
    // before the fork.
    if (child == 0)
        ::_exit (body());
    int status = 0;
    ::waitpid (child, &status, 0);
    // A death by signal becomes 100 plus its number, apart from the small codes the bodies return:
    // SIGXFSZ, 25 on common Linux machines, gives 125.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 100 + (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
}

TEST (AtomicWriteTest, AFileSizeLimitIsAFailedWriteNotADeath)
{
    Folder folder;
    const auto target = folder.path / "Song.tracktionedit";
    put (target, oldPreset);
    const int result = inChild (
        [&]
        {
            // Must come before the write: by default, growing a file past the limit raises
            // SIGXFSZ, which kills the process.
            nq::core::treatFileSizeLimitAsWriteError();
            // 4096 bytes is less than either preset, so both the write and the copy run into it
            // part of the way through.
            const rlimit limit { 4096, 4096 };
            if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                return 3;
            auto written = nq::core::writeFileAtomically (target, newPreset);
            if (written || written.error().message != "the file is larger than the size limit allows")
                return 1;
            auto copied = nq::core::copyFileAtomically (target, target.parent_path() / "copy");
            return copied ? 2 : 0;
        });
    // 1 means the write succeeded or gave another reason, 2 that the copy succeeded, 3 that the
    // limit could not be set.
    EXPECT_EQ (result, 0);
    EXPECT_EQ (contentOf (target), oldPreset);
    EXPECT_EQ (namesIn (folder.path), std::vector<std::string> { "Song.tracktionedit" });
}

TEST (AtomicWriteTest, ARealFullOrReadOnlyFileSystemLeavesTheOldFile)
{
    Folder folder;
    const auto mountPoint = folder.path / "small";
    fs::create_directory (mountPoint);
    const std::string big (200 * 1024, 'b');
    // The child mounts a 64 KB file system in a mount namespace of its own and fills it.
    const int result = inChild (
        [&]
        {
            // A new mount namespace needs privilege; without it, the second attempt adds a user
            // namespace, in which the child holds that privilege.
            if (::unshare (CLONE_NEWNS) != 0 && ::unshare (CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return 3;
            // Mounts are made private first, so that the small one does not spread back to the
            // parent's namespace. It vanishes with the child, leaving the parent an empty folder
            // to remove.
            if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount ("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
                return 4;
            const auto target = mountPoint / "Clean.nqpreset";
            put (target, oldPreset);
            auto written = nq::core::writeFileAtomically (target, big);
            if (written || written.error().message != "the disk is full")
                return 1;
            // Checked inside the child because the parent cannot see these files. One name means
            // that no temporary was left.
            if (contentOf (target) != oldPreset || namesIn (mountPoint).size() != 1)
                return 2;
            // The same disk mounted read-only.
            if (::mount (nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return 5;
            written = nq::core::writeFileAtomically (target, "x");
            if (written || written.error().message != "the disk is read-only" || contentOf (target) != oldPreset)
                return 6;
            return 0;
        });
    EXPECT_EQ (result, 0) << "3, 4 or 5: this machine lets no test mount a small file system";
}
} // namespace

namespace
{
/** Passes every call through and records what it reached: a file's data or sync, the rename, the folder's sync. */
class RecordingCalls : public FileSystemCalls
{
public:
    explicit RecordingCalls (fs::path folderToWatch) : folder (std::move (folderToWatch)) {}

    ssize_t write (int fd, const void* data, std::size_t size) override
    {
        steps.push_back ("write");
        return FileSystemCalls::write (fd, data, size);
    }
    int fsync (int fd) override
    {
        // Zeroed, so that a failed fstat reads as a file and not as a folder. The word struct is
        // needed because a function is also called stat.
        struct stat of
        {
        };
        struct stat watched
        {
        };
        ::fstat (fd, &of);
        const bool isFolder = S_ISDIR (of.st_mode);
        // fsync receives only a descriptor, so the folder is recognised by inode and device
        // together; an inode number is unique only within one device.
        const bool isWatched =
            ::stat (folder.c_str(), &watched) == 0 && of.st_ino == watched.st_ino && of.st_dev == watched.st_dev;
        steps.push_back (isFolder ? (isWatched ? "sync the target's folder" : "sync another folder") : "sync the file");
        // A rename keeps the inode, so this number can later be compared with that of the target.
        if (!isFolder)
            syncedFile = of.st_ino;
        return FileSystemCalls::fsync (fd);
    }
    int rename (const char* from, const char* to) override
    {
        steps.push_back ("rename");
        return FileSystemCalls::rename (from, to);
    }

    fs::path folder;
    std::vector<std::string> steps;
    ino_t syncedFile = 0;
};
} // namespace

// A rename is durable only once the folder that holds it is synced, and the data only once the file
// is: after every kind of write, the file is synced before the rename, and the target's folder after it.
TEST (AtomicWriteTest, EveryWriteSyncsTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    struct Case
    {
        const char* what;
        std::function<nq::core::Result<void> (const fs::path& target, FileSystemCalls&)> write;
    };
    const std::vector<Case> cases {
        { "a whole write", [] (const fs::path& target, FileSystemCalls& calls)
          { return nq::core::writeFileAtomically (target, newPreset, calls); } },
        { "a copy",
          [] (const fs::path& target, FileSystemCalls& calls)
          {
              // Written without the recorder, so preparing the source adds no steps.
              put (target.parent_path() / "source", newPreset);
              return nq::core::copyFileAtomically (target.parent_path() / "source", target, calls);
          } },
        { "a file finished by another writer",
          [] (const fs::path& target, FileSystemCalls& calls)
          {
              // The data arrives by a plain write with no sync, so the sync recorded in this case
              // must come from the move itself.
              const auto finished = nq::core::temporaryPathFor (target);
              put (finished, newPreset);
              return nq::core::moveFinishedFileOver (finished, target, calls);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Folder folder;
        const auto target = folder.path / "Clean.nqpreset";
        put (target, oldPreset);
        RecordingCalls calls (folder.path);
        ASSERT_TRUE (c.write (target, calls));
        ASSERT_EQ (contentOf (target), newPreset);

        std::vector<std::string> lastSteps (calls.steps);
        // How many writes a file takes is no part of the rule, so they are dropped. What is left
        // must match exactly: an extra sync, or one of another folder, fails the test.
        lastSteps.erase (std::remove (lastSteps.begin(), lastSteps.end(), "write"), lastSteps.end());
        EXPECT_EQ (lastSteps, (std::vector<std::string> { "sync the file", "rename", "sync the target's folder" }));
        struct stat written
        {
        };
        ASSERT_EQ (::stat (target.c_str(), &written), 0);
        EXPECT_EQ (calls.syncedFile, written.st_ino) << "the file synced is the one moved into place";
    }
}
