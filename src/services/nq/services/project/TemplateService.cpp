/*
 * Manages templates as plain edit files in one folder: the folder itself is the list, read anew on
 * each request, so no state has to be kept in step with it. Writing the template's content is left
 * to ProjectService.
 */
#include "nq/services/project/TemplateService.h"

#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include <algorithm>

namespace nq::services
{
juce::Array<juce::File> TemplateService::getTemplates() const
{
    auto files =
        folder.findChildFiles (juce::File::findFiles, false, "*.tracktionedit", juce::File::FollowSymlinks::yes);
    // Natural order compares digits as numbers, so "Song 2" comes before "Song 10".
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
    return files;
}

core::Result<juce::File> TemplateService::saveAsTemplate (const juce::String& name)
{
    // Characters not allowed in file names are removed, so "Mix/Live" becomes "MixLive"; a name
    // made up of such characters alone ends up empty and is refused.
    const auto fileName = juce::File::createLegalFileName (name.trim());
    if (fileName.isEmpty())
        return serviceError (core::ErrorCode::invalidRequest, "The template needs a name.");

    const auto file = folder.getChildFile (fileName + ".tracktionedit");
    if (auto written = project.writeTemplate (file); !written)
        return std::unexpected (written.error());
    return file;
}

core::Result<void> TemplateService::deleteTemplate (const juce::File& templateFile)
{
    // Compares paths, so a file in a subfolder also passes although getTemplates does not list it.
    if (!templateFile.isAChildOf (folder))
        return serviceError (core::ErrorCode::invalidRequest, "This is not a template.");

    // JUCE also returns true for a file that no longer exists, so deleting a template twice is no
    // error.
    if (!templateFile.deleteFile())
        return serviceError (core::ErrorCode::fileAccess, "Could not delete the template: {path}",
                             { { "path", templateFile.getFullPathName() } });
    return {};
}
} // namespace nq::services
