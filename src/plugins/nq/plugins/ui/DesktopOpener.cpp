#include "nq/plugins/ui/DesktopOpener.h"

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
}

bool openWithDesktop (const std::string& argument)
{
    auto& pids = startedOpeners();
    std::erase_if (pids, [] (pid_t pid)
                   { int status = 0; return waitpid (pid, &status, WNOHANG) != 0; });

    char program[] = "xdg-open";
    std::string copy = argument;
    char* argv[] = { program, copy.data(), nullptr };

    pid_t child = 0;
    if (posix_spawnp (&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;

    pids.push_back (child);
    return true;
}

} // namespace nq::plugins::ui
