#pragma once

#include "nq/services/ProjectService.h"
#include <juce_core/juce_core.h>

namespace nq::services
{
/** Plays notes while they are placed or selected in an editor.
    So far only what the program's start needs: it is created with the services it
    works with and follows the open project. Message thread only. */
class NotePreviewService : public ProjectService::Listener
{
public:
    explicit NotePreviewService (ProjectService& projectToUse) : project (projectToUse)
    {
        project.addListener (this);
    }

    ~NotePreviewService() override { project.removeListener (this); }

    NotePreviewService (const NotePreviewService&) = delete;
    NotePreviewService& operator= (const NotePreviewService&) = delete;

    void projectChanged() override {}

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
