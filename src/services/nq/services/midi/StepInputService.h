#pragma once

#include "nq/core/Error.h"
#include "nq/te/devices/MidiKeyChangeDispatcher.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace nq::services
{
class MidiClipService;
class ProjectService;

/** Enters notes into a MIDI clip one step at a time from the keys played on the clip's
    track: each key or chord goes to the step cursor, which then moves on by one step.
    Keys pressed while others are held join the chord. Message thread only (the engine's
    key dispatcher calls on it). */
class StepInputService : private te::MidiKeyChangeDispatcher::Listener
{
public:
    StepInputService (ProjectService&, MidiClipService&);
    ~StepInputService() override;

    StepInputService (const StepInputService&) = delete;
    StepInputService& operator= (const StepInputService&) = delete;

    /** Called whenever the cursor or the on/off state changes (set by the view showing it). */
    std::function<void()> onChange;

    /** Starts, or retargets, on the clip; the position is kept inside the clip. */
    core::Result<void> start (const juce::String& clipId, double positionBeats, double stepBeats);
    void stop();
    /** No notification. */
    void setStepBeats (double);
    void setPositionBeats (double);
    /** Moves the cursor by whole steps, never before 0. */
    void advance (int steps);
    /** What the key dispatcher reports for the clip's track. */
    void keysChanged (const std::vector<int>& notesOn, const std::vector<int>& velocities,
                      const std::vector<int>& notesOff);

    bool isActive() const noexcept { return clipId.isNotEmpty(); }
    const juce::String& getClipId() const noexcept { return clipId; }
    double getPositionBeats() const noexcept { return positionBeats; }
    double getStepBeats() const noexcept { return stepBeats; }

private:
    void midiKeyStateChanged (te::AudioTrack*, const juce::Array<int>& notesOn, const juce::Array<int>& velocities,
                              const juce::Array<int>& notesOff) override;
    void notify();

    [[maybe_unused]] ProjectService& project;
    MidiClipService& clips;
    juce::SharedResourcePointer<te::MidiKeyChangeDispatcher> dispatcher;
    juce::String clipId, trackId;
    double positionBeats = 0.0;
    double stepBeats = 0.25;
    double chordStartBeats = 0.0;
    int heldKeys = 0;
};
} // namespace nq::services
