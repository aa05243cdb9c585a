#pragma once

#include <optional>
#include <string>

namespace nq::app
{
/** Why the home folder cannot hold the program's settings and bundles, or nothing when it can.
    The home is HOME, or the account's home from the password database when HOME is not set (as the
    framework takes it); an empty, relative or root home would put them at the file system's root
    or wherever the program was started. `home` and `accountHome` may be null. */
std::optional<std::string> homeFolderProblem (const char* home, const char* accountHome);

/** The account's home folder from the password database, or null. */
const char* accountHomeFolder();
} // namespace nq::app
