/*
 * Finds out whether the home folder is usable and explains in words why not, applying the same
 * checks to HOME and to the account's folder.
 */
#include "nq/app/HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

namespace nq::app
{
namespace
{
std::optional<std::string> problemOf (const std::string& folder, const std::string& source)
{
    if (folder.empty())
        return source + " ist leer";
    if (folder.front() != '/')
        return source + " ist kein absoluter Pfad: " + folder;
    // A path made only of slashes, such as "//", is the root too.
    if (folder.find_first_not_of ('/') == std::string::npos)
        return source + " ist das Wurzelverzeichnis";
    return std::nullopt;
}
} // namespace

std::optional<std::string> homeFolderProblem (const char* home, const char* accountHome)
{
    // HOME counts as soon as it is set: an empty HOME is reported, not replaced by the account's
    // folder.
    if (home != nullptr)
        return problemOf (home, "HOME");
    if (accountHome == nullptr)
        return "HOME ist nicht gesetzt, und das Benutzerkonto nennt keinen Home-Ordner";
    return problemOf (accountHome, "HOME ist nicht gesetzt, und der Home-Ordner des Benutzerkontos");
}

const char* accountHomeFolder()
{
    const auto* account = ::getpwuid (::getuid());
    return account != nullptr ? account->pw_dir : nullptr;
}
} // namespace nq::app
