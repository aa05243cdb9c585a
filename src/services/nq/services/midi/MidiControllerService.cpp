/*
 * Edits the controller events of one MIDI clip as named undo steps. An edit resolves the clip id
 * through editableMidiClip, hands back its error if that fails, checks any index, and only then
 * begins the undo step and changes the list with the edit's undo manager. That order keeps a
 * refused request from leaving an empty step behind. Deleting a range is a replacement with no
 * points.
 */
#include "nq/services/midi/MidiControllerService.h"
#include "nq/services/midi/MidiClipLookup.h"
#include "nq/services/timeline/TimeValues.h"

#include "nq/services/midi/ControllerTypes.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/ServiceError.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::services
{
namespace
{
// The upper limit depends on the type. Where maxValue gives 127, a value of 200 becomes 127 and -5
// becomes 0.
int clampValue (int type, int value) { return juce::jlimit (0, controllerTypes::maxValue (type), value); }
} // namespace

core::Result<void> MidiControllerService::addControllerEvent (const juce::String& clipId, int type, double beat,
                                                              int value)
{
    auto clip = services::editableMidiClip (project, clipId);
    if (!clip)
        return std::unexpected (clip.error());
    project.beginUndoStep (TRANS ("Set controller"));
    (*clip)->getSequence().addControllerEvent (notNegative (beat), type, clampValue (type, value),
                                               project.getEdit()->getUndoManagerPtr());
    return {};
}

core::Result<void> MidiControllerService::replaceControllerEvents (const juce::String& clipId, int type,
                                                                   double fromBeat, double toBeat,
                                                                   const std::vector<std::pair<double, int>>& points)
{
    auto clip = services::editableMidiClip (project, clipId);
    if (!clip)
        return std::unexpected (clip.error());

    project.beginUndoStep (points.empty() ? TRANS ("Delete controller") : TRANS ("Draw controller"));
    auto* um = project.getEdit()->getUndoManagerPtr();
    auto& list = (*clip)->getSequence();
    // Matches are collected before the first removal. A ValueTree is a counted reference, so each
    // entry stays usable while the list changes.
    std::vector<juce::ValueTree> doomed;
    const auto events = list.getControllerEvents();
    for (int i = events.size(); --i >= 0;)
    {
        auto* e = events.getUnchecked (i);
        // The range is half open: from 4 to 8, an event at beat 4 goes and one at beat 8 stays, so
        // adjoining ranges never claim the same event. With toBeat at or below fromBeat nothing is
        // removed, but the points are still added.
        if (e->getType() == type && e->getBeatPosition() >= fromBeat && e->getBeatPosition() < toBeat)
            doomed.push_back (e->state);
    }
    for (auto& state : doomed)
        list.state.removeChild (state, um);
    // Must follow the removal, or new points inside the range could be deleted with the old ones.
    for (auto& [beat, value] : points)
        list.addControllerEvent (notNegative (beat), type, clampValue (type, value), um);
    return {};
}

core::Result<void> MidiControllerService::removeControllerEvents (const juce::String& clipId, int type, double fromBeat,
                                                                  double toBeat)
{
    // The empty list also selects the "Delete controller" undo name. The step begins even when no
    // event matches.
    return replaceControllerEvents (clipId, type, fromBeat, toBeat, {});
}

core::Result<void> MidiControllerService::setControllerEvent (const juce::String& clipId, int index, double beat,
                                                              int value)
{
    auto clip = services::editableMidiClip (project, clipId);
    if (!clip)
        return std::unexpected (clip.error());
    const auto events = (*clip)->getSequence().getControllerEvents();
    if (!juce::isPositiveAndBelow (index, events.size()))
        return serviceError (core::ErrorCode::notFound, "Controller event not found.");

    project.beginUndoStep (TRANS ("Change controller"));
    auto* um = project.getEdit()->getUndoManagerPtr();
    // Copies of a ValueTree share their data, so this local wrapper edits the clip's own event.
    // The type stays as it is and sets the limit for the new value.
    te::MidiControllerEvent event (events.getUnchecked (index)->state);
    event.setBeatPosition (notNegative (beat), um);
    event.setControllerValue (clampValue (event.getType(), value), um);
    return {};
}

core::Result<void> MidiControllerService::removeControllerEvent (const juce::String& clipId, int index)
{
    auto clip = services::editableMidiClip (project, clipId);
    if (!clip)
        return std::unexpected (clip.error());
    auto& list = (*clip)->getSequence();
    const auto events = list.getControllerEvents();
    // An index holds only until the clip changes, so read the events again after each removal.
    if (!juce::isPositiveAndBelow (index, events.size()))
        return serviceError (core::ErrorCode::notFound, "Controller event not found.");

    project.beginUndoStep (TRANS ("Delete controller"));
    list.removeControllerEvent (*events.getUnchecked (index), project.getEdit()->getUndoManagerPtr());
    return {};
}
} // namespace nq::services
