/*
 * Points HOME and the XDG folders at a fresh temporary folder, which is removed when the process
 * exits normally. The folder's path is kept in one static that also serves as the "already done"
 * flag, so later calls return the same folder.
 */
#include "nq/test/TemporaryHome.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace nq::test
{
namespace
{
// The static is constructed before removeHome is registered with atexit, so it is destroyed only
// after that handler has used it.
std::filesystem::path& homeFolder()
{
    static std::filesystem::path folder;
    return folder;
}

void removeHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (homeFolder(), ignored);
}
} // namespace

std::filesystem::path useTemporaryHome()
{
    if (!homeFolder().empty())
        return homeFolder();

    // mkdtemp replaces the X characters in place, so afterwards this string holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "nq-test-home-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary home folder");

    homeFolder() = pattern;
    const auto home = homeFolder();
    const std::pair<const char*, std::filesystem::path> variables[] = {
        { "HOME", home },
        { "XDG_CONFIG_HOME", home / ".config" },
        { "XDG_DATA_HOME", home / ".local/share" },
        { "XDG_CACHE_HOME", home / ".cache" },
        { "XDG_STATE_HOME", home / ".local/state" },
    };
    for (const auto& [name, path] : variables)
    {
        std::filesystem::create_directories (path);
        ::setenv (name, path.c_str(), 1);
    }
    std::atexit (removeHome);
    return home;
}

void forgetApplicationData (const std::string& applicationName)
{
    // An empty name would select the whole .config folder, and a slash could lead to a path
    // elsewhere. Without a temporary home there is nothing to forget.
    if (homeFolder().empty() || applicationName.empty() || applicationName.find ('/') != std::string::npos)
        return;
    std::error_code ignored;
    std::filesystem::remove_all (homeFolder() / ".config" / applicationName, ignored);
}
} // namespace nq::test
