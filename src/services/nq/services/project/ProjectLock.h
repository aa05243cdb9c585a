#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace nq::services
{
/** One running instance of the program: its computer, process id and the process's start tick
    (so that a process id the system has given again is not taken for the old holder). */
struct LockIdentity
{
    juce::String host;
    int processId = 0;
    juce::String processStart;

    /** This process. */
    static LockIdentity thisProcess();
    bool operator== (const LockIdentity&) const = default;
};

/** Who holds a project's lock, as its lock file says. */
struct LockHolder
{
    LockIdentity identity;
    juce::String user;
    juce::Time since;
    bool onOtherComputer = false;
    juce::File lockFile;

    /** Who, where and since when, for the user's eyes. */
    juce::String describe() const;
};

/** The lock of an open project: the file "<edit file name>.lock" beside the edit file, made with
    an exclusive create and naming the computer, process, user and time. A lock is stale, and is
    replaced, when it names this computer and its process is gone (or the id now belongs to a
    process started later). A lock naming another computer is always respected: whether its
    process still runs cannot be seen from here, so the user is told who holds it and may open
    the project read-only or as a copy (or remove the lock file named in the message). A lock file
    that names no holder is stale once it is a minute old: the holder writes it at once after the
    create. Held until `release` or destruction, which delete the file only while it is still this
    holder's. Message thread. */
class ProjectLock
{
public:
    ProjectLock() = default;
    ~ProjectLock();
    ProjectLock (ProjectLock&&) noexcept;
    ProjectLock& operator= (ProjectLock&&) noexcept;

    static juce::File lockFileFor (const juce::File& editFile);

    /** Whether the process of an identity on this computer still runs. */
    using LivenessCheck = std::function<bool (const LockIdentity&)>;
    static bool isRunningHere (const LockIdentity&);

    /** The live holder of the edit file's lock other than `me`; nothing when the project is free,
        held by `me` or only stale. Reads, changes nothing. */
    static std::optional<LockHolder> findOtherHolder (const juce::File& editFile, const LockIdentity& me,
                                                      const LivenessCheck& isRunning = isRunningHere);

    /** Takes the edit file's lock for `me`, replacing a stale one. A lock `me` already holds is
        taken over. The value is the other live instance that holds the lock, or nothing once the
        lock is `me`'s. A failure says why the lock file could not be made (a full disk, a read-only
        folder) in English words, with the code fileAccess. */
    core::Result<std::optional<LockHolder>> acquire (const juce::File& editFile, const LockIdentity& me,
                                                     const LivenessCheck& isRunning = isRunningHere);

    bool isHeld() const noexcept { return lockFile != juce::File(); }
    const juce::File& getLockFile() const noexcept { return lockFile; }

    /** Deletes the lock file when it still names this holder. */
    void release();

private:
    juce::File lockFile;
    LockIdentity owner;
};
} // namespace nq::services
