#include "nq/plugins/ui/BrowserLink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace nq::plugins::ui
{

namespace
{
    // Openers started earlier; reaped without waiting (no thread may outlive an unloaded plug-in).
    std::vector<pid_t>& startedOpeners()
    {
        static std::vector<pid_t> pids;
        return pids;
    }

    void reapFinishedOpeners()
    {
        auto& pids = startedOpeners();
        std::erase_if (pids, [] (pid_t pid) { int status = 0; return waitpid (pid, &status, WNOHANG) != 0; });
    }
}

bool openInBrowser (const juce::String& url)
{
    const auto address = url.trim();
    const auto lower = address.toLowerCase();
    if (! (lower.startsWith ("https://") || lower.startsWith ("http://") || lower.startsWith ("mailto:")))
        return false;

    reapFinishedOpeners();

    char program[] = "xdg-open";
    std::string argument = address.toStdString();
    char* argv[] = { program, argument.data(), nullptr };

    pid_t child = 0;
    if (posix_spawnp (&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;

    startedOpeners().push_back (child);
    return true;
}

} // namespace nq::plugins::ui
