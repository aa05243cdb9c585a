#pragma once

#include "nq/services/project/ProjectService.h"
#include "nq/services/project/EditTreeService.h"
#include "nq/services/timeline/TimelineTypes.h"

#include "nq/core/Error.h"

#include <juce_events/juce_events.h>

#include <optional>
#include <vector>

namespace nq::services
{
/** Told when tempo, time signature, loop or metronome change (coalesced). */
class TimelineServiceListener
{
public:
    virtual ~TimelineServiceListener() = default;
    virtual void timelineChanged() = 0;
};

/** The timeline of the open project: tempo, time signature, bars and beats, grid lines and
    snapping, loop range, metronome and the user's zoom presets. Without a project it answers
    as for 120 BPM in 4/4. Message thread only. */
class TimelineService : public EditTreeService<TimelineServiceListener>
{
public:
    explicit TimelineService (ProjectService& projectToUse);
    ~TimelineService() override;

    TimelineService (const TimelineService&) = delete;
    TimelineService& operator= (const TimelineService&) = delete;

    double getTempoBpm() const;
    /** Limited to 20..400. */
    void setTempoBpm (double bpm);
    TimeSignature getTimeSignature() const;
    /** Numerators 1..32 over 2, 4, 8 or 16; anything else is ignored. */
    void setTimeSignature (TimeSignature);

    double secondsToBeats (double seconds) const;
    double beatsToSeconds (double beats) const;
    /** "002.01.240": bar, beat and 480 ticks to the beat. */
    juce::String formatBarsBeats (double seconds) const;
    std::optional<double> parseBarsBeats (const juce::String& text) const;
    /** Length of the bar that starts at the time, tempo changes inside it counted. */
    double barLengthSeconds (double seconds) const;
    double deviceSampleRate() const;

    bool isLooping() const;
    void setLooping (bool);
    LoopRange getLoopRange() const;
    void setLoopRange (LoopRange);
    bool isMetronomeEnabled() const;
    void setMetronomeEnabled (bool);

    double resolutionInQuarterNotes (GridResolution) const;
    double gridStepSeconds (double seconds, GridResolution) const;
    /** The nearest grid line. */
    double snapSeconds (double seconds, GridResolution) const;
    /** The grid line at or before the time: the start of the cell that holds it, where drawing lands. */
    double cellStartSeconds (double seconds, GridResolution) const;
    /** Lines from (up to one step before) start to end; lines closer than the spacing are
        dropped, bar lines never. */
    juce::Array<GridLine> getGridLines (double start, double end, GridResolution, double minimumSpacing) const;
    double getNextBarSeconds (double seconds) const;
    double getPreviousBarSeconds (double seconds) const;

    juce::Array<ZoomPreset> getZoomPresets() const;
    core::Result<void> saveZoomPreset (const ZoomPreset&);
    core::Result<void> removeZoomPreset (const juce::String& name);
    void storeZoomPresets (const juce::Array<ZoomPreset>&);

private:
    double snapWith (double seconds, GridResolution, double (*toStep) (double)) const;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override;
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
};
} // namespace nq::services
