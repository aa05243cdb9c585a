#include "nq/services/BundledPlugins.h"

#include "nq/services/ServiceError.h"

namespace nq::services
{
BundledPlugins::Folders BundledPlugins::defaultFolders()
{
    auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    if (executable.isSymbolicLink())
        executable = executable.getLinkedTarget();

    const auto appDir = juce::SystemStats::getEnvironmentVariable ("APPDIR", {});
    const auto root = appDir.isNotEmpty() && juce::File::isAbsolutePath (appDir)
                          ? juce::File (appDir).getChildFile ("usr")
                          : executable.getParentDirectory().getParentDirectory();

    return { root.getChildFile ("lib").getChildFile ("vst3"),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
             {} };
}

BundledPlugins::BundledPlugins (Folders foldersToUse, juce::String tag)
    : folders (std::move (foldersToUse)), versionTag (std::move (tag))
{
}

core::Result<juce::Array<juce::File>> BundledPlugins::install() const
{
    juce::Array<juce::File> result;
    if (!folders.source.isDirectory())
        return result;

    for (const auto& bundle : folders.source.findChildFiles (juce::File::findDirectories, false, "*.vst3",
                                                             juce::File::FollowSymlinks::yes))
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

        if (marker.loadFileAsString().trim() == versionTag)
        {
            result.add (destination);
            continue;
        }

        if (destination.exists() && !destination.deleteRecursively (false))
            return serviceError (core::ErrorCode::fileAccess, "Could not replace the old plugin: {path}", { { "path", path } });

        const bool installed = folders.target.createDirectory().wasOk() && bundle.copyDirectoryTo (destination) && marker.replaceWithText (versionTag, false, false, "\r\n");
        if (!installed)
            return serviceError (core::ErrorCode::fileAccess, "Could not install the plugin to {path}", { { "path", path } });

        result.add (destination);
    }
    return result;
}
} // namespace nq::services
