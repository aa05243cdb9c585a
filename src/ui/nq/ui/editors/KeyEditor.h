#pragma once

#include "nq/core/Error.h"
#include "nq/engine/ExpressionMap.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/NoteValue.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/ui/editors/ArticulationLane.h"
#include "nq/ui/editors/ControllerLane.h"
#include "nq/ui/editors/EditorRuler.h"
#include "nq/ui/look/IconButton.h"
#include "nq/ui/editors/NoteGrid.h"
#include "nq/ui/editors/PianoKeys.h"
#include "nq/ui/arrange/Tool.h"
#include "nq/ui/editors/VelocityLane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace nq::services
{
class ExpressionMapService;
class MidiControllerService;
class NotePreviewService;
class StepInputService;
class TimelineService;
class TransportService;
} // namespace nq::services

namespace nq::ui
{
/** The piano-roll editor of one MIDI clip: a tool row, the ruler, the keys and note grid in a
    scrolling view, the velocity row, the articulation lane and any number of controller lanes.
    Holds the clip's id only and re-reads it on every notification of the clip and signature
    services. Message thread. */
class KeyEditor
    : public juce::Component
    , private services::MidiClipService::Listener
    , private services::SignatureService::Listener
    , public juce::Timer // public, so that a benchmark can run one tick
{
public:
    struct Services
    {
        services::MidiClipService& midiClips;
        services::MidiControllerService& controllers; // only for new controller lanes
        services::NotePreviewService& notePreview;
        services::TransportService& transport;
        services::TimelineService& timeline;
        services::SignatureService& signatures;
        services::StepInputService* stepInput = nullptr; // null: no step input
        services::ExpressionMapService* expressionMaps = nullptr; // null: no expression maps
    };

    /** The note view; reports its horizontal scroll position. Shift turns the wheel sideways
        only. */
    class ScrollReportingViewport : public juce::Viewport
    {
    public:
        std::function<void (int x)> onScrolled;
        void visibleAreaChanged (const juce::Rectangle<int>& area) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    };

    static constexpr int keyColumnWidth = 56;
    static constexpr int toolRowHeight = 30;
    static constexpr int rulerHeight = 30;
    static constexpr int laneHeight = 72;
    /** What the lanes give way to in a low editor: an octave of note rows, and lanes no lower than this. */
    static constexpr int minNotesHeight = 12 * PianoKeys::rowHeight;
    static constexpr int minLaneHeight = 24;
    /** The view position that puts the row of note 72 at the top. */
    static constexpr int note72Top = 660;

    explicit KeyEditor (Services);
    ~KeyEditor() override;

    std::function<void (const juce::String&)> onError;

    /** Stops step input running on another clip, loads the clip and shows note 72 at the top. */
    void setClip (const juce::String& clipId);
    juce::String getClipId() const { return clipId; }
    void reload();

    double currentGridBeats() const;
    double currentNoteLengthBeats() const;
    void fillNoteValueBox (juce::ComboBox&, bool withGrid);
    void previewNote (int pitch, int velocity);
    void selectTool (Tool);
    void reportError (const core::Error&);
    void addControllerLane (int controllerType);
    /** Later, on the message loop: a lane asking to go is never destroyed inside its own callback. */
    void removeControllerLane (ControllerLane*);

    // Quantise and note functions.
    void quantise();
    void showQuantiseOptions();
    void showFunctionsMenu();
    /** How many grid steps a groove taken at this grid has: those in four beats, at least one. */
    static int grooveSteps (double gridBeats);

    // Chords, step input and expression maps.
    NoteGrid::ChordChoice currentChordChoice() const;
    void rebuildChordChoices();
    void insertChord();
    void toggleStepInput();
    void stepInputChanged();
    void refreshExpressionMap();
    /** The first bar line, counted from the clip start, at or after the end of the last note. */
    static double chordStartBeats (double lastNoteEndBeats, double barBeats);
    /** The grid step nearest the play head inside the clip, else the clip start. */
    static double stepInputStartBeats (double playheadBeats, double clipLengthBeats, double gridBeats);

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend class KeyEditorProbe; // the tests' view of the parts, the controls and the settings

    void midiClipChanged() override { reload(); }
    void signatureChanged() override { reload(); }
    void timerCallback() override;

    void buildToolRow();
    void wireParts();
    void wireChordsAndSteps();
    void gridChanged();
    void lengthChanged();
    void expressionMapChosen();
    void layOutToolRow (juce::Rectangle<int> row);
    void pinKeysToLeftEdge (int scrollX);
    void applyQuantiseOption (int id, const std::vector<std::pair<juce::String, juce::String>>& clips);

    services::MidiClipService& midiClips;
    services::MidiControllerService& controllers;
    services::NotePreviewService& notePreview;
    services::TransportService& transport;
    services::TimelineService& timeline;
    double clipStartBeats = 0.0;
    double clipLengthBeats = 0.0;
    services::SignatureService& signatures;
    juce::String clipId;
    services::KeyPointInfo key;
    juce::Label clipLabel;
    IconButton selectButton, drawButton, eraseButton;
    juce::ComboBox gridBox, lengthBox;
    IconButton quantiseButton, functionsButton, quantiseOptionsButton, stepButton, stepBackButton, restButton;
    services::QuantiseSettings quantiseSettings;
    juce::String grooveName;
    services::StepInputService* stepInput;
    services::ExpressionMapService* expressionMaps;
    juce::ComboBox expressionMapBox;
    std::vector<engine::ExpressionMap> expressionMapList;
    juce::String trackId;
    juce::Array<services::NoteValue> noteValues;
    juce::Label keyLabel;
    juce::ComboBox degreeBox, chordTypeBox, inversionBox;
    IconButton chordButton, laneButton, auditionButton;
    EditorRuler ruler;
    ScrollReportingViewport viewport;
    juce::Component content;
    PianoKeys keys;
    NoteGrid grid;
    VelocityLane velocityLane;
    ArticulationLane articulationLane;
    std::vector<std::unique_ptr<ControllerLane>> controllerLanes;
};
} // namespace nq::ui
