/*
 * Checks both paths and creates the target, then walks the source recursively, making each
 * sub-folder before descending into it and handing regular files to copyFileAtomically. A failure
 * returned by a nested step passes up unchanged through the recursion. Cleanup happens once, at
 * the top, so the helper may leave a half-filled folder behind.
 */
#include "nq/core/FolderCopy.h"

#include "nq/core/AtomicWrite.h"

namespace nq::core
{
namespace fs = std::filesystem;

namespace
{
Result<void> copyContents (const fs::path& source, const fs::path& target)
{
    std::error_code error;
    fs::directory_iterator it (source, error), end;
    if (error)
        return fail (ErrorCode::fileAccess, "Cannot read folder: " + source.string());

    for (; it != end; it.increment (error))
    {
        if (error)
            return fail (ErrorCode::fileAccess, "Cannot read folder: " + source.string());

        const auto& entry = *it;
        // Describes a link itself, not its destination, so a link to a folder matches neither
        // branch below.
        auto status = entry.symlink_status (error);
        if (error)
            return fail (ErrorCode::fileAccess, "Cannot read: " + entry.path().string());

        auto destination = target / entry.path().filename();
        if (fs::is_directory (status))
        {
            // False without an error means the name already exists, which counts as failure too.
            if (!fs::create_directory (destination, error) || error)
                return fail (ErrorCode::fileAccess, "Cannot create folder: " + destination.string());
            if (auto copied = copyContents (entry.path(), destination); !copied)
                return copied;
        }
        else if (fs::is_regular_file (status))
        {
            if (auto copied = copyFileAtomically (entry.path(), destination); !copied)
                return copied;
        }
        // links, FIFOs, devices and sockets stay behind
    }
    return {};
}
} // namespace

Result<void> copyFolderWithoutLinks (const fs::path& source, const fs::path& target)
{
    std::error_code error;
    // The folder itself may be reached through a link; what lies inside it may not.
    if (!fs::is_directory (source, error))
        return fail (ErrorCode::notFound, "Not a folder: " + source.string());
    // With symlink_status even a dangling link counts as existing.
    if (fs::exists (fs::symlink_status (target, error)))
        return fail (ErrorCode::invalidRequest, "Already exists: " + target.string());
    if (!fs::create_directories (target, error) || error)
        return fail (ErrorCode::fileAccess, "Cannot create folder: " + target.string());

    auto copied = copyContents (source, target);
    // The target was created by this call, so no earlier folder is deleted here.
    if (!copied)
        fs::remove_all (target, error);
    return copied;
}
} // namespace nq::core
