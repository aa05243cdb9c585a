/*
 * Finds, numbers and creates markers, reading them afresh from the marker track on each call
 * instead of keeping a list. It listens to the whole edit state, and handleChange passes on only
 * changes at or below a MARKERTRACK node. createMarker takes its number as given, so a caller that
 * wants a free one asks getNextUniqueID first.
 */
#include "nq/te/model/MarkerManager.h"

#include "nq/te/model/Edit.h"
#include "nq/te/model/MarkerClip.h"
#include "nq/te/model/MarkerTrack.h"
#include "nq/te/model/ModelIDs.h"

namespace nq::te
{
int MarkerClip::getMarkerID() const { return (int)state[IDs::markerID]; }
void MarkerClip::setMarkerID (int n) { state.setProperty (IDs::markerID, n, edit.getUndoManagerPtr()); }

MarkerManager::MarkerManager (Edit& e) : edit (e) { edit.state.addListener (this); }

// Uses the edit, which therefore has to outlive this manager.
MarkerManager::~MarkerManager() { edit.state.removeListener (this); }

juce::Array<MarkerClip*> MarkerManager::getMarkers() const
{
    juce::Array<MarkerClip*> result;
    if (auto* track = edit.getMarkerTrack())
        for (auto* c : track->getClips())
            if (auto* m = dynamic_cast<MarkerClip*> (c))
                result.add (m);
    return result;
}

MarkerClip* MarkerManager::getMarkerByID (int markerID) const
{
    // With duplicate numbers the first in track order wins.
    for (auto* m : getMarkers())
        if (m->getMarkerID() == markerID)
            return m;
    return nullptr;
}

int MarkerManager::getNextUniqueID (int start) const
{
    auto markers = getMarkers();
    // With markers 1, 2 and 4 and start 1 it tries 1 and 2, then returns 3.
    for (int n = start;; ++n)
    {
        bool used = false;
        for (auto* m : markers)
            used = used || m->getMarkerID() == n;
        if (!used)
            return n;
    }
}

MarkerClip* MarkerManager::createMarker (int number, double time, double length, SelectionManager*)
{
    edit.ensureMarkerTrack();
    auto* track = edit.getMarkerTrack();
    if (track == nullptr)
        return nullptr;

    juce::ValueTree v (IDs::MARKERCLIP);
    v.setProperty (IDs::markerID, number, nullptr);
    // A time of -2 with length 3 becomes 0 to 3: the start moves, the length stays.
    auto time0 = juce::jmax (0.0, time);
    auto* clip = track->insertClipWithState (v, "Marker " + juce::String (number), ClipType::marker,
                                             { { time0, time0 + juce::jmax (0.0, length) }, 0.0 }, false, false);
    return dynamic_cast<MarkerClip*> (clip);
}

void MarkerManager::handleChange (const juce::ValueTree& v)
{
    for (auto t = v; t.isValid(); t = t.getParent())
        if (t.hasType (IDs::MARKERTRACK))
        {
            sendChangeMessage();
            return;
        }
}

void MarkerManager::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&) { handleChange (v); }
void MarkerManager::valueTreeChildAdded (juce::ValueTree& p, juce::ValueTree& c)
{
    handleChange (c.hasType (IDs::MARKERTRACK) ? c : p);
}
void MarkerManager::valueTreeChildRemoved (juce::ValueTree& p, juce::ValueTree& c, int)
{
    // A removed child has no parent any more, so when the marker track itself goes, the walk has
    // to begin at the child. For a removed clip it begins at the track it left.
    handleChange (c.hasType (IDs::MARKERTRACK) ? c : p);
}
void MarkerManager::valueTreeChildOrderChanged (juce::ValueTree& p, int, int) { handleChange (p); }
} // namespace nq::te
