/*
 * Adds, changes and looks up the markers of the open project. The markers live in the edit's
 * marker manager and are read from it on each call, so nothing here can go stale; the only link
 * kept is attachedEdit, the edit whose manager this service listens to. Changes reported by that
 * manager and changes of the open project both end in notifyListeners. Callers name a marker by
 * its item ID as text, not by its number.
 */
#include "nq/services/timeline/MarkerService.h"
#include "nq/services/timeline/TimeValues.h"

#include "nq/services/ServiceError.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MarkerClip.h"
#include "nq/te/model/MarkerManager.h"

#include <algorithm>

namespace nq::services
{
MarkerService::MarkerService (ProjectService& projectToUse) : project (projectToUse)
{
    project.addListener (this);
    // Attaches to a project that is already open; without this call its marker changes would go
    // unheard until the next project change.
    projectChanged();
}

MarkerService::~MarkerService()
{
    // Compares the pointers before using attachedEdit: the edit is touched only while the project
    // service still holds it.
    if (attachedEdit != nullptr && attachedEdit == project.getEdit())
        attachedEdit->getMarkerManager().removeChangeListener (this);
    project.removeListener (this);
}

void MarkerService::projectChanged()
{
    // The project service tells us before it destroys the edit it detached, so it still lives here.
    if (attachedEdit != nullptr)
        attachedEdit->getMarkerManager().removeChangeListener (this);
    attachedEdit = project.getEdit();
    if (attachedEdit != nullptr)
        attachedEdit->getMarkerManager().addChangeListener (this);
    notifyListeners();
}

void MarkerService::changeListenerCallback (juce::ChangeBroadcaster*) { notifyListeners(); }

void MarkerService::addListener (Listener& l) { listeners.add (l); }

void MarkerService::removeListener (Listener& l) { listeners.remove (l); }

void MarkerService::notifyListeners() { listeners.notify(); }

core::Result<juce::String> MarkerService::addMarker (double seconds, const juce::String& name)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");

    // Opened before the marker track is ensured, so that a track created for the first marker
    // belongs to the same undo step.
    project.beginUndoStep (TRANS ("Add marker"));
    edit->ensureMarkerTrack();
    auto& markers = edit->getMarkerManager();
    const int number = markers.getNextUniqueID (1);
    auto* marker = markers.createMarker (number, notNegative (seconds), 0.0, nullptr);
    if (marker == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the marker.");

    // An empty name is replaced by one built from the number, so marker 3 becomes "Marker 3" in
    // the current language.
    marker->setName (name.isNotEmpty()
                         ? name
                         : plugins::i18n::format (TRANS ("Marker {number}"), { { "number", juce::String (number) } }));
    return marker->itemID.toString();
}

// Looks the marker up before opening the undo step, so an unknown ID leaves the history alone.
// Without a project the lookup finds nothing, and the answer is the same notFound.
core::Result<void> MarkerService::moveMarker (const juce::String& id, double seconds)
{
    auto* marker = findMarker (id);
    if (marker == nullptr)
        return serviceError (core::ErrorCode::notFound, "Marker not found.");
    project.beginUndoStep (TRANS ("Move marker"));
    marker->setStart (notNegative (seconds), false, true);
    return {};
}

core::Result<void> MarkerService::renameMarker (const juce::String& id, const juce::String& name)
{
    auto* marker = findMarker (id);
    if (marker == nullptr)
        return serviceError (core::ErrorCode::notFound, "Marker not found.");
    // Spaces at the ends are dropped before the check, so a name of spaces alone is refused and
    // the old name stays.
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return serviceError (core::ErrorCode::invalidRequest, "The marker needs a name.");
    project.beginUndoStep (TRANS ("Rename marker"));
    marker->setName (trimmed);
    return {};
}

core::Result<void> MarkerService::deleteMarker (const juce::String& id)
{
    auto* marker = findMarker (id);
    if (marker == nullptr)
        return serviceError (core::ErrorCode::notFound, "Marker not found.");
    project.beginUndoStep (TRANS ("Delete marker"));
    marker->removeFromParent();
    return {};
}

// The pointer belongs to the edit and is meant for immediate use: deleting the marker or closing
// the project may end its life.
te::MarkerClip* MarkerService::findMarker (const juce::String& id) const
{
    if (auto* edit = project.getEdit())
        for (auto* marker : edit->getMarkerManager().getMarkers())
            if (marker->itemID.toString() == id)
                return marker;
    return nullptr;
}

juce::Array<MarkerInfo> MarkerService::getMarkers() const
{
    juce::Array<MarkerInfo> markers;
    if (auto* edit = project.getEdit())
        for (auto* marker : edit->getMarkerManager().getMarkers())
            markers.add ({ marker->itemID.toString(), marker->getMarkerID(), marker->getName(),
                           marker->getPosition().getStart() });
    // The searches below rely on this order by start time. The sort is stable, so markers at the
    // same time keep the manager's order.
    std::stable_sort (markers.begin(), markers.end(), [] (auto& a, auto& b) { return a.start < b.start; });
    return markers;
}

std::optional<double> MarkerService::getNextMarkerSeconds (double seconds) const
{
    for (const auto& marker : getMarkers())
        if (marker.start > seconds + 0.001)
            return marker.start;
    return std::nullopt;
}

std::optional<double> MarkerService::getPreviousMarkerSeconds (double seconds) const
{
    const auto markers = getMarkers();
    for (int i = markers.size(); --i >= 0;)
        if (markers[i].start < seconds - 0.25)
            return markers[i].start;
    return std::nullopt;
}

// A section runs from its marker to the next one in time: with markers at 4 and 10, the first
// gives 4 to 10. Two markers at the same time give the earlier one in the list an empty range.
std::optional<juce::Range<double>> MarkerService::getSection (const juce::String& id) const
{
    const auto markers = getMarkers();
    for (int i = 0; i < markers.size(); ++i)
    {
        if (markers[i].id != id)
            continue;
        if (i + 1 < markers.size())
            return juce::Range<double> (markers[i].start, markers[i + 1].start);
        // The last marker has no successor to end its section, so the end of its own clip is used.
        if (auto* clip = findMarker (id))
            return juce::Range<double> (markers[i].start, clip->getEnd());
        return std::nullopt;
    }
    return std::nullopt;
}
} // namespace nq::services
