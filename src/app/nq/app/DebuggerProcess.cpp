#include "nq/app/DebuggerProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nq::app
{
namespace
{
constexpr int pollIntervalMs = 20;
constexpr int graceAfterTimeOutMs = 2000;
constexpr int graceAfterStopMs = 500; // the owner's thread stop waits 2 s in all

bool isExecutableFile (const std::string& path)
{
    return juce::File (path).existsAsFile() && ::access (path.c_str(), X_OK) == 0;
}

void closeIfOpen (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

// True once the child has ended; it stays a zombie, so its process group cannot be reused yet.
bool hasEnded (pid_t pid)
{
    siginfo_t info {};
    const auto result = ::waitid (P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT);
    return (result == 0 && info.si_pid == pid) || (result < 0 && errno == ECHILD);
}

bool endsWithin (pid_t pid, int ms)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + ms;
    while (!hasEnded (pid))
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        juce::Thread::sleep (pollIntervalMs);
    }
    return true;
}

// Ends helpers the child left in its group, then collects the child. The tracing permission
// is withdrawn, so a later process that happens to get the same id may not attach.
void reap (pid_t pid)
{
    ::kill (-pid, SIGKILL);
    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    ::prctl (PR_SET_PTRACER, 0UL, 0, 0, 0);
}

// A polite stop first, so a real gdb detaches cleanly; then by force.
void endProcessGroup (pid_t pid, int graceMs)
{
    ::kill (-pid, SIGTERM);
    if (!endsWithin (pid, graceMs))
        ::kill (-pid, SIGKILL);
    reap (pid);
}
} // namespace

juce::File findExecutable (const juce::String& program)
{
    if (program.isEmpty())
        return {};

    if (program.containsChar ('/'))
        return isExecutableFile (program.toStdString()) ? juce::File (program) : juce::File();

    const char* pathVariable = ::getenv ("PATH");
    const auto folders =
        juce::StringArray::fromTokens (pathVariable != nullptr ? pathVariable : "/usr/bin:/bin", ":", "");
    for (const auto& folder : folders)
    {
        if (folder.isEmpty() || !juce::File::isAbsolutePath (folder))
            continue;
        const auto candidate = juce::File (folder).getChildFile (program);
        if (isExecutableFile (candidate.getFullPathName().toStdString()))
            return candidate;
    }
    return {};
}

DebuggerOutcome runDebugger (const juce::String& program, const juce::StringArray& arguments, int timeoutMs,
                             const std::function<bool()>& shouldStop)
{
    const auto executable = findExecutable (program);
    if (executable == juce::File())
        return DebuggerOutcome::notStarted;

    // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
    const std::string path = executable.getFullPathName().toStdString();
    std::vector<std::string> argumentTexts { program.toStdString() };
    for (const auto& argument : arguments)
        argumentTexts.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& text : argumentTexts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    int gate[2] = { -1, -1 }; // the child waits on it until tracing is granted
    int execStatus[2] = { -1, -1 }; // closed by a successful exec, else carries errno
    int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0 || ::pipe2 (gate, O_CLOEXEC) != 0 || ::pipe2 (execStatus, O_CLOEXEC) != 0)
    {
        closeIfOpen (devNull);
        closeIfOpen (gate[0]);
        closeIfOpen (gate[1]);
        closeIfOpen (execStatus[0]);
        closeIfOpen (execStatus[1]);
        return DebuggerOutcome::notStarted;
    }

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close (gate[1]);
        ::close (execStatus[0]);
        ::setpgid (0, 0);
        sigset_t none;
        sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        ::dup2 (devNull, STDIN_FILENO);
        ::dup2 (devNull, STDOUT_FILENO);
        ::dup2 (devNull, STDERR_FILENO);

        char go = 0;
        while (::read (gate[0], &go, 1) < 0 && errno == EINTR)
        {
        }

        ::execve (path.c_str(), argv.data(), environ);
        const int error = errno;
        [[maybe_unused]] auto ignored = ::write (execStatus[1], &error, sizeof (error));
        ::_exit (127);
    }

    closeIfOpen (devNull);
    closeIfOpen (gate[0]);
    closeIfOpen (execStatus[1]);

    if (pid < 0)
    {
        closeIfOpen (gate[1]);
        closeIfOpen (execStatus[0]);
        return DebuggerOutcome::notStarted;
    }

    ::setpgid (pid, pid);
    // Without the Yama module the kernel answers EINVAL and ordinary ptrace rules apply.
    ::prctl (PR_SET_PTRACER, (unsigned long)pid, 0, 0, 0);
    const char go = 1;
    while (::write (gate[1], &go, 1) < 0 && errno == EINTR)
    {
    }
    closeIfOpen (gate[1]);

    int execError = 0;
    ssize_t got = 0;
    while ((got = ::read (execStatus[0], &execError, sizeof (execError))) < 0 && errno == EINTR)
    {
    }
    closeIfOpen (execStatus[0]);

    if (got == (ssize_t)sizeof (execError))
    {
        reap (pid);
        return DebuggerOutcome::notStarted;
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        if (hasEnded (pid))
        {
            reap (pid);
            return DebuggerOutcome::finished;
        }

        if (shouldStop && shouldStop())
        {
            endProcessGroup (pid, graceAfterStopMs);
            return DebuggerOutcome::stopped;
        }

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            endProcessGroup (pid, graceAfterTimeOutMs);
            return DebuggerOutcome::timedOut;
        }

        juce::Thread::sleep (pollIntervalMs);
    }
}
} // namespace nq::app
