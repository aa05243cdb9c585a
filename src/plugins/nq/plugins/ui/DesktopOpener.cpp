/*
 * Starts xdg-open as a child process and remembers its pid until it has been reaped. Each new
 * start first collects the children that have ended, so zombies do not pile up while openers are
 * in use. The pid list has no lock, so calls need to come from one thread.
 */
#include "nq/plugins/ui/DesktopOpener.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace nq::plugins::ui
{

namespace
{
std::vector<pid_t>& startedOpeners()
{
    static std::vector<pid_t> pids;
    return pids;
}

// Owns the spawn file actions; ok records whether init succeeded, and destroy runs only then.
struct SpawnFiles
{
    SpawnFiles() { ok = posix_spawn_file_actions_init (&actions) == 0; }
    ~SpawnFiles()
    {
        if (ok)
            posix_spawn_file_actions_destroy (&actions);
    }
    bool toDevNull()
    {
        return ok && posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
    }
    posix_spawn_file_actions_t actions {};
    bool ok = false;
};
} // namespace

bool openWithDesktop (const std::string& argument)
{
    auto& pids = startedOpeners();
    std::erase_if (pids,
                   [] (pid_t pid)
                   {
                       // With WNOHANG, 0 means still running, so that pid stays; an ended child or
                       // an error drops it.
                       int status = 0;
                       return waitpid (pid, &status, WNOHANG) != 0;
                   });

    if (argument.empty() || argument.front() == '-')
        return false;

    SpawnFiles files;
    if (!files.toDevNull())
        return false;

    char program[] = "xdg-open";
    // argv takes pointers to non-const char, hence the writable copy.
    std::string copy = argument;
    char* argv[] = { program, copy.data(), nullptr };

    pid_t child = 0;
    if (posix_spawnp (&child, program, &files.actions, nullptr, argv, environ) != 0)
        return false;

    pids.push_back (child);
    return true;
}

void waitForDesktopOpeners()
{
    auto& pids = startedOpeners();
    for (auto pid : pids)
    {
        int status = 0;
        // A signal can interrupt the wait, so EINTR retries; other errors move on to the next pid.
        while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    pids.clear();
}

} // namespace nq::plugins::ui
