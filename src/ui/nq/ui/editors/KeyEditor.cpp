/*
 * Builds and lays out the editor of one MIDI clip and keeps its parts in step. Only the clip's id
 * is kept: reload fetches a fresh snapshot, hands it to the grid and lanes and ends in resized,
 * which shows or hides the parts and spreads the zoom. Service notifications, setClip and a new
 * controller lane all go through reload. Scrolling runs from the viewport's callback to the keys,
 * ruler and lanes, while a 30 Hz timer feeds the play head. Times are held in beats from the clip
 * start, so the ruler's mappings and the timer add or subtract clipStartBeats.
 */
#include "nq/ui/editors/KeyEditor.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/NotePreviewService.h"
#include "nq/services/midi/StepInputService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"

#include <algorithm>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
namespace i18n = plugins::i18n;

namespace
{
constexpr int toolGroup = 2;
// Combo box ids: 1 is the "Grid" entry and note value number n has id n + 2. The framework
// reserves 0 for "nothing selected", so ids must not start there.
constexpr int gridItemId = 1;
constexpr int firstValueId = 2;
constexpr double zoomStep = 1.2;

/** Takes n pixels from the top (or bottom) of an area, at most what is left. */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int n)
{
    return area.removeFromTop (juce::jlimit (0, area.getHeight(), n));
}
juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int n)
{
    return area.removeFromBottom (juce::jlimit (0, area.getHeight(), n));
}
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int n)
{
    return area.removeFromLeft (juce::jlimit (0, area.getWidth(), n));
}
} // namespace

// Runs on vertical scrolls and size changes too, so the callback may get the same x again.
void KeyEditor::ScrollReportingViewport::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    if (onScrolled)
        onScrolled (area.getX());
}

void KeyEditor::ScrollReportingViewport::mouseWheelMove (const juce::MouseEvent& e,
                                                         const juce::MouseWheelDetails& wheel)
{
    const auto& mods = e.mods;
    // Only a plain Shift is turned sideways. With Ctrl, Cmd or Alt held the base class declines to
    // scroll and passes the event to its parent, which is how a zoom gesture over the notes
    // reaches KeyEditor::mouseWheelMove.
    if (e.eventComponent != this || !mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() ||
        mods.isAltDown())
    {
        juce::Viewport::mouseWheelMove (e, wheel);
        return;
    }
    // The framework scrolls vertically when the clip fits the width; Shift+wheel moves the
    // time as everywhere else in the program, or nothing.
    auto sideways = wheel;
    // Some systems already deliver Shift+wheel as a horizontal movement, so deltaX wins when it is
    // set and deltaY is used only otherwise.
    sideways.deltaX = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
    sideways.deltaY = 0.0f;
    // The result is ignored on purpose of the rule above: when there is nothing to scroll
    // sideways, the event ends here and is not passed on as a vertical scroll.
    useMouseWheelMoveIfNeeded (e, sideways);
}

KeyEditor::KeyEditor (Services s)
    : midiClips (s.midiClips), controllers (s.controllers), notePreview (s.notePreview), transport (s.transport),
      timeline (s.timeline), signatures (s.signatures),
      selectButton (Icon (12), TRANS ("Select: pick notes (drag a rectangle), move them, trim at the edges"), {}),
      drawButton (Icon (15), TRANS ("Pencil: click places a note at the chosen length, dragging extends it"), {}),
      eraseButton (Icon (14), TRANS ("Eraser: click deletes the note (or the selection)"), {}),
      quantiseButton (Icon (17),
                      TRANS ("Quantize: snap note starts of the selection to the grid (all notes without a selection)"),
                      TRANS ("Quantize")),
      functionsButton (Icon (81),
                       TRANS ("MIDI functions on the selection (all notes without a selection): length, legato, "
                              "transpose, humanize, velocity, delete doubles"),
                       TRANS ("Functions")),
      quantiseOptionsButton (Icon (50), TRANS ("Quantize options: strength, swing, groove from another clip"), {}),
      stepButton (Icon (21),
                  TRANS ("Step input: each key places a note at the green cursor at the chosen length, keys held "
                         "together make a chord"),
                  TRANS ("Step")),
      stepBackButton (Icon (66), TRANS ("Step cursor back one step"), {}),
      restButton (Icon (67), TRANS ("Rest: step cursor forward one step, without a note"), {}), stepInput (s.stepInput),
      expressionMaps (s.expressionMaps), noteValues (services::NoteValue::all()),
      chordButton (Icon (33),
                   TRANS ("Insert the chord of the chosen degree at the end of the clip; Alt+click in the grid places "
                          "it at the mouse position"),
                   TRANS ("Chord")),
      laneButton (Icon (33), TRANS ("Add controller lane (sustain, mod wheel, pitch bend, aftertouch, CC)"),
                  TRANS ("Lane")),
      auditionButton (Icon (47), TRANS ("Audition: keys and placed or dragged notes sound through the instrument"), {}),
      ruler (s.transport, s.timeline), grid (s.midiClips, s.timeline), velocityLane (s.midiClips)
{
    // The order matters: buildToolRow fills the combo boxes that currentGridBeats and
    // currentNoteLengthBeats read below, and reload comes last because it needs the parts wired
    // and the grid set up.
    buildToolRow();
    signatures.addListener (*this);
    wireParts();
    wireChordsAndSteps();

    grid.setGridBeats (currentGridBeats());
    grid.setNoteLengthBeats (currentNoteLengthBeats());
    midiClips.addListener (*this);
    startTimerHz (30);
    reload();
}

KeyEditor::~KeyEditor()
{
    // The step-input service outlives the editor; its callback must not reach a dead editor.
    if (stepInput != nullptr)
        stepInput->onChange = nullptr;
    // Both services would otherwise go on calling reload on a destroyed editor.
    signatures.removeListener (*this);
    midiClips.removeListener (*this);
    controllerLanes.clear();
}

void KeyEditor::buildToolRow()
{
    clipLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    clipLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    addAndMakeVisible (clipLabel);

    const std::pair<IconButton*, Tool> tools[] = { { &selectButton, Tool::select },
                                                   { &drawButton, Tool::draw },
                                                   { &eraseButton, Tool::erase } };
    for (auto [button, tool] : tools)
    {
        button->setRadioGroupId (toolGroup);
        button->setClickingTogglesState (true);
        // The init-capture copies the tool into the lambda; a structured binding cannot be
        // captured by its plain name before C++20.
        button->onClick = [this, tool = tool] { selectTool (tool); };
        addAndMakeVisible (*button);
    }
    // Without a notification onClick does not run, so this lights the button and leaves the grid's
    // tool as it is.
    drawButton.setToggleState (true, juce::dontSendNotification);

    auditionButton.setClickingTogglesState (true);
    auditionButton.setToggleState (true, juce::dontSendNotification);
    auditionButton.setOnColour (theme::accent);
    auditionButton.onClick = [this]
    {
        // Switching audition off has to silence what already sounds, because previewNote only
        // blocks notes that start later.
        if (!auditionButton.getToggleState())
            notePreview.stopAll();
    };
    addAndMakeVisible (auditionButton);

    gridBox.setTooltip (TRANS ("Grid: snapping when placing and dragging, target when quantizing"));
    fillNoteValueBox (gridBox, false);
    gridBox.onChange = [this] { gridChanged(); };
    addAndMakeVisible (gridBox);

    lengthBox.setTooltip (TRANS ("Length of new notes (\"Grid\" = as long as one grid step)"));
    fillNoteValueBox (lengthBox, true);
    lengthBox.onChange = [this] { lengthChanged(); };
    addAndMakeVisible (lengthBox);

    quantiseButton.onClick = [this] { quantise(); };
    quantiseOptionsButton.onClick = [this] { showQuantiseOptions(); };
    functionsButton.onClick = [this] { showFunctionsMenu(); };
    addAndMakeVisible (quantiseButton);
    addAndMakeVisible (quantiseOptionsButton);
    addAndMakeVisible (functionsButton);

    // A click does not flip the button by itself, so its lit state has to be set from code. It is
    // shown only when there is a step-input service; the back and rest buttons start hidden either
    // way.
    stepButton.setClickingTogglesState (false);
    addChildComponent (stepButton);
    stepButton.setVisible (stepInput != nullptr);
    addChildComponent (stepBackButton);
    addChildComponent (restButton);

    expressionMapBox.setTooltip (TRANS ("Expression map of the track: which articulations exist and how they reach the "
                                        "instrument (channel, keyswitch, CC)"));
    addChildComponent (expressionMapBox);

    keyLabel.setTooltip (TRANS ("Key at the clip start (signature track); rows outside the scale are dimmed"));
    keyLabel.setFont (juce::Font (12.0f));
    keyLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    addAndMakeVisible (keyLabel);

    degreeBox.setTooltip (TRANS ("Degree relative to the key (I-VII) with the resulting chord"));
    chordTypeBox.setTooltip (TRANS ("Chord type"));
    chordTypeBox.addItem (TRANS ("Triad"), 1);
    chordTypeBox.addItem (TRANS ("Seventh chord"), 2);
    chordTypeBox.setSelectedId (1, juce::dontSendNotification);
    inversionBox.setTooltip (TRANS ("Inversion"));
    inversionBox.addItem (TRANS ("Root position"), 1);
    inversionBox.addItem (TRANS ("1st inversion"), 2);
    inversionBox.addItem (TRANS ("2nd inversion"), 3);
    inversionBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (degreeBox);
    addAndMakeVisible (chordTypeBox);
    addAndMakeVisible (inversionBox);
    addAndMakeVisible (chordButton);

    laneButton.onClick = [this]
    {
        // The number of lanes already open picks the next type: the first lane gets 64, the second
        // 1, the third 4101. The limit of 3 keeps the index inside the array, so the fourth and
        // later lanes get 4103.
        static constexpr int order[] = { 64, 1, 4101, 4103 };
        addControllerLane (order[std::min<size_t> (controllerLanes.size(), 3)]);
    };
    addChildComponent (laneButton);
}

void KeyEditor::wireParts()
{
    // The ruler starts where the grid's viewport does, so it sees the grid's mapping scrolled.
    ruler.xToSeconds = [this] (double x)
    {
        const auto mapping = grid.getBeatMapping().shiftedLeft (viewport.getViewPositionX());
        // The way runs from x to beats in the clip, to project beats, to seconds. With a clip
        // starting at beat 8, an x that maps to 2.5 asks the timeline for beat 10.5. secondsToX
        // below is the inverse and must change together with this.
        return timeline.beatsToSeconds (clipStartBeats + mapping.xToBeats (x));
    };
    ruler.secondsToX = [this] (double seconds)
    {
        const auto mapping = grid.getBeatMapping().shiftedLeft (viewport.getViewPositionX());
        return mapping.beatsToExactX (timeline.secondsToBeats (seconds) - clipStartBeats);
    };
    addChildComponent (ruler);

    // The lanes lie outside the viewport and keep their own scroll position, so each must be told.
    // The ruler reads the viewport's position through its mapping while painting and needs only a
    // repaint.
    viewport.onScrolled = [this] (int x)
    {
        pinKeysToLeftEdge (x);
        ruler.repaint();
        velocityLane.setScrollX (x);
        articulationLane.setScrollX (x);
        for (auto& lane : controllerLanes)
            lane->setScrollX (x);
    };

    keys.onNoteDown = [this] (int note)
    {
        // Stopping first keeps previews to one note at a time, also when the mouse slides from key
        // to key.
        notePreview.stopAll();
        previewNote (note, 100);
    };
    keys.onNoteUp = [this] { notePreview.stopAll(); };

    grid.onSelectionChanged = [this]
    {
        velocityLane.setSelectedNotes (grid.getSelectedNotes());
        articulationLane.setSelectedNotes (grid.getSelectedNotes());
    };
    grid.onPreviewNote = [this] (int pitch, int velocity)
    {
        notePreview.stopAll();
        previewNote (pitch, velocity);
    };
    grid.onPreviewStop = [this] { notePreview.stopAll(); };

    // onError is looked up when a message arrives, not now, so the owner can set it after
    // construction.
    auto passOn = [this] (const juce::String& message)
    {
        if (onError)
            onError (message);
    };
    grid.onError = passOn;
    velocityLane.onError = passOn;

    articulationLane.setHeaderWidth (keyColumnWidth);
    addChildComponent (articulationLane);
    addChildComponent (velocityLane);

    content.addAndMakeVisible (keys);
    content.addAndMakeVisible (grid);
    // The false leaves ownership here: content is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, true, false, false);
    addChildComponent (viewport);
}

// An id of 4 gives index 2. With nothing selected the id is 0 and the index -2, which falls back
// to a quarter of a beat.
double KeyEditor::currentGridBeats() const
{
    const auto p = gridBox.getSelectedId() - firstValueId;
    return p >= 0 && p < noteValues.size() ? noteValues[p].beats() : 0.25;
}

// The "Grid" entry has id 1 and so index -1, which leads to the grid's own step. No separate test
// for it is needed, but firstValueId must stay above gridItemId.
double KeyEditor::currentNoteLengthBeats() const
{
    const auto p = lengthBox.getSelectedId() - firstValueId;
    return p >= 0 && p < noteValues.size() ? noteValues[p].beats() : currentGridBeats();
}

void KeyEditor::fillNoteValueBox (juce::ComboBox& box, bool withGrid)
{
    if (withGrid)
        box.addItem (TRANS ("Grid"), gridItemId);

    juce::PopupMenu dotted, triplet;
    int sixteenthId = 0;

    // Dotted and triplet values go into submenus but keep the same index-based ids, so the two
    // readers above decode a choice from any menu alike. The order of noteValues must not change
    // once a box is filled.
    for (int p = 0; p < noteValues.size(); ++p)
    {
        const auto& value = noteValues.getReference (p);
        const auto id = p + firstValueId;
        if (value.kind == 1)
            dotted.addItem (id, value.name());
        else if (value.kind == 2)
            triplet.addItem (id, value.name());
        else
        {
            box.addItem (value.name(), id);
            // Remembers the first plain sixteenth as the preselection of a box without the "Grid"
            // entry.
            if (value.division == 16 && sixteenthId == 0)
                sixteenthId = id;
        }
    }

    // The submenus are passed by value, so they must be filled before this point; items added
    // afterwards would not appear.
    box.getRootMenu()->addSubMenu (TRANS ("Dotted"), dotted);
    box.getRootMenu()->addSubMenu (TRANS ("Triplet"), triplet);
    box.setSelectedId (withGrid ? gridItemId : sixteenthId, juce::dontSendNotification);
}

// The note length is set again too, because a length of "Grid" changes with the grid step.
void KeyEditor::gridChanged()
{
    grid.setGridBeats (currentGridBeats());
    grid.setNoteLengthBeats (currentNoteLengthBeats());
    for (auto& lane : controllerLanes)
        lane->setGridBeats (currentGridBeats());
}

void KeyEditor::lengthChanged()
{
    grid.setNoteLengthBeats (currentNoteLengthBeats());
    if (stepInput != nullptr)
        stepInput->setStepBeats (currentNoteLengthBeats());
}

// The key column and the grid both preview through here, so the audition button and the check for
// an open clip apply to both.
void KeyEditor::previewNote (int pitch, int velocity)
{
    if (auditionButton.getToggleState() && clipId.isNotEmpty())
        notePreview.startNote (clipId, pitch, velocity);
}

void KeyEditor::selectTool (Tool tool) { grid.setTool (tool); }

void KeyEditor::reportError (const core::Error& error)
{
    const auto message = juce::String::fromUTF8 (error.message.c_str());
    juce::Logger::writeToLog ("Key Editor: " + message);
    if (onError)
        onError (message);
}

void KeyEditor::setClip (const juce::String& newClipId)
{
    // Must run before clipId changes hands: step input already running on the clip being opened
    // goes on, and only another clip's is stopped.
    if (stepInput != nullptr && stepInput->getClipId().isNotEmpty() && stepInput->getClipId() != newClipId)
        stepInput->stop();

    clipId = newClipId;
    reload();
    stepInputChanged();
    // Comes after reload, whose call to resized gives the content its size; the viewport limits a
    // position to the content it has.
    viewport.setViewPosition (0, note72Top);
}

void KeyEditor::reload()
{
    if (clipId.isEmpty())
    {
        grid.setClip (std::nullopt);
        velocityLane.setClip (std::nullopt);
        for (auto& lane : controllerLanes)
            lane->setClip (std::nullopt);
        clipLabel.setText ({}, juce::dontSendNotification);
        // With an empty id, resized hides the ruler, viewport and lanes, which uncovers the hint
        // that paint draws.
        resized();
        return;
    }

    auto clip = midiClips.getClip (clipId);
    if (!clip)
    {
        // The clip is gone (deleted or undone away): fall back quietly.
        clipId = {};
        // The id is now empty, so the nested call takes the branch above and the recursion ends
        // after one level.
        reload();
        return;
    }

    const auto& snapshot = *clip;
    clipLabel.setText (
        i18n::format (TRANS ("{name}  ({notes})"),
                      { { "name", snapshot.name },
                        { "notes", i18n::plural ((int)snapshot.notes.size(), "{count} note", "{count} notes") } }),
        juce::dontSendNotification);
    // The ruler's mappings and the timer count from this value, so it is refreshed with each
    // snapshot, also when only the clip has moved.
    clipStartBeats = timeline.secondsToBeats (snapshot.startSeconds);
    clipLengthBeats = snapshot.lengthBeats;

    grid.setClip (snapshot);
    velocityLane.setClip (snapshot);
    articulationLane.setClip (snapshot);
    trackId = snapshot.trackId;
    refreshExpressionMap();
    for (auto& lane : controllerLanes)
        lane->setClip (snapshot);

    key = signatures.getKeyAt (snapshot.startSeconds);
    grid.setKey (key);
    keyLabel.setText (key.name, juce::dontSendNotification);

    rebuildChordChoices();
    // Must follow grid.setClip, because resized takes the width of the scrolled content from the
    // grid.
    resized();
    repaint();
}

void KeyEditor::addControllerLane (int controllerType)
{
    auto lane = std::make_unique<ControllerLane> (controllers);
    lane->setGridBeats (currentGridBeats());
    lane->onError = [this] (const juce::String& message)
    {
        if (onError)
            onError (message);
    };
    lane->setControllerType (controllerType);
    // The raw pointer only identifies the lane. It stays valid when the unique_ptr moves into the
    // vector below, since the lane itself does not move.
    lane->onRemove = [this, raw = lane.get()] { removeControllerLane (raw); };
    lane->setScrollX (viewport.getViewPositionX());
    addAndMakeVisible (*lane);
    controllerLanes.push_back (std::move (lane));
    // Gives the new lane its clip and, through resized, its bounds; the other lanes are refreshed
    // along with it.
    reload();
}

void KeyEditor::removeControllerLane (ControllerLane* lane)
{
    // The SafePointer becomes null if the editor is destroyed before the message arrives. The lane
    // pointer is only compared and not dereferenced, so a second request for a lane already gone
    // finds no match.
    juce::MessageManager::callAsync (
        [editor = juce::Component::SafePointer<KeyEditor> (this), lane]
        {
            if (editor == nullptr)
                return;
            auto& lanes = editor->controllerLanes;
            lanes.erase (
                std::remove_if (lanes.begin(), lanes.end(), [lane] (const auto& owned) { return owned.get() == lane; }),
                lanes.end());
            if (editor != nullptr)
                editor->resized();
        });
}

void KeyEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCommandDown())
    {
        // Zooming out divides by the same 1.2 that zooming in multiplies by: 100 px per beat
        // becomes 120 and one step back gives 100 again. resized then passes the new scale to the
        // lanes and widens or narrows the content.
        grid.setPixelsPerBeat (grid.getPixelsPerBeat() * (wheel.deltaY > 0.0f ? zoomStep : 1.0 / zoomStep));
        resized();
        return;
    }
    viewport.mouseWheelMove (e, wheel);
}

void KeyEditor::paint (juce::Graphics& g)
{
    g.fillAll (theme::backgroundBase);
    if (clipId.isNotEmpty())
        return;

    g.setColour (theme::textSecondary);
    g.setFont (13.0f);
    g.drawFittedText (
        TRANS ("Key Editor\n\nDouble-click a MIDI clip in the arrangement to open it here. Create an empty "
               "MIDI clip by double-clicking in an instrument track."),
        getLocalBounds().reduced (16), juce::Justification::centred, 6);
}

void KeyEditor::layOutToolRow (juce::Rectangle<int> row)
{
    // Cuts a slot from the left of the row; a null component leaves it empty as a gap. Hidden
    // controls such as the step buttons still take their slot, so the controls to their right do
    // not jump when they appear.
    auto place = [&row] (juce::Component* c, int width)
    {
        auto slot = takeLeft (row, width);
        if (c != nullptr)
            c->setBounds (slot);
    };
    auto gap = [&] (int width) { place (nullptr, width); };

    place (&clipLabel, 200);
    gap (8);
    place (&selectButton, 28);
    gap (4);
    place (&drawButton, 28);
    gap (4);
    place (&eraseButton, 28);
    gap (4);
    place (&auditionButton, 28);
    gap (4);
    gap (8);
    place (&gridBox, 110);
    gap (4);
    place (&lengthBox, 110);
    gap (4);
    place (&quantiseButton, 120);
    place (&quantiseOptionsButton, 28);
    gap (4);
    place (&functionsButton, 110);
    gap (4);
    place (&stepButton, 70);
    place (&stepBackButton, 28);
    place (&restButton, 28);
    gap (4);
    place (&expressionMapBox, 190);
    gap (8);
    place (&keyLabel, 110);
    place (&degreeBox, 110);
    gap (4);
    place (&chordTypeBox, 100);
    gap (4);
    place (&inversionBox, 110);
    gap (4);
    // The slots add up to 1698 px. In a 1400 px editor the row has 1384: the degree box, starting
    // at 1276, is cut to 108 px and the controls after it get no width, instead of overlapping
    // others.
    place (&chordButton, 90);
}

void KeyEditor::resized()
{
    auto area = getLocalBounds();
    layOutToolRow (takeTop (area, toolRowHeight).reduced (8, 4));

    const bool open = clipId.isNotEmpty();
    const auto ppb = grid.getPixelsPerBeat();
    const auto viewX = viewport.getViewPositionX();

    const bool articulations = open && articulationLane.getPreferredHeight() > 0;
    // a low lower zone shrinks the lanes before the notes, so an octave of notes stays in view
    const int laneRoom =
        area.getHeight() - rulerHeight - minNotesHeight - (articulations ? articulationLane.getPreferredHeight() : 0);
    const int laneCount = 1 + (int)controllerLanes.size();
    // The velocity row counts as one lane. With 150 px of room and two controller lanes each gets
    // 150 / 3 = 50 px; a small or negative room still gives 24, and then the notes give way.
    const int eachLane = juce::jlimit (minLaneHeight, laneHeight, laneRoom / laneCount);

    // Rows are cut from the bottom up, so going backwards puts the first lane nearest the velocity
    // row and the newest at the bottom.
    for (auto it = controllerLanes.rbegin(); it != controllerLanes.rend(); ++it)
    {
        auto& lane = **it;
        lane.setBounds (takeBottom (area, eachLane));
        lane.setVisible (open);
        lane.setPixelsPerBeat (ppb);
        lane.setGridBeats (currentGridBeats());
    }

    articulationLane.setVisible (articulations);
    if (articulations)
    {
        articulationLane.setBounds (takeBottom (area, articulationLane.getPreferredHeight()));
        articulationLane.setPixelsPerBeat (ppb);
        articulationLane.setScrollX (viewX);
    }

    auto velocityRow = takeBottom (area, eachLane);
    auto header = takeLeft (velocityRow, keyColumnWidth);
    // Leaves 4 px above and below the button: a 24 px lane gives a 16 px button, a 72 px lane the
    // full 24. The lower limit keeps the height from going negative in a squeezed header.
    const auto buttonHeight = juce::jlimit (0, 24, header.getHeight() - 8);
    laneButton.setBounds (header.getX() + 4, header.getBottom() - 4 - buttonHeight, std::max (0, header.getWidth() - 8),
                          buttonHeight);
    velocityLane.setBounds (velocityRow);
    laneButton.setVisible (open);
    velocityLane.setVisible (open);
    velocityLane.setPixelsPerBeat (ppb);

    auto rulerRow = takeTop (area, rulerHeight);
    // Starting past the key column lines the ruler up with the grid's left edge, which its mapping
    // relies on.
    ruler.setBounds (rulerRow.getX() + keyColumnWidth, rulerRow.getY(), std::max (0, getWidth() - keyColumnWidth),
                     rulerRow.getHeight());
    ruler.setVisible (open);
    // A new zoom or clip start changes the time axis without changing the bounds, so the repaint
    // is requested explicitly.
    ruler.repaint();

    viewport.setBounds (area);
    viewport.setVisible (open);

    content.setSize (grid.getWidth() + keyColumnWidth, PianoKeys::rowHeight * PianoKeys::rowCount);
    keys.setSize (keyColumnWidth, PianoKeys::rowHeight * PianoKeys::rowCount);
    grid.setTopLeftPosition (keyColumnWidth, 0);
    // Reads the scroll position again instead of using viewX, because resizing the content can
    // make the viewport move its position.
    pinKeysToLeftEdge (viewport.getViewPositionX());
}

void KeyEditor::pinKeysToLeftEdge (int scrollX)
{
    // The keys scroll up and down with the notes but stay at the view's left edge, over the grid
    // that has scrolled beneath them, so that no note can be placed where they stand.
    keys.setTopLeftPosition (scrollX, 0);
    // The grid is added to content after the keys and would cover them. The false keeps the
    // keyboard focus where it is.
    keys.toFront (false);
}

void KeyEditor::timerCallback()
{
    if (clipId.isEmpty() || !isShowing())
        return;

    const auto position = transport.getPositionSeconds();
    const auto beats = timeline.secondsToBeats (position) - clipStartBeats;
    // The grid shows the play head only inside the clip, both ends included: for an 8-beat clip
    // starting at beat 16, project beat 20 is drawn at 4 and beat 25 not at all. The ruler gets
    // the position in either case, since it also covers time outside the clip.
    grid.setPlayheadBeats (beats >= 0.0 && beats <= clipLengthBeats ? std::optional (beats) : std::nullopt);
    ruler.setPlayheadSeconds (position);
}
} // namespace nq::ui
