/*
 * Claims an edit file for one running instance through a small text file beside it. `acquire`
 * tries an exclusive create; when a lock is there already, it is read, judged by `isStale` and, if
 * stale, moved out of the way for one more create. `findOtherHolder` does the same reading and
 * judging without changing anything. A `ProjectLock` remembers the lock file and the identity it
 * was taken for. What `lockText` writes and `readLock` parses must stay in step, because
 * staleness, takeover and release all rest on what is read back.
 */
#include "nq/services/project/ProjectLock.h"

#include "nq/core/AtomicWrite.h"
#include "nq/core/GuardedRead.h"
#include "nq/plugins/i18n/Format.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace nq::services
{
namespace
{
constexpr std::int64_t maxLockFileSize = 4096;
const juce::String firstLine { "Tolvane project lock" };

// Field 22 of /proc/<pid>/stat: the process's start in clock ticks since boot. The name in
// field 2 may hold spaces and brackets, so counting starts after its last ')'.
juce::String processStartOf (int pid)
{
    const auto stat = core::readRegularFile ("/proc/" + std::to_string (pid) + "/stat", 4096, "Process status");
    if (!stat)
        return {};
    // With "12 (a) b) S 1 ..." the cut at the last ')' leaves "S 1 ...", so index 0 is field 3 and
    // field 22 sits at index 22 - 3 = 19.
    const auto text = juce::String::fromUTF8 (stat->data(), static_cast<int> (stat->size()));
    // trimmed first: the space after ')' would count as an empty field
    const auto fields = juce::StringArray::fromTokens (text.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
    // after the name: field 3 is the first token
    return fields.size() > 19 ? fields[19] : juce::String();
}

// `user` and `since` are there for display and play no part in comparing identities.
juce::String lockText (const LockIdentity& me)
{
    juce::String text;
    text << firstLine << "\n"
         << "host=" << me.host << "\n"
         << "pid=" << me.processId << "\n"
         << "start=" << me.processStart << "\n"
         << "user=" << juce::SystemStats::getLogonName() << "\n"
         << "since=" << juce::Time::getCurrentTime().toISO8601 (true) << "\n";
    return text;
}

// Three outcomes: no file, a file without a usable holder, and a file with one. `text` stays as
// read, so that `removeStale` can tell whether it moved the same lock that was judged.
struct ReadLock
{
    std::optional<LockHolder> holder; // nothing: no holder named (damaged or half-written)
    bool exists = false;
    juce::String text;
};

ReadLock readLock (const juce::File& file)
{
    ReadLock read;
    read.exists = file.exists();
    if (!read.exists)
        return read;
    const auto bytes = core::readRegularFile (file.getFullPathName().toStdString(), maxLockFileSize, "Project lock");
    if (!bytes)
        return read;
    read.text = juce::String::fromUTF8 (bytes->data(), static_cast<int> (bytes->size()));
    const auto lines = juce::StringArray::fromLines (read.text);
    // An empty file ends here too: an index past the end of a StringArray gives an empty string,
    // which differs from the first line.
    if (lines[0] != firstLine)
        return read;

    LockHolder holder;
    holder.lockFile = file;
    for (const auto& line : lines)
    {
        // Split at the first "=", so "host=a=b" gives the host "a=b". The first line has no "=",
        // comes back whole as the key and matches nothing; unknown keys are skipped the same way.
        const auto key = line.upToFirstOccurrenceOf ("=", false, false);
        const auto value = line.fromFirstOccurrenceOf ("=", false, false);
        if (key == "host")
            holder.identity.host = value;
        else if (key == "pid")
            holder.identity.processId = value.getIntValue();
        else if (key == "start")
            holder.identity.processStart = value;
        else if (key == "user")
            holder.user = value;
        else if (key == "since")
            holder.since = juce::Time::fromISO8601 (value);
    }
    // `getIntValue` gives 0 for text that is no number, so "pid=abc" counts as a lock without a
    // holder. An empty start is accepted.
    if (holder.identity.host.isEmpty() || holder.identity.processId <= 0)
        return read;
    read.holder = holder;
    return read;
}

bool isStale (const ReadLock& read, const juce::File& file, const LockIdentity& me,
              const ProjectLock::LivenessCheck& isRunning)
{
    // A lock without a holder may be one that another instance has created but not yet written.
    // Last changed 20 seconds ago it still counts as held, 90 seconds ago as stale.
    if (!read.holder)
        return file.getLastModificationTime() < juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
    const auto& holder = *read.holder;
    // Must come before the liveness check: a process id means something only on its own computer,
    // and the same number here may be an unrelated process.
    if (holder.identity.host != me.host)
        return false;
    return !isRunning (holder.identity);
}

// O_EXCL: of two instances creating at once, exactly one succeeds. Written through the calls every
// file of ours goes through, so a full disk meets the lock as it meets the project.
// True when made, false when a lock file is there already; a failure says why it could not be made.
core::Result<bool> createExclusively (const juce::File& file, const juce::String& text)
{
    auto& calls = core::systemFileCalls();
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        if (errno == EEXIST)
            return false;
        return core::fail (core::ErrorCode::fileAccess, core::describeFileError (errno));
    }
    const auto* data = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    size_t written = 0;
    int writeError = 0;
    while (written < size)
    {
        // `write` may take fewer bytes than it was given, so the loop goes on from `written` until
        // the whole text is out.
        const auto n = calls.write (fd, data + written, size - written);
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;
            // A return of 0 sets no errno, so it is reported as a full disk.
            writeError = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t> (n);
    }
    const bool complete = written == size && calls.fsync (fd) == 0;
    // Kept before `close`, which may overwrite errno. After a failed write `fsync` is skipped, and
    // `writeError` is the one reported below.
    const int syncError = errno;
    ::close (fd);
    // An incomplete lock is deleted again; left behind, it would name no holder and block the
    // project until it is a minute old.
    if (complete)
        return true;
    ::unlink (file.getFullPathName().toRawUTF8());
    return core::fail (core::ErrorCode::fileAccess, core::describeFileError (writeError != 0 ? writeError : syncError));
}

// A stale lock is moved aside before it is deleted; when what was moved is not what was judged
// stale (another instance replaced it meanwhile), it goes back.
bool removeStale (const juce::File& file, const juce::String& judgedText)
{
    // The process id in the name keeps two instances that clear the same lock from moving it onto
    // each other's file.
    const auto aside = file.getSiblingFile (file.getFileName() + ".stale-" + juce::String (::getpid()));
    if (::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        return false;
    const auto moved = aside.loadFileAsString();
    if (moved != judgedText)
    {
        // `link` fails when the name is taken, where `rename` would overwrite a lock that a third
        // instance has created in the meantime.
        if (::link (aside.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0)
            aside.deleteFile();
        return false;
    }
    aside.deleteFile();
    return true;
}
} // namespace

LockIdentity LockIdentity::thisProcess()
{
    const int pid = static_cast<int> (::getpid());
    return { juce::SystemStats::getComputerName(), pid, processStartOf (pid) };
}

juce::String LockHolder::describe() const
{
    // `findOtherHolder` returns an empty identity for a young lock file that names no holder.
    if (identity.host.isEmpty())
        return TRANS ("a program that left no name in the lock file");
    auto text = plugins::i18n::format (
        user.isNotEmpty() ? TRANS ("{user} on the computer \"{host}\" (process {pid})")
                          : TRANS ("a program on the computer \"{host}\" (process {pid})"),
        { { "user", user }, { "host", identity.host }, { "pid", juce::String (identity.processId) } });
    if (since != juce::Time())
        text << ", "
             << plugins::i18n::format (TRANS ("since {time}"),
                                       { { "time", since.toString (true, true, false, true) } });
    return text;
}

ProjectLock::~ProjectLock() { release(); }

// The source is left with an empty `lockFile`, so its destructor releases nothing and the lock has
// one owner.
ProjectLock::ProjectLock (ProjectLock&& other) noexcept
    : lockFile (std::exchange (other.lockFile, juce::File())), owner (std::move (other.owner))
{
}

ProjectLock& ProjectLock::operator= (ProjectLock&& other) noexcept
{
    if (this != &other)
    {
        // The lock held so far has to go first; once `lockFile` is overwritten, nothing would
        // delete its file.
        release();
        lockFile = std::exchange (other.lockFile, juce::File());
        owner = std::move (other.owner);
    }
    return *this;
}

juce::File ProjectLock::lockFileFor (const juce::File& editFile)
{
    return editFile.getSiblingFile (editFile.getFileName() + ".lock");
}

bool ProjectLock::isRunningHere (const LockIdentity& identity)
{
    // For `kill`, 0 and negative ids address process groups, so they must not reach the call
    // below.
    if (identity.processId <= 0)
        return false;
    // Signal 0 delivers nothing and just checks that the process exists. EPERM means that it does,
    // but belongs to another user.
    if (::kill (static_cast<pid_t> (identity.processId), 0) != 0 && errno != EPERM)
        return false;
    // The id may have been given to a process started since.
    return identity.processStart.isEmpty() || processStartOf (identity.processId) == identity.processStart;
}

std::optional<LockHolder> ProjectLock::findOtherHolder (const juce::File& editFile, const LockIdentity& me,
                                                        const LivenessCheck& isRunning)
{
    const auto file = lockFileFor (editFile);
    const auto read = readLock (file);
    if (!read.exists || isStale (read, file, me, isRunning))
        return std::nullopt;
    if (read.holder && read.holder->identity == me)
        return std::nullopt;
    // A lock that names nobody but is not yet stale still blocks: the caller gets a holder with an
    // empty identity rather than "free".
    auto holder = read.holder.value_or (LockHolder {});
    holder.lockFile = file;
    holder.onOtherComputer = holder.identity.host != me.host;
    return holder;
}

core::Result<std::optional<LockHolder>> ProjectLock::acquire (const juce::File& editFile, const LockIdentity& me,
                                                              const LivenessCheck& isRunning)
{
    // Whatever this object held is given up before the new attempt, so after a failure it holds
    // nothing.
    release();
    const auto file = lockFileFor (editFile);
    // Twice at most: the second try follows the removal of a stale lock.
    for (int tries = 0; tries < 2; ++tries)
    {
        auto made = createExclusively (file, lockText (me));
        if (!made)
            return std::unexpected (std::move (made.error()));
        if (*made)
        {
            lockFile = file;
            owner = me;
            return std::optional<LockHolder> {};
        }

        const auto read = readLock (file);
        // Taken over without rewriting the file, so its `since` keeps the earlier time.
        if (read.holder && read.holder->identity == me)
        {
            lockFile = file;
            owner = me;
            return std::optional<LockHolder> {};
        }
        if (!isStale (read, file, me, isRunning) || !removeStale (file, read.text))
            break;
    }
    // Read afresh, as the lock may have changed during the tries. An empty result here would tell
    // the caller that the lock is taken, though it was not, so it becomes a failure.
    auto heldBy = findOtherHolder (editFile, me, isRunning);
    if (!heldBy)
        return core::fail (core::ErrorCode::fileAccess, "the lock file could not be replaced");
    return heldBy;
}

void ProjectLock::release()
{
    if (lockFile == juce::File())
        return;
    // Cleared first, so a second call does nothing. The file is then read again, because another
    // instance may have replaced the lock; one that names someone else stays.
    const auto file = std::exchange (lockFile, juce::File());
    if (const auto read = readLock (file); read.holder && read.holder->identity == owner)
        file.deleteFile();
}
} // namespace nq::services
