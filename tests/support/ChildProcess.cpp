/*
 * Starts a program by fork and exec and returns its pid without waiting for it. Empty args or a
 * failed fork give -1, while a failed exec shows only as exit status 127.
 */
#include "nq/test/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace nq::test
{
pid_t startChildProcess (const std::vector<std::string>& args, bool quietOutput, int closeInChild,
                         const std::string& errorFile, int keepInChild)
{
    if (args.empty())
        return -1;
    // made before fork: the child only makes calls that are safe after forking a threaded program
    std::vector<std::string> storage (args);
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, and then no signal would come; a
        // changed parent pid reveals that.
        if (getppid() != parent)
            _exit (1);
        if (closeInChild >= 0)
            close (closeInChild);
        // Clears close-on-exec, so this descriptor survives execvp.
        if (keepInChild >= 0)
            fcntl (keepInChild, F_SETFD, 0);
        if (const int quiet = open ("/dev/null", O_WRONLY); quiet >= 0)
        {
            if (quietOutput)
                dup2 (quiet, STDOUT_FILENO);
            const int errors = errorFile.empty() ? -1 : open (errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            // Stderr never reaches the parent's: without a usable errorFile it goes to /dev/null.
            dup2 (errors >= 0 ? errors : quiet, STDERR_FILENO);
        }
        execvp (argv[0], argv.data());
        _exit (127);
    }
    return pid;
}
} // namespace nq::test
