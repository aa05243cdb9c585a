// Files a killed save, autosave or export leaves in a project folder.
#include "nq/services/project/ProjectService.h"

#include "nq/core/AtomicWrite.h"

namespace nq::services
{
namespace
{
// "<project>…_temp<hex>.tracktionedit", hidden or not: the framework's temporaries that earlier
// versions wrote edits through, which the Open dialog lists as projects.
bool isFrameworkTemporary (const juce::String& name, const juce::String& projectName)
{
    const auto plain = name.startsWithChar ('.') ? name.substring (1) : name;
    if (!plain.startsWith (projectName) || !plain.endsWith (".tracktionedit"))
        return false;
    const auto stem = plain.dropLastCharacters (juce::String (".tracktionedit").length());
    const int marker = stem.lastIndexOf ("_temp");
    if (marker < projectName.length())
        return false;
    const auto digits = stem.substring (marker + 5);
    return digits.length() >= 1 && digits.length() <= 8 && digits.containsOnly ("0123456789abcdef");
}
} // namespace

void ProjectService::removeLeftovers (const juce::File& editFile)
{
    const auto folder = editFile.getParentDirectory();
    const auto projectName = editFile.getFileNameWithoutExtension();
    // Every place a save, a recording, a bake or an export of the project writes beside its target:
    // an export's render can be gigabytes, which only the next export there would have cleared.
    const juce::File places[] { folder,
                                folder.getChildFile ("Backups"),
                                folder.getChildFile ("Audio"),
                                folder.getChildFile ("Audio").getChildFile ("Cache"),
                                folder.getChildFile ("Export"),
                                folder.getChildFile ("Export").getChildFile ("Stems") };
    for (const auto& place : places)
    {
        if (!place.isDirectory())
            continue;
        core::removeLeftoverTemporaries (place.getFullPathName().toStdString());
        if (place != folder && place != folder.getChildFile ("Backups"))
            continue;
        for (const auto& file :
             place.findChildFiles (juce::File::findFiles, false, "*.tracktionedit", juce::File::FollowSymlinks::no))
            if (isFrameworkTemporary (file.getFileName(), projectName))
                file.deleteFile();
    }
}
} // namespace nq::services
