#include "nq/plugins/ui/FolderOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace nq::plugins::ui
{
namespace
{
// Openers started earlier, reaped without waiting so that no thread outlives an unloaded plug-in.
std::vector<pid_t>& startedOpeners()
{
    static std::vector<pid_t> pids;
    return pids;
}
} // namespace

bool showFolder(const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;

    auto& pids = startedOpeners();
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });

    char program[] = "xdg-open";
    std::string path = folder.getFullPathName().toStdString();
    char* argv[] = {program, path.data(), nullptr};

    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;

    pids.push_back(child);
    return true;
}
} // namespace nq::plugins::ui
