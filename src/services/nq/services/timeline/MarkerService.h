#pragma once

#include "nq/services/ServiceListeners.h"
#include "nq/services/project/ProjectService.h"

#include "nq/core/Error.h"

#include <juce_events/juce_events.h>

#include <optional>
#include <vector>

namespace nq::te
{
class Edit;
class MarkerClip;
} // namespace nq::te

namespace nq::services
{
/** One marker as the views show it. */
struct MarkerInfo
{
    juce::String id;
    int number = 0;
    juce::String name;
    double start = 0.0; // seconds
};

/** The markers of the open project: numbered, named clips on its marker track. Adds, moves,
    renames and deletes them (one undo step each), lists them and finds the next, previous
    and section for the transport. Message thread only. */
class MarkerService
    : private ProjectService::Listener
    , private juce::ChangeListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void markersChanged() = 0;
    };

    explicit MarkerService (ProjectService& projectToUse);
    ~MarkerService() override;

    MarkerService (const MarkerService&) = delete;
    MarkerService& operator= (const MarkerService&) = delete;

    /** An empty name gives "Marker {number}". */
    core::Result<juce::String> addMarker (double seconds, const juce::String& name);
    core::Result<void> moveMarker (const juce::String& id, double seconds);
    core::Result<void> renameMarker (const juce::String& id, const juce::String& name);
    core::Result<void> deleteMarker (const juce::String& id);

    te::MarkerClip* findMarker (const juce::String& id) const;
    /** By start time. */
    juce::Array<MarkerInfo> getMarkers() const;
    std::optional<double> getNextMarkerSeconds (double seconds) const;
    /** Skips a marker less than a quarter second before the time. */
    std::optional<double> getPreviousMarkerSeconds (double seconds) const;
    /** From the marker to the next one (the last: to the end of its own clip). */
    std::optional<juce::Range<double>> getSection (const juce::String& id) const;

    void addListener (Listener&);
    void removeListener (Listener&);

private:
    void projectChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void notifyListeners();

    ProjectService& project;
    te::Edit* attachedEdit = nullptr;
    ServiceListeners<Listener> listeners { &Listener::markersChanged };
};
} // namespace nq::services
