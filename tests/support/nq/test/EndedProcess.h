#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nq::test
{
/** The id of a process that has ended and been waited for: what a writer killed mid-save leaves
    in the names of its files. The child only exits, so forking a threaded test is safe. */
inline pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (0);
    ::waitpid (child, nullptr, 0);
    return child;
}
} // namespace nq::test
