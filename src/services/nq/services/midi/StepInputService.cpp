/*
 * Turns key changes reported by the engine's dispatcher into notes at a step cursor. `start`
 * stores a clip and its track; reports for that track then pass through `midiKeyStateChanged` to
 * `keysChanged`, which adds the notes and moves the cursor. The count of held keys decides whether
 * a press opens a new step or joins the current chord. An empty clip id means the input is off.
 */
#include "nq/services/midi/StepInputService.h"
#include "nq/services/timeline/TimeValues.h"

#include "nq/services/midi/MidiClipService.h"

#include "nq/te/model/AudioTrack.h"

namespace nq::services
{
namespace
{
constexpr double shortestStepBeats = 1.0 / 48.0;

// Keeps the step above zero so that the cursor moves on. NaN fails the comparison and also becomes
// the shortest step.
double atLeastShortest (double step) { return step > shortestStepBeats ? step : shortestStepBeats; }

std::vector<int> toVector (const juce::Array<int>& a) { return { a.begin(), a.end() }; }
} // namespace

StepInputService::StepInputService (ProjectService& projectToUse, MidiClipService& clipsToUse)
    : project (projectToUse), clips (clipsToUse)
{
    dispatcher->addListener (*this);
}

StepInputService::~StepInputService() { dispatcher->removeListener (*this); }

core::Result<void> StepInputService::start (const juce::String& id, double position, double step)
{
    // Looked up before any member changes, so a failed start leaves a running input as it was.
    auto info = clips.getClip (id);
    if (!info)
        return std::unexpected (info.error());

    clipId = id;
    trackId = info->trackId;
    stepBeats = atLeastShortest (step);
    positionBeats = juce::jmin (notNegative (position), info->lengthBeats);
    heldKeys = 0;
    notify();
    return {};
}

void StepInputService::stop()
{
    clipId = {};
    trackId = {};
    heldKeys = 0;
    notify();
}

void StepInputService::setStepBeats (double step) { stepBeats = atLeastShortest (step); }

void StepInputService::setPositionBeats (double position)
{
    positionBeats = notNegative (position);
    notify();
}

void StepInputService::advance (int steps)
{
    // Uses the current step length: from 1.0 with a step of 0.25, -2 leads to 0.5.
    positionBeats = notNegative (positionBeats + steps * stepBeats);
    notify();
}

void StepInputService::keysChanged (const std::vector<int>& notesOn, const std::vector<int>& velocities,
                                    const std::vector<int>& notesOff)
{
    if (!isActive())
        return;

    if (!notesOn.empty())
    {
        // With the cursor at 1.0 and a step of 0.25, the first key is written at 1.0 and the
        // cursor goes to 1.25. A key pressed while that one is held still lands at 1.0, through
        // `chordStartBeats`.
        if (heldKeys == 0)
        {
            chordStartBeats = positionBeats;
            positionBeats += stepBeats;
        }
        std::vector<EditableNote> notes;
        for (size_t i = 0; i < notesOn.size(); ++i)
            notes.push_back (
                { 0, notesOn[i], chordStartBeats, stepBeats, i < velocities.size() ? velocities[i] : 100, {} });
        if (auto added = clips.addNotes (clipId, notes, TRANS ("Step input")); !added)
            juce::Logger::writeToLog ("Step-Eingabe: " + juce::String::fromUTF8 (added.error().message.c_str()));
        heldKeys += static_cast<int> (notesOn.size());
    }

    // The floor matters for keys pressed before `start`: their release would make the count
    // negative, and the next press would then not open a step.
    heldKeys = juce::jmax (0, heldKeys - static_cast<int> (notesOff.size()));
    notify();
}

void StepInputService::midiKeyStateChanged (te::AudioTrack* track, const juce::Array<int>& notesOn,
                                            const juce::Array<int>& velocities, const juce::Array<int>& notesOff)
{
    if (!isActive() || track == nullptr || track->itemID.toString() != trackId)
        return;
    keysChanged (toVector (notesOn), toVector (velocities), toVector (notesOff));
}

void StepInputService::notify()
{
    if (onChange)
        onChange();
}
} // namespace nq::services
