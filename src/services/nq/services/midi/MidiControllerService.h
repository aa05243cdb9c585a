#pragma once

#include "nq/core/Error.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace nq::te
{
class MidiClip;
}

namespace nq::services
{
class ProjectService;

/** Adds, draws, changes and deletes the controller events of MIDI clips (controllers, pitch
    bend, aftertouch). Keeps no state; the MIDI clip service tells the editors of every change.
    Values and beats out of range are clamped. Message thread only. */
class MidiControllerService
{
public:
    explicit MidiControllerService (ProjectService& projectToUse) : project (projectToUse) {}

    MidiControllerService (const MidiControllerService&) = delete;
    MidiControllerService& operator= (const MidiControllerService&) = delete;

    core::Result<void> addControllerEvent (const juce::String& clipId, int type, double beat, int value);
    /** Removes the type's events in [from, to), then adds the points (wherever they lie). */
    core::Result<void> replaceControllerEvents (const juce::String& clipId, int type, double fromBeat, double toBeat,
                                                const std::vector<std::pair<double, int>>& points);
    core::Result<void> removeControllerEvents (const juce::String& clipId, int type, double fromBeat, double toBeat);
    /** The index counts all types together, as the clip snapshot reports it. */
    core::Result<void> setControllerEvent (const juce::String& clipId, int index, double beat, int value);
    core::Result<void> removeControllerEvent (const juce::String& clipId, int index);

private:
    ProjectService& project;
};
} // namespace nq::services
