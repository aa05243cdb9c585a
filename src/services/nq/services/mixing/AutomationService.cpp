/*
 * Reads and edits the automation curves of a track's parameters, the track's automation mode and
 * the list of automation lanes stored in its state. Parameters are addressed by a text id, which
 * is resolved against the track on each call, so no parameter pointers are kept. Edits go through
 * the edit's undo manager, and most methods open their own undo step; `movePoint` leaves that to
 * the caller. Changes come back through the state tree or the record manager and reach listeners
 * as one deferred notification.
 */
#include "nq/services/mixing/AutomationService.h"

#include "nq/services/ServiceError.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/AutomatableParameter.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/VolumeAndPanPlugin.h"

#include <cmath>

namespace nq::services
{
namespace
{
const juce::Identifier lanesProperty { "nqAutomationLanes" };
// Stands for a lane without a parameter. Without it, a single empty lane would be stored as empty
// text, which `readLanes` takes for no lanes.
const juce::String emptyLane { "-" };

// `jlimit` needs a lower bound no greater than the upper one; the `std::max` ensures that even for
// a reversed range, which then collapses to its start.
float clampToRange (const te::AutomatableParameter& parameter, float value)
{
    const auto range = parameter.getValueRange();
    return juce::jlimit (range.start, std::max (range.start, range.end), value);
}

// Negative times, NaN and infinity all become 0, so a point never gets a time the curve could not
// order.
double clampSeconds (double seconds) { return std::isfinite (seconds) && seconds > 0.0 ? seconds : 0.0; }
} // namespace

AutomationService::AutomationService (ProjectService& projectService) : project (projectService)
{
    project.addListener (this);
    // Called by hand because a project may already be open, and its change would not be announced
    // again.
    projectChanged();
}

AutomationService::~AutomationService()
{
    // Cancelled first so that no deferred notification can arrive once the listeners are being
    // destroyed.
    cancelPendingUpdate();
    if (recordManager != nullptr)
        recordManager->removeListener (this);
    editTree.detach();
    project.removeListener (this);
}

void AutomationService::projectChanged()
{
    if (recordManager != nullptr)
        recordManager->removeListener (this);
    auto* edit = project.getEdit();
    editTree.follow (edit);
    recordManager = edit != nullptr ? &edit->getAutomationRecordManager() : nullptr;
    if (recordManager != nullptr)
        recordManager->addListener (this);
    // Listeners hear of the new project at once. Cancelling first stops an update still queued for
    // the old one from notifying them a second time.
    cancelPendingUpdate();
    handleAsyncUpdate();
}

// Several triggers before the message loop gets here collapse into one call, so a drag that moves
// many points does not flood the listeners.
void AutomationService::handleAsyncUpdate() { listeners.notify(); }

bool AutomationService::isAutomationTree (const juce::ValueTree& v)
{
    return v.hasType (te::IDs::AUTOMATIONCURVE) || v.hasType (te::IDs::POINT);
}

void AutomationService::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The lanes and the mode are properties of the track's state, not of a curve or point, so they
    // are matched by property name.
    if (isAutomationTree (tree) || property == lanesProperty || property == te::IDs::automationMode)
        triggerAsyncUpdate();
}

void AutomationService::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // The parent matches when a point joins a curve; the child matches when a whole curve is added
    // to some other tree.
    if (isAutomationTree (parent) || isAutomationTree (child))
        triggerAsyncUpdate();
}

void AutomationService::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (isAutomationTree (parent) || isAutomationTree (child))
        triggerAsyncUpdate();
}

void AutomationService::automationModeChanged() { triggerAsyncUpdate(); }

// Joins the owner's id and the parameter's id, for example "1012/volume", so equal parameter ids
// in two plugins stay distinct. Stored lanes contain this text: with another format they would no
// longer find their parameters.
juce::String AutomationService::idFor (const te::AutomatableParameter& parameter)
{
    return parameter.getOwnerID().toString() + "/" + parameter.paramID;
}

AutomationParameterInfo AutomationService::infoFor (const te::AutomatableParameter& parameter)
{
    AutomationParameterInfo info;
    info.id = idFor (parameter);
    if (parameter.paramID == "volume")
        info.name = TRANS ("Volume");
    else if (parameter.paramID == "pan")
        info.name = TRANS ("Pan");
    else
        info.name = parameter.getParameterName();
    // The owner's name stays empty for volume and pan, which belong to the track itself from the
    // user's point of view.
    if (dynamic_cast<const te::VolumeAndPanPlugin*> (&parameter.plugin) == nullptr)
        info.ownerName = parameter.plugin.getName();
    const auto range = parameter.getValueRange();
    info.minimum = range.start;
    info.maximum = std::max (range.start, range.end);
    info.value = parameter.getCurrentValue();
    info.hasAutomation = parameter.hasAutomationPoints();
    return info;
}

juce::Array<AutomationParameterInfo> AutomationService::getParameters (te::AudioTrack& track) const
{
    juce::Array<AutomationParameterInfo> result;
    // Volume and pan come first. The second loop skips plugins of that type, or the same
    // parameters would be listed twice.
    if (auto* volume = track.getVolumePlugin())
        for (auto* parameter : volume->getAutomatableParameters())
            result.add (infoFor (*parameter));
    for (auto* parameter : track.getAllAutomatableParams())
        if (dynamic_cast<te::VolumeAndPanPlugin*> (&parameter->plugin) == nullptr)
            result.add (infoFor (*parameter));
    return result;
}

// Compares freshly built ids one by one. The pointer belongs to the engine and is meant for
// immediate use; keep the id instead.
te::AutomatableParameter* AutomationService::findParameter (te::AudioTrack& track, const juce::String& id) const
{
    for (auto* parameter : track.getAllAutomatableParams())
        if (idFor (*parameter) == id)
            return parameter;
    return nullptr;
}

std::optional<AutomationParameterInfo> AutomationService::getParameter (te::AudioTrack& track,
                                                                        const juce::String& id) const
{
    if (auto* parameter = findParameter (track, id))
        return infoFor (*parameter);
    return std::nullopt;
}

double AutomationService::secondsFor (const te::AutomatableParameter& parameter, int pointIndex) const
{
    // The engine keeps automation points in seconds.
    return project.hasProject() ? parameter.getCurve().getPointTime (pointIndex) : 0.0;
}

// An unknown id gives an empty array, just like a parameter without points.
juce::Array<AutomationPoint> AutomationService::getPoints (te::AudioTrack& track, const juce::String& id) const
{
    juce::Array<AutomationPoint> result;
    if (auto* parameter = findParameter (track, id))
    {
        const auto& curve = parameter->getCurve();
        for (int i = 0; i < curve.getNumPoints(); ++i)
            result.add ({ secondsFor (*parameter, i), curve.getPointValue (i), curve.getPointCurve (i) });
    }
    return result;
}

float AutomationService::getValueAt (te::AudioTrack& track, const juce::String& id, double seconds) const
{
    auto* parameter = findParameter (track, id);
    // The current value is handed to the curve along with the time. An unknown id gives 0.0, which
    // can also be a real value.
    return parameter != nullptr ? parameter->getCurve().getValueAt (seconds, parameter->getCurrentValue()) : 0.0f;
}

juce::String AutomationService::getValueText (te::AudioTrack& track, const juce::String& id, float value) const
{
    auto* parameter = findParameter (track, id);
    return parameter != nullptr ? parameter->valueToString (value) : juce::String();
}

// Shared entry check of the editing methods. They call it before opening an undo step, so a
// refused edit leaves no empty step behind.
core::Result<te::AutomatableParameter*> AutomationService::parameterForEdit (te::AudioTrack& track,
                                                                             const juce::String& id) const
{
    if (!project.hasProject())
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    auto* parameter = findParameter (track, id);
    if (parameter == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "Parameter not found.");
    return parameter;
}

core::Result<int> AutomationService::addPoint (te::AudioTrack& track, const juce::String& id, double seconds,
                                               float value)
{
    auto parameter = parameterForEdit (track, id);
    if (!parameter)
        return std::unexpected (parameter.error());
    project.beginUndoStep (TRANS ("Set automation point"));
    // The result wraps a pointer: `*parameter` is the pointer and `**parameter` the parameter
    // whose range limits the value. A value of 1.4 in a range of 0 to 1 is stored as 1.
    return (*parameter)
        ->getCurve()
        .addPoint (clampSeconds (seconds), clampToRange (**parameter, value), 0.0f, track.edit.getUndoManagerPtr());
}

// Opens no undo step, so that the many moves of one drag can share a single one: call
// `beginChange` once, then this for each move. The returned index comes from the curve; use it for
// the next move instead of the one passed in.
core::Result<int> AutomationService::movePoint (te::AudioTrack& track, const juce::String& id, int index,
                                                double seconds, float value)
{
    auto parameter = parameterForEdit (track, id);
    if (!parameter)
        return std::unexpected (parameter.error());
    auto& curve = (*parameter)->getCurve();
    if (index < 0 || index >= curve.getNumPoints())
        return serviceError (core::ErrorCode::invalidRequest, "Automation point does not exist.");
    return curve.movePoint (index, clampSeconds (seconds), clampToRange (**parameter, value), false,
                            track.edit.getUndoManagerPtr());
}

core::Result<void> AutomationService::removePoint (te::AudioTrack& track, const juce::String& id, int index)
{
    auto parameter = parameterForEdit (track, id);
    if (!parameter)
        return std::unexpected (parameter.error());
    auto& curve = (*parameter)->getCurve();
    // Checked before the undo step begins, for the same reason as the parameter.
    if (index < 0 || index >= curve.getNumPoints())
        return serviceError (core::ErrorCode::invalidRequest, "Automation point does not exist.");
    project.beginUndoStep (TRANS ("Remove automation point"));
    curve.removePoint (index, track.edit.getUndoManagerPtr());
    return {};
}

core::Result<void> AutomationService::clearPoints (te::AudioTrack& track, const juce::String& id)
{
    auto parameter = parameterForEdit (track, id);
    if (!parameter)
        return std::unexpected (parameter.error());
    project.beginUndoStep (TRANS ("Delete automation"));
    (*parameter)->getCurve().clear (track.edit.getUndoManagerPtr());
    return {};
}

void AutomationService::beginChange (const juce::String& name) { project.beginUndoStep (name); }

AutomationMode AutomationService::getMode (te::AudioTrack& track) const
{
    // The cast relies on both enums using 1 to 3 for the same modes. Any other number, such as 7,
    // is reported as `Read`.
    const int mode = (int)track.getAutomationMode();
    return mode >= 1 && mode <= 3 ? (AutomationMode)mode : AutomationMode::Read;
}

void AutomationService::setMode (te::AudioTrack& track, AutomationMode mode)
{
    // Choosing the current mode again adds no undo step. An engine value outside 1 to 3 counts as
    // `Read` here as well.
    if (getMode (track) == mode)
        return;
    const int value = (int)mode;
    project.beginUndoStep (TRANS ("Automation mode"));
    track.setAutomationMode (value >= 1 && value <= 3 ? (te::AutomationMode)value : te::AutomationMode::read);
    triggerAsyncUpdate();
}

juce::String AutomationService::getModeName (AutomationMode mode)
{
    switch (mode)
    {
        case AutomationMode::Read: return TRANS ("Read");
        case AutomationMode::Touch: return TRANS ("Touch");
        case AutomationMode::Latch: return TRANS ("Latch");
        case AutomationMode::Write: return TRANS ("Write");
    }
    return {};
}

bool AutomationService::isReadEnabled() const
{
    // Without a project there is no record manager: both queries answer false and both setters do
    // nothing.
    return recordManager != nullptr && recordManager->isReadingAutomation();
}
bool AutomationService::isWriteEnabled() const
{
    return recordManager != nullptr && recordManager->isWritingAutomation();
}

void AutomationService::setReadEnabled (bool enabled)
{
    if (recordManager != nullptr)
        recordManager->setReadingAutomation (enabled);
}

void AutomationService::setWriteEnabled (bool enabled)
{
    if (recordManager != nullptr)
        recordManager->setWritingAutomation (enabled);
}

juce::StringArray AutomationService::readLanes (const te::AudioTrack& track)
{
    juce::StringArray lanes;
    const auto text = track.state[lanesProperty].toString();
    if (text.isEmpty())
        return lanes;
    // "1012/volume|-" gives two lanes, the second without a parameter. The bar separates lanes, so
    // an id must not contain one.
    lanes.addTokens (text, "|", {});
    for (auto& lane : lanes)
        if (lane == emptyLane)
            lane = {};
    return lanes;
}

void AutomationService::writeLanes (te::AudioTrack& track, const juce::StringArray& lanes)
{
    juce::StringArray stored;
    for (const auto& lane : lanes)
        stored.add (lane.isEmpty() ? emptyLane : lane);
    // Writing through the undo manager puts the change into the step the caller has just opened.
    // The property change then triggers the notification, so the lane methods send none
    // themselves.
    track.state.setProperty (lanesProperty, stored.joinIntoString ("|"), track.edit.getUndoManagerPtr());
}

int AutomationService::getNumLanes (te::AudioTrack& track) const { return readLanes (track).size(); }

void AutomationService::addLane (te::AudioTrack& track, const juce::String& id)
{
    project.beginUndoStep (TRANS ("Add automation lane"));
    auto lanes = readLanes (track);
    // The id is not checked: an empty one makes a lane without a parameter, and a repeated one
    // makes a second lane for the same parameter.
    lanes.add (id);
    writeLanes (track, lanes);
}

void AutomationService::removeLane (te::AudioTrack& track, int index)
{
    auto lanes = readLanes (track);
    if (!juce::isPositiveAndBelow (index, lanes.size()))
        return;
    project.beginUndoStep (TRANS ("Remove automation lane"));
    // Later lanes move down by one, so indices held by a caller are stale afterwards: with three
    // lanes, removing 0 turns lane 2 into lane 1.
    lanes.remove (index);
    writeLanes (track, lanes);
}

void AutomationService::setLaneParameter (te::AudioTrack& track, int index, const juce::String& id)
{
    auto lanes = readLanes (track);
    if (!juce::isPositiveAndBelow (index, lanes.size()))
        return;
    project.beginUndoStep (TRANS ("Automation parameter"));
    // An empty id keeps the lane but takes its parameter away.
    lanes.set (index, id);
    writeLanes (track, lanes);
}

std::optional<AutomationParameterInfo> AutomationService::getLaneParameter (te::AudioTrack& track, int index) const
{
    const auto lanes = readLanes (track);
    // An invalid index and an unassigned lane give the same empty result, as does a stored id
    // whose parameter is no longer on the track.
    if (!juce::isPositiveAndBelow (index, lanes.size()) || lanes[index].isEmpty())
        return std::nullopt;
    return getParameter (track, lanes[index]);
}
} // namespace nq::services
