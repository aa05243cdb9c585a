#pragma once

#include <juce_core/juce_core.h>

namespace nq::services
{
class ProjectService;

/** MIDI controller lanes of MIDI clips.
    So far only what the program's start needs: it is created with the services it
    works with. Message thread only. */
class MidiControllerService
{
public:
    explicit MidiControllerService (ProjectService& projectToUse) : project (projectToUse) {}

    MidiControllerService (const MidiControllerService&) = delete;
    MidiControllerService& operator= (const MidiControllerService&) = delete;

private:
    [[maybe_unused]] ProjectService& project;
};
} // namespace nq::services
