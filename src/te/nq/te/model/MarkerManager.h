#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace nq::te
{
class Edit;
class MarkerClip;
class SelectionManager;

/** The markers of an edit: the clips of its marker track. Broadcasts a change
    message (asynchronously) whenever the marker track or a marker changes. */
class MarkerManager
    : public juce::ChangeBroadcaster
    , private juce::ValueTree::Listener
{
public:
    explicit MarkerManager (Edit&);
    ~MarkerManager() override;

    /** Every marker, in the marker track's order. */
    juce::Array<MarkerClip*> getMarkers() const;
    MarkerClip* getMarkerByID (int markerID) const;
    /** The lowest number from start on that no marker uses. */
    int getNextUniqueID (int start) const;
    /** A new marker on the marker track (made when missing). */
    MarkerClip* createMarker (int number, double time, double length, SelectionManager*);

private:
    Edit& edit;

    void handleChange (const juce::ValueTree&);
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
};
} // namespace nq::te
