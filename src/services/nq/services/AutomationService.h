#pragma once

#include "nq/services/ProjectService.h"
#include <juce_core/juce_core.h>

namespace nq::services
{
/** Automation curves of plug-in and channel parameters.
    So far only what the program's start needs: it is created with the services it
    works with and follows the open project. Message thread only. */
class AutomationService : public ProjectService::Listener
{
public:
    explicit AutomationService (ProjectService& projectToUse) : project (projectToUse)
    {
        project.addListener (this);
    }

    ~AutomationService() override { project.removeListener (this); }

    AutomationService (const AutomationService&) = delete;
    AutomationService& operator= (const AutomationService&) = delete;

    void projectChanged() override {}

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
