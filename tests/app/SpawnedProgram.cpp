/*
 * Runs a program as a child process with a chosen environment and its standard output in a file,
 * and ends it at the latest when the object goes. A positive pid means a child that is not yet
 * reaped; signalling, waiting and the destructor all depend on that.
 */
#include "SpawnedProgram.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace nq::test
{
// The child inherits this process's environment with changes: a key in setEmpty arrives as "KEY=",
// a key with a value replaces the inherited one, and a key with an empty value is left out
// altogether.
SpawnedProgram::SpawnedProgram (const juce::StringArray& arguments, const juce::StringPairArray& environment,
                                const juce::File& output, const juce::StringArray& setEmpty)
{
    std::vector<std::string> argStrings, envStrings;
    for (const auto& a : arguments)
        argStrings.push_back (a.toStdString());
    for (char** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry (*e);
        const auto key = entry.upToFirstOccurrenceOf ("=", false, false);
        if (!environment.containsKey (key) && !setEmpty.contains (key))
            envStrings.emplace_back (*e);
    }
    for (const auto& key : setEmpty)
        envStrings.push_back ((key + "=").toStdString());
    for (const auto& key : environment.getAllKeys())
        if (environment[key].isNotEmpty() && !setEmpty.contains (key))
            envStrings.push_back ((key + "=" + environment[key]).toStdString());

    // These point into the strings above, so both string lists must be complete by now: another
    // push_back could move them.
    std::vector<char*> argv, envp;
    for (auto& s : argStrings)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    for (auto& s : envStrings)
        envp.push_back (s.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                      0644);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
}

SpawnedProgram::~SpawnedProgram()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

void SpawnedProgram::signal (int signalNumber) const
{
    if (pid > 0)
        ::kill (pid, signalNumber);
}

// Gives the exit code, or 128 plus the signal number, so 137 after SIGKILL (9). Empty means the
// time ran out or there is no child to wait for.
std::optional<int> SpawnedProgram::waitForExit (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (pid > 0)
    {
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            // The child is reaped and the system may reuse its id, so the destructor must not
            // signal it.
            pid = -1;
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }
        if (juce::Time::getMillisecondCounter() > end)
            return std::nullopt;
        juce::Thread::sleep (20);
    }
    return std::nullopt;
}

std::optional<int> runDisabledTestInChild (const juce::String& testName, const juce::StringPairArray& environment,
                                           const juce::File& output)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    SpawnedProgram session ({ self.getFullPathName(), "--gtest_also_run_disabled_tests", "--gtest_filter=" + testName },
                            environment, output);
    if (!session.started())
        return std::nullopt;
    // Waits up to four minutes; after that the session's destructor kills the child.
    return session.waitForExit (240000);
}
} // namespace nq::test
