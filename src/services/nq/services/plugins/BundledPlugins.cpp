/*
 * Brings each shipped ".vst3" folder to the place where plug-ins are looked for and returns the
 * folders to register. For each bundle, install decides from the marker file whether the copy
 * found there is left alone, kept as current or replaced. A replacement is built completely in a
 * staging folder before the old copy is deleted. The first failure ends the run.
 */
#include "nq/services/plugins/BundledPlugins.h"

#include "nq/services/ServiceError.h"

#include "nq/core/FolderCopy.h"
#include "nq/files/FileWrite.h"
#include "nq/files/GuardedParse.h"

namespace nq::services
{
BundledPlugins::Folders BundledPlugins::defaultFolders()
{
    return defaultFolders (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

// Goes up two levels from the program file: "/opt/app/bin/app" gives "/opt/app/lib/vst3".
BundledPlugins::Folders BundledPlugins::defaultFolders (juce::File executable)
{
    // A link must be resolved first, or the parent folders would be those of the link and not of
    // the installed program.
    if (executable.isSymbolicLink())
        executable = executable.getLinkedTarget();

    // A relative APPDIR is ignored, and the executable's place is used instead.
    const auto appDir = juce::SystemStats::getEnvironmentVariable ("APPDIR", {});
    const auto root = appDir.isNotEmpty() && juce::File::isAbsolutePath (appDir)
                          ? juce::File (appDir).getChildFile ("usr")
                          : executable.getParentDirectory().getParentDirectory();

    return { root.getChildFile ("lib").getChildFile ("vst3"),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
             {} };
}

BundledPlugins::BundledPlugins (Folders foldersToUse, juce::String tag)
    : folders (std::move (foldersToUse)), versionTag (std::move (tag)),
      copyFolder (
          [] (const juce::File& from, const juce::File& to) {
              // The default copier; setCopyFunction replaces it as a whole.
              return core::copyFolderWithoutLinks (from.getFullPathName().toStdString(),
                                                   to.getFullPathName().toStdString());
          })
{
}

juce::File BundledPlugins::stagingFolderFor (const juce::File& destination)
{
    // Hidden and not ending in ".vst3", so no host scans a half-made copy.
    return destination.getSiblingFile ("." + destination.getFileName() + ".nq-installing");
}

core::Result<juce::Array<juce::File>> BundledPlugins::install() const
{
    juce::Array<juce::File> result;
    // A missing source folder is not an error: there is simply nothing to register.
    if (!folders.source.isDirectory())
        return result;

    for (const auto& bundle :
         folders.source.findChildFiles (juce::File::findDirectories, false, "*.vst3", juce::File::FollowSymlinks::yes))
    {
        if (!folders.names.isEmpty() && !folders.names.contains (bundle.getFileName()))
            continue;

        if (folders.target == juce::File())
        {
            result.add (bundle);
            continue;
        }

        const auto destination = folders.target.getChildFile (bundle.getFileName());
        const auto marker = destination.getChildFile (markerName);
        const auto path = destination.getFullPathName();

        // A copy without our marker is the user's own: never touched, still registered.
        if (destination.exists() && !marker.existsAsFile())
        {
            result.add (destination);
            continue;
        }

        // The marker lies in a folder the user owns: read as any file from outside.
        if (const auto tag = files::readGuardedText (marker, { 4096, "Bundle marker" });
            tag && juce::String::fromUTF8 (tag->data(), static_cast<int> (tag->size())).trim() == versionTag)
        {
            // Only an equal tag counts as current. Any other tag, newer or older, and a marker
            // that cannot be read fall through to a fresh copy.
            result.add (destination);
            continue;
        }

        // The new copy is assembled with its marker beside the destination and only then moved
        // into place: a copy that fails half-way must never look like the user's own bundle.
        const auto staging = stagingFolderFor (destination);
        // Shared exit for failures while the copy is being made or moved: removes the staging
        // folder and keeps the underlying reason as the cause.
        const auto failed = [&] (const std::string& reason)
        {
            staging.deleteRecursively (false);
            return serviceError (core::ErrorCode::fileAccess, "Could not install the plugin to {path}",
                                 { { "path", path } }, { core::ErrorCode::fileAccess, reason });
        };
        if (auto made = files::createFolder (folders.target); !made)
            return failed (made.error().message);
        // Leftovers of an interrupted run must go first, because the copy function expects a new
        // folder and old files would mix with the new ones.
        if (staging.exists() && !staging.deleteRecursively (false))
            return failed ("an earlier, unfinished copy cannot be removed");
        if (auto copied = copyFolder (bundle, staging); !copied)
            return failed (copied.error().message);
        if (auto marked = files::writeText (staging.getChildFile (markerName), versionTag, files::LineEnds::windows);
            !marked)
            return failed (marked.error().message);

        // The old copy is deleted only now that the new one is complete with its marker, so a
        // failed copy leaves the installed plug-in in place.
        if (destination.exists() && !destination.deleteRecursively (false))
        {
            staging.deleteRecursively (false);
            return serviceError (core::ErrorCode::fileAccess, "Could not replace the old plugin: {path}",
                                 { { "path", path } });
        }
        // Staging is a sibling of the destination, so this is normally a plain rename within one
        // folder.
        if (!staging.moveFileTo (destination))
            return failed ("the copy could not be moved into place");

        result.add (destination);
    }
    return result;
}
} // namespace nq::services
