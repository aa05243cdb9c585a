#pragma once

#include "nq/core/Error.h"
#include "nq/services/midi/DrumMap.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/NoteValue.h"
#include "nq/ui/editors/DrumGrid.h"
#include "nq/ui/editors/DrumNames.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::services
{
class DrumMapService;
class NotePreviewService;
class SamplerService;
class TimelineService;
class TrackService;
class TransportService;
} // namespace nq::services

namespace nq::ui
{
/** The drum-editor tab: one MIDI clip as hits on the instrument rows of its track's drum map (and
    rows for the notes the map does not name), with the map choice, a used-rows filter, grid and
    velocity choices, quantize and audition. Every edit is one service call; the editor re-reads the
    clip when the service reports a change. A sample file dropped on a row of a sampler track is
    assigned to that row's note. Failures go to `onError`; nothing is logged. Message thread. */
class DrumEditor
    : public juce::Component
    , public juce::FileDragAndDropTarget
    , public juce::DragAndDropTarget
    , private services::MidiClipService::Listener
    , private juce::Timer
{
public:
    struct Services
    {
        services::MidiClipService& midiClips;
        services::NotePreviewService& notePreview;
        services::TransportService& transport;
        services::TimelineService& timeline;
        services::DrumMapService& drumMaps;
        services::TrackService& tracks;
        services::SamplerService& sampler;
    };

    /** A viewport that reports its vertical scrolling and hands Ctrl+wheel steps to its parent. */
    class ScrollReportingViewport : public juce::Viewport
    {
    public:
        std::function<void (int y)> onScrolled;
        void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    };

    explicit DrumEditor (Services services);
    ~DrumEditor() override;

    std::function<void (const juce::String& message)> onError;

    /** An empty id shows no clip. */
    void setClip (const juce::String& newClipId);
    void setShowUsedOnly (bool usedOnly);
    /** Re-reads the clip, the track's map and sampler regions, and rebuilds the rows. */
    void reload();
    void rebuildMapChoices();
    /** The grid box's note value in beats; 0.25 when nothing valid is chosen. */
    double currentGridBeats() const;
    void reportError (const core::Error& error);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    /** Assigns the file to the note of the row at that height (editor coordinates). */
    void dropSample (const juce::File& file, int y);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** One 30 Hz play-head update (the timer's job; tests call it). */
    void updatePlayhead();

    // the parts, for tests
    const juce::String& getClipId() const noexcept { return clipId; }
    const std::vector<DrumRow>& getRows() const noexcept { return rows; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::ComboBox& getMapBox() noexcept { return mapBox; }
    IconButton& getUsedOnlyButton() noexcept { return usedOnlyButton; }
    juce::ComboBox& getGridBox() noexcept { return gridBox; }
    juce::ComboBox& getVelocityBox() noexcept { return velocityBox; }
    IconButton& getQuantiseButton() noexcept { return quantiseButton; }
    IconButton& getAuditionButton() noexcept { return auditionButton; }
    juce::Label& getEmptyLabel() noexcept { return emptyLabel; }
    ScrollReportingViewport& getViewport() noexcept { return viewport; }
    DrumGrid& getGrid() noexcept { return grid; }
    DrumNames& getNames() noexcept { return names; }

private:
    void midiClipChanged() override { reload(); }
    void timerCallback() override { updatePlayhead(); }
    void chooseMap();
    void audition (int note, int velocity);

    services::MidiClipService& midiClips;
    services::NotePreviewService& notePreview;
    services::TransportService& transport;
    services::TimelineService& timeline;
    services::DrumMapService& drumMaps;
    services::TrackService& tracks;
    services::SamplerService& sampler;

    juce::String clipId;
    juce::String trackId;
    double clipStartBeats = 0.0;
    double clipLengthBeats = 4.0;
    std::vector<DrumRow> rows;
    std::vector<services::DrumMap> maps;
    juce::Array<services::NoteValue> noteValues;

    juce::Label titleLabel;
    juce::ComboBox mapBox;
    IconButton usedOnlyButton;
    juce::ComboBox gridBox;
    juce::ComboBox velocityBox;
    IconButton quantiseButton;
    IconButton auditionButton;
    juce::Label emptyLabel;
    ScrollReportingViewport viewport;
    DrumGrid grid;
    juce::Component namesHolder;
    DrumNames names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumEditor)
};
} // namespace nq::ui
