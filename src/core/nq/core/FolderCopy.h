#pragma once

#include "nq/core/Error.h"

#include <filesystem>

namespace nq::core
{
/** Copies a folder's regular files and sub-folders into a new folder. Symbolic
    links are not followed and not copied (a link to "/" or to "." must not pull
    the machine or the folder itself into the copy); FIFOs, devices and sockets are
    left out too. The target must not exist yet. Each file is copied atomically; on failure
    nothing of the partial copy is left behind and a failed copy's error is its reason. */
Result<void> copyFolderWithoutLinks (const std::filesystem::path& source, const std::filesystem::path& target);
} // namespace nq::core
