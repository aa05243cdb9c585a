/*
 * Builds the controls of the tool bar, places them in wrapping rows and ties some of them to the
 * project and the arrangement view. The list from getToolbarItems drives the focus setup, the
 * adding to a parent and the layout, so a control left out of it gets none of these; the two
 * labels are handled separately. After construction the owner calls addTo once, connects the
 * handlers, and then runs layoutToolbar for each new width and updateToolbar for each change of
 * project or selection. Layout and enabling are independent of each other, but showing or hiding
 * the MIDI-learn hint calls for a new layout.
 */
#include "nq/ui/window/ProjectToolbar.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/NoteValue.h"
#include "nq/services/project/ProjectService.h"
#include "nq/ui/arrange/ArrangeView.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
// Named apart from the transport bar's layout: the two files may be compiled as one.
constexpr int toolMargin = 8;
// Follows each control, the last one included, so the fit test and the placing loop must both
// count it.
constexpr int toolGap = 4;
constexpr int toolGroupGap = 8;
// With the cell height this fills a row evenly: 4 above, 32 for the control and 4 below make the
// 40 of rowHeight.
constexpr int toolCellTop = 4;
constexpr int toolCellHeight = 32;
// Serves twice: labels on buttons are dropped to keep this much free, and with less left after the
// last control the text labels get a row of their own.
constexpr int minLabelRoom = 160;
constexpr int maxHintWidth = 320;
constexpr int trackHeightStep = 16;
} // namespace

// Tooltips and button texts are translated here once, so a later change of language does not reach
// them. An empty third argument makes an icon-only button. The nine buttons with a text are the
// same nine that layoutToolbar can make compact; a new labelled button needs an entry there and a
// wider width in getToolbarItems.
ProjectToolbar::ProjectToolbar()
    : newButton (Icon::newDocument, TRANS ("New project: empty or from a template"), TRANS ("New")),
      openButton (Icon::openFolder, TRANS ("Open project"), TRANS ("Open")),
      saveButton (Icon::save, TRANS ("Save project (Ctrl+S)"), TRANS ("Save")),
      saveAsButton (Icon::saveAs,
                    TRANS ("Save as: save the project to a new folder, audio is copied along (Ctrl+Shift+S)"), {}),
      recentButton (Icon::clock, TRANS ("Recent projects and restore backups"), {}),
      projectSettingsButton (
          Icon::sliders, TRANS ("Project settings: sample rate, record format, bit depth, auto-save (Shift+S)"), {}),
      exportButton (Icon::export_, TRANS ("Export: mixdown (WAV, FLAC, AIFF, OGG, MP3), stems or MIDI file"),
                    TRANS ("Export")),
      addAudioButton (Icon::addAudio, TRANS ("Add audio track (mono or stereo)"), TRANS ("Audio")),
      addInstrumentButton (Icon::instrument, TRANS ("Add instrument track"), TRANS ("Instrument")),
      addGroupButton (Icon::layers, TRANS ("Add group track (target for other tracks)"), TRANS ("Group")),
      addFxButton (Icon::fx, TRANS ("Add FX track (reverb, delay via sends)"), TRANS ("FX")),
      addFolderButton (Icon::folder,
                       TRANS ("Add folder track: drag or right-click tracks into it, collapse, mute together"),
                       TRANS ("Folder")),
      undoButton (Icon::undo, TRANS ("Undo (Ctrl+Z)"), {}), redoButton (Icon::redo, TRANS ("Redo (Ctrl+Y)"), {}),
      historyButton (Icon::history, TRANS ("History: all editing steps, click to jump to a step"), {}),
      zoomButton (Icon::zoomFit,
                  TRANS ("Zoom: whole project (Shift+F), selection (Alt+S), bars and custom zoom presets"), {}),
      overviewButton (Icon::overview, TRANS ("Overview bar on/off: whole project with the visible section"), {}),
      cutButton (Icon::cut, TRANS ("Cut selected clips (Ctrl+X)"), {}),
      copyButton (Icon::copy, TRANS ("Copy selected clips (Ctrl+C)"), {}),
      pasteButton (Icon::paste, TRANS ("Paste clips at the playhead on the selected track (Ctrl+V)"), {}),
      duplicateButton (Icon::duplicate, TRANS ("Duplicate selected clips right after themselves (Ctrl+D)"), {}),
      glueButton (Icon::glue, TRANS ("Glue selected clips of a track into one (Ctrl+J)"), {}),
      deleteButton (Icon::trash, TRANS ("Delete selected clips (Del)"), {}),
      midiLearnButton (Icon::midiPort,
                       TRANS ("MIDI Learn: switch on, then touch a control in the DAW and move the hardware control"),
                       {}),
      audioSettingsButton (Icon::settings, TRANS ("Audio settings: device, buffer, test tone"), {}),
      pluginManagerButton (Icon::plug, TRANS ("Plugin manager: scan and manage plugins"), {}),
      selectToolButton (Icon::pointer, TRANS ("Select tool: drag clips (1)"), {}),
      drawToolButton (Icon::pencil, TRANS ("Pencil: draw a MIDI clip on an instrument track, click = one bar (8)"), {}),
      splitToolButton (Icon::scissors, TRANS ("Split tool: cut a clip at the click (3)"), {}),
      eraseToolButton (Icon::eraser, TRANS ("Eraser: remove a clip (5)"), {}),
      glueToolButton (Icon::glueTube, TRANS ("Glue: join a clip with the one following on the right (4)"), {}),
      zoomToolButton (Icon::zoom, TRANS ("Zoom: click zooms in, Alt+click zooms out (6)"), {}),
      muteToolButton (Icon::speakerMuted, TRANS ("Mute tool: mute a clip and make it audible again (7)"), {}),
      rangeToolButton (Icon::range,
                       TRANS ("Range tool: drag a time range across tracks; Del deletes, Shift+Del "
                              "closes the gap, right-click: insert silence, split, loop (2)"),
                       {}),
      nudgeLeftButton (Icon::moveLeft, TRANS ("Move selected clips one grid step left (Ctrl+Left)"), {}),
      nudgeRightButton (Icon::moveRight, TRANS ("Move selected clips one grid step right (Ctrl+Right)"), {}),
      snapButton (Icon::magnet, TRANS ("Snap: lock to the grid"), {}),
      shrinkTracksButton (Icon::rowsSmaller, TRANS ("Tracks smaller"), {}),
      growTracksButton (Icon::rowsLarger, TRANS ("Tracks larger"), {}),
      trackVisibilityButton (Icon::eye, TRANS ("Show and hide tracks (hidden ones keep playing)"), {}),
      inspectorButton (Icon::panelLeft, TRANS ("Inspector on/off: details of the selected track (F2)"), {}),
      lowerZoneButton (Icon::panelBottom,
                       TRANS ("Lower zone on/off: MixConsole (F3), Keyboard (F4), Key Editor (F5), "
                              "Media (F6), Sample Editor (F7), Drum Editor (F8), List Editor (F9), "
                              "Instruments (F10)"),
                       {})
{
    // The overview button only mirrors the overview bar, which its action toggles.
    overviewButton.setClickingTogglesState (false);

    midiLearnButton.setClickingTogglesState (true);
    midiLearnButton.setOnColour (theme::record);
    midiLearnLabel.setFont (juce::Font (12.0f));
    midiLearnLabel.setColour (juce::Label::textColourId, theme::record);
    // Hidden until MIDI learn needs it; layoutToolbar reserves space for it only while it is
    // visible.
    midiLearnLabel.setVisible (false);

    for (auto* tool : { &selectToolButton, &drawToolButton, &splitToolButton, &eraseToolButton, &glueToolButton,
                        &zoomToolButton, &muteToolButton, &rangeToolButton })
    {
        // One shared radio id makes the tools exclude each other: clicking one switches the others
        // off, and clicking the active one leaves it on. The framework looks for the group among
        // children of the same parent, so another button with id 1 in that parent would join in.
        tool->setRadioGroupId (1);
        tool->setClickingTogglesState (true);
    }
    selectToolButton.setToggleState (true, juce::dontSendNotification);

    for (auto* toggle : { &snapButton, &inspectorButton, &lowerZoneButton })
    {
        toggle->setClickingTogglesState (true);
        // Set without notification, as no handler is connected yet. Whoever owns the state behind
        // these buttons has to start switched on as well.
        toggle->setToggleState (true, juce::dontSendNotification);
    }

    projectLabel.setJustificationType (juce::Justification::centredRight);
    projectLabel.setColour (juce::Label::textColourId, theme::textSecondary);

    using Kind = services::GridResolution::Type;
    // The order of adding decides the ids in the box, and the selection set below relies on beat
    // being second.
    gridChoices.add ({ Kind::bar, {} });
    gridChoices.add ({ Kind::beat, {} });
    for (const auto& value : services::NoteValue::all())
        gridChoices.add ({ Kind::noteValue, value });
    gridChoices.add ({ Kind::seconds, {} });
    gridChoices.add ({ Kind::samples, {} });
    for (int i = 0; i < gridChoices.size(); ++i)
    {
        // Separators split the list into bar and beat, the note values (which begin at index 2),
        // and the absolute units seconds and samples.
        if (i == 2 || gridChoices[i].type == Kind::seconds)
            gridBox.addSeparator();
        // Ids start at 1 because the combo box keeps 0 for "nothing selected"; the change handler
        // subtracts the 1 again.
        gridBox.addItem (gridChoices[i].shortName(), i + 1);
    }
    // Id 2 is index 1, the beat.
    gridBox.setSelectedId (2, juce::dontSendNotification);

    // A click on a control leaves the keyboard focus where it was, so command keys such as
    // Space, Return and the arrows keep reaching the window.
    for (const auto& item : getToolbarItems())
    {
        item.component->setWantsKeyboardFocus (false);
        item.component->setMouseClickGrabsKeyboardFocus (false);
    }
    gridBox.setTooltip (
        TRANS ("Grid for snap, nudge and display: bar, beat, note values (. = dotted, T = triplet), seconds, samples"));
}

void ProjectToolbar::addTo (juce::Component& parent)
{
    // The order of adding also sets the order among siblings, but the positions come from
    // layoutToolbar alone.
    for (const auto& item : getToolbarItems())
        parent.addAndMakeVisible (item.component);
    // Added without being made visible: addAndMakeVisible would undo the hiding done in the
    // constructor.
    parent.addChildComponent (midiLearnLabel);
    parent.addAndMakeVisible (projectLabel);
}

// Built anew on each call, with pointers to this object's members, so the result must not outlive
// the tool bar. The order here is the order on screen.
std::vector<ToolbarItem> ProjectToolbar::getToolbarItems()
{
    // The compact width is 32 for each button, so for the icon-only ones, already 32 wide, both
    // widths agree. The grid box is listed by hand since it keeps its 88 pixels in either form.
    auto button = [] (juce::Component& c, int width, bool group = false) {
        return ToolbarItem { &c, width, 32, group };
    };
    return {
        button (newButton, 70),
        button (openButton, 80),
        button (recentButton, 32),
        button (saveButton, 96),
        button (saveAsButton, 32),
        button (projectSettingsButton, 32),
        button (exportButton, 84),
        button (addAudioButton, 84, true),
        button (addInstrumentButton, 108),
        button (addGroupButton, 90),
        button (addFxButton, 64),
        button (addFolderButton, 90),
        button (undoButton, 32, true),
        button (redoButton, 32),
        button (historyButton, 32),
        button (cutButton, 32, true),
        button (copyButton, 32),
        button (pasteButton, 32),
        button (duplicateButton, 32),
        button (glueButton, 32),
        button (deleteButton, 32),
        button (selectToolButton, 32, true),
        button (rangeToolButton, 32),
        button (drawToolButton, 32),
        button (splitToolButton, 32),
        button (eraseToolButton, 32),
        button (glueToolButton, 32),
        button (zoomToolButton, 32),
        button (muteToolButton, 32),
        button (nudgeLeftButton, 32, true),
        button (nudgeRightButton, 32),
        ToolbarItem { &gridBox, 88, 88, true },
        button (snapButton, 32),
        button (zoomButton, 32),
        button (overviewButton, 32),
        button (shrinkTracksButton, 32),
        button (growTracksButton, 32),
        button (trackVisibilityButton, 32),
        button (inspectorButton, 32, true),
        button (lowerZoneButton, 32),
        button (audioSettingsButton, 32, true),
        button (pluginManagerButton, 32),
        button (midiLearnButton, 32),
    };
}

// Works in two passes: first it settles how many buttons lose their text, then it places the
// controls from left to right. For an area 1280 wide at x 0, all nine labels go, the first row
// ends with the grid box at 1172 to 1260, snap would reach 1296 beyond the limit of 1272 and
// starts the second row, and the result is 80.
int ProjectToolbar::layoutToolbar (juce::Rectangle<int> area)
{
    const auto items = getToolbarItems();
    const int available = juce::jmax (0, area.getWidth() - 2 * toolMargin);
    const int left = area.getX() + toolMargin;
    const int limit = left + available;
    const int top = area.getY();

    // Labels go, last group first, while the whole bar plus room for the labels does not fit.
    const juce::Component* compactOrder[] = { &addFolderButton,     &addFxButton,    &addGroupButton,
                                              &addInstrumentButton, &addAudioButton, &exportButton,
                                              &saveButton,          &openButton,     &newButton };
    size_t compactCount = 0;
    // Captures the count by reference, so the same test follows the loop below and later gives the
    // final answer.
    auto isCompact = [&] (const juce::Component* c)
    { return std::find (compactOrder, compactOrder + compactCount, c) != compactOrder + compactCount; };
    // With all texts shown the controls need 2146 pixels, so 2306 must be available to keep them
    // all; dropping the folder text saves 58. If even the ninth step is not enough, the loop ends
    // and the controls wrap.
    while (compactCount < std::size (compactOrder))
    {
        int need = 0;
        // Adds up the widths and gaps exactly as the placing loop advances its cursor on a single
        // row. If the two differ, labels could be dropped too early or a row could wrap although
        // it was judged to fit.
        for (const auto& item : items)
            need += (isCompact (item.component) ? item.compactWidth : item.width) + toolGap +
                    (item.startsGroup ? toolGroupGap : 0);
        // In whole pixels this means need + 160 <= available.
        if (need + minLabelRoom - 1 < available)
            break;
        ++compactCount;
    }

    int cursor = left;
    int row = 0;
    for (const auto& item : items)
    {
        const bool compact = isCompact (item.component);
        // Set on every pass and not just when shrinking, so the texts come back once the area is
        // wide enough. The cast skips the grid box.
        if (auto* icon = dynamic_cast<IconButton*> (item.component))
            icon->setCompact (compact);

        // The group gap is left out at the start of a row, here for the first control and below by
        // going back to the left edge.
        int x = cursor + (item.startsGroup && cursor > left ? toolGroupGap : 0);
        const int w = compact ? item.compactWidth : item.width;
        if (x + w > limit)
        {
            ++row;
            x = left;
        }
        item.component->setBounds (x, top + rowHeight * row + toolCellTop, juce::jmax (w, 0), toolCellHeight);
        cursor = x + w + toolGap;
    }

    int rest = limit - cursor;
    // The labels move together, so the hint and the project name stay on one row.
    if (rest < minLabelRoom)
    {
        ++row;
        cursor = left;
        rest = available;
    }
    const int labelTop = top + rowHeight * row + toolCellTop;
    if (midiLearnLabel.isVisible())
    {
        // The hint takes at most half, leaving room for the name: of 852 pixels it gets 320 and
        // the name 532, of 160 each gets 80.
        const int hintWidth = juce::jmin (rest / 2, maxHintWidth);
        midiLearnLabel.setBounds (cursor, labelTop, hintWidth, toolCellHeight);
        cursor += hintWidth;
        rest -= hintWidth;
    }
    projectLabel.setBounds (cursor, labelTop, juce::jmax (0, rest), toolCellHeight);
    return rowHeight * (row + 1);
}

void ProjectToolbar::updateToolbar (const services::ProjectService& project, const ArrangeView& view)
{
    // The view is captured by reference, which is fine because the function is called only during
    // this call and not stored.
    updateToolbar (project.hasProject(), project.getProjectName(),
                   [&view] (ClipAction action) { return view.canPerformClipAction (action); });
}

void ProjectToolbar::updateToolbar (bool open, const juce::String& projectName,
                                    const std::function<bool (ClipAction)>& canPerform)
{
    // New, open, recent and the settings buttons are missing here on purpose of use: they stay
    // available without a project. Undo and redo follow the open project only, not whether there
    // is a step to take.
    for (auto* button :
         { &saveButton, &saveAsButton, &projectSettingsButton, &exportButton, &addAudioButton, &addInstrumentButton,
           &addGroupButton, &addFxButton, &addFolderButton, &undoButton, &redoButton })
        button->setEnabled (open);

    const std::pair<IconButton*, ClipAction> clipButtons[] = {
        { &cutButton, ClipAction::cut },     { &copyButton, ClipAction::copy },
        { &pasteButton, ClipAction::paste }, { &duplicateButton, ClipAction::duplicate },
        { &glueButton, ClipAction::glue },   { &deleteButton, ClipAction::remove },
    };
    // Without a project canPerform is not called at all, so it needs to be callable only when open
    // is true.
    for (const auto& [button, action] : clipButtons)
        button->setEnabled (open && canPerform (action));
    // Nudging needs a selection, which is what deleting needs too.
    const bool selected = open && canPerform (ClipAction::remove);
    nudgeLeftButton.setEnabled (selected);
    nudgeRightButton.setEnabled (selected);

    projectLabel.setText (open ? projectName : TRANS ("No project: New or Open"), juce::dontSendNotification);
}

// The handlers keep references to both arguments, so project and view must live as long as the
// buttons can be clicked. Nothing is sent to the view here: it hears of the snap state and the
// grid only when the user changes them. Calling this again replaces the earlier handlers.
void ProjectToolbar::connectToView (services::ProjectService& project, ArrangeView& view)
{
    undoButton.onClick = [&project] { project.undo(); };
    redoButton.onClick = [&project] { project.redo(); };
    nudgeLeftButton.onClick = [&view] { view.nudgeSelectedClips (-1); };
    nudgeRightButton.onClick = [&view] { view.nudgeSelectedClips (1); };
    // The button has already toggled when onClick runs, so this reads the new state.
    snapButton.onClick = [this, &view] { view.setSnapEnabled (snapButton.getToggleState()); };
    // The height is read at each click, so changes made elsewhere are taken into account; no limit
    // is applied here.
    shrinkTracksButton.onClick = [&view] { view.setTrackHeight (view.getTrackHeight() - trackHeightStep); };
    growTracksButton.onClick = [&view] { view.setTrackHeight (view.getTrackHeight() + trackHeightStep); };
    gridBox.onChange = [this, &view]
    {
        // With nothing selected the id is 0 and the index -1, which the range check ignores,
        // leaving the view's grid as it was.
        const int index = gridBox.getSelectedId() - 1;
        if (index >= 0 && index < gridChoices.size())
            view.setGridResolution (gridChoices[index]);
    };
}

IconButton& ProjectToolbar::toolButton (Tool tool)
{
    // Has no default case, so a compiler can warn when a new tool is not handled.
    switch (tool)
    {
        case Tool::select: return selectToolButton;
        case Tool::split: return splitToolButton;
        case Tool::erase: return eraseToolButton;
        case Tool::draw: return drawToolButton;
        case Tool::range: return rangeToolButton;
        case Tool::glue: return glueToolButton;
        case Tool::zoom: return zoomToolButton;
        case Tool::mute: return muteToolButton;
    }
    // Reached only by a value outside the listed tools; a reference has to be returned in any
    // case.
    return selectToolButton;
}
} // namespace nq::ui
