#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** Project templates: edit files without audio clips in one folder ("Vorlagen" of the
    application data), from which new projects are started. Message thread only. */
class TemplateService
{
public:
    TemplateService (ProjectService& projectService, juce::File templateFolder)
        : project (projectService), folder (std::move (templateFolder))
    {
    }

    const juce::File& getTemplateFolder() const noexcept { return folder; }

    /** The "*.tracktionedit" files of the folder, in natural order ignoring case. */
    juce::Array<juce::File> getTemplates() const;

    /** Writes the open project as the template of that name, replacing one of the same name. */
    core::Result<juce::File> saveAsTemplate (const juce::String& name);

    /** Deletes a file of the template folder; files elsewhere are refused. */
    core::Result<void> deleteTemplate (const juce::File& templateFile);

private:
    ProjectService& project;
    juce::File folder;
};
} // namespace nq::services
