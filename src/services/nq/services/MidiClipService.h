#pragma once

#include "nq/services/ProjectService.h"
#include <juce_core/juce_core.h>

namespace nq::services
{
/** MIDI clips and their notes.
    So far only what the program's start needs: it is created with the services it
    works with and follows the open project. Message thread only. */
class MidiClipService : public ProjectService::Listener
{
public:
    explicit MidiClipService (ProjectService& projectToUse) : project (projectToUse)
    {
        project.addListener (this);
    }

    ~MidiClipService() override { project.removeListener (this); }

    MidiClipService (const MidiClipService&) = delete;
    MidiClipService& operator= (const MidiClipService&) = delete;

    void projectChanged() override {}

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
