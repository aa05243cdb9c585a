/*
 * Shows one track's name, buttons, input choice and meter, and turns what the user does there into
 * calls. refresh() reads a snapshot of the track into info, sets the child components from it
 * without running their handlers, and lays the row out again. In the other direction the handlers
 * change the track through the track service, or tell the owner through callbacks for selection,
 * reordering, automation, the instrument window and baking. Levels come from the mixer service by
 * a path of their own, updateMeter(). Mouse events on children also arrive here, so dragging and
 * the context menu first check which component was hit.
 */
#include "nq/ui/lanes/TrackHeader.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/lanes/TrackColourMenu.h"
#include "nq/services/tracks/TrackKinds.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using services::TrackKind;

namespace
{
// Decides whether the record button and the input box can show at all; kinds such as group and fx
// get neither.
bool kindTakesInput (TrackKind kind)
{
    return kind == TrackKind::audio || kind == TrackKind::instrument || kind == TrackKind::externalMidi;
}

juce::String trackErrorText (const core::Error& error) { return juce::String::fromUTF8 (error.message.c_str()); }

juce::String trackNameTooltip()
{
    return TRANS ("Double-click: rename. Drag: move track. Right-click: color, duplicate, hide, delete");
}

/** Item ids of the context menu. */
namespace trackItem
{
// Results from 100 to 199 belong to the colours, and 200 + i is the i-th folder of the list the
// menu was built from. New fixed ids must therefore stay below 100.
enum : int
{
    rename = 1,
    duplicate = 2,
    moveUp = 3,
    moveDown = 4,
    hide = 5,
    remove = 6,
    newFolder = 7,
    takeOut = 8,
    firstFolder = 200
};
} // namespace trackItem
} // namespace

TrackHeader::TrackHeader (services::TrackService& tracks, services::MixerService& mixer, te::AudioTrack& trackToShow)
    : trackService (tracks), mixerService (mixer), track (trackToShow),
      automationButton (Icon::automation, TRANS ("Automation track on/off"), {}),
      instrumentButton (Icon::pluginWindow, {}, {}), bakeButton (Icon::bake, {}, {})
{
    nameLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    // A single press must not open the editor, because the label is also a handle for dragging the
    // row.
    nameLabel.setEditable (false, true, false);
    nameLabel.onTextChange = [this] { trackService.setTrackName (track, nameLabel.getText()); };

    // refresh() fills the box without notifications, so this runs for the user's choices only.
    inputBox.onChange = [this] { inputChosen(); };

    for (auto [button, onColour] : { std::pair { &recordButton, theme::record }, std::pair { &muteButton, theme::mute },
                                     std::pair { &soloButton, theme::solo } })
    {
        // The button flips before its onClick runs, so the handlers below read the new state and
        // pass it on.
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, onColour);
    }

    recordButton.onClick = [this] { trackService.setArmed (track, recordButton.getToggleState()); };
    muteButton.onClick = [this] { trackService.setMuted (track, muteButton.getToggleState()); };
    soloButton.onClick = [this] { trackService.setSolo (track, soloButton.getToggleState()); };

    automationButton.setClickingTogglesState (true);
    automationButton.setOnColour (theme::accent);
    // The header keeps no record of this state besides the button itself: the owner hears of a
    // click here and can set the button through setAutomationShown().
    automationButton.onClick = [this]
    {
        if (onAutomationToggled)
            onAutomationToggled (automationButton.getToggleState());
    };

    instrumentButton.onClick = [this]
    {
        if (onOpenInstrument)
            onOpenInstrument();
    };

    // Not made a toggle like the buttons above: its lit state tells whether the track is baked,
    // and a click opens a menu.
    bakeButton.setOnColour (theme::accent);
    bakeButton.onClick = [this] { showBakeMenu(); };

    for (auto* child : std::initializer_list<juce::Component*> { &nameLabel, &inputBox, &recordButton, &muteButton,
                                                                 &soloButton, &automationButton })
        addAndMakeVisible (child);

    // Added without being shown; refresh() decides whether the track has an instrument to open and
    // can be baked.
    addChildComponent (instrumentButton);
    addChildComponent (bakeButton);
    addAndMakeVisible (meter);

    // With true the listener also gets events from nested children, so a press on the name label
    // reaches the header's handlers.
    addMouseListener (&childMouse, true);
    refresh();
}

// The listener is a member and goes before the Component base does, so it must leave the base's
// list first.
TrackHeader::~TrackHeader() { removeMouseListener (&childMouse); }

void TrackHeader::refresh()
{
    // Comes first, because the layout, the painting and both menus read this copy until the next
    // refresh().
    info = trackService.getTrackInfo (track);

    // Setting the text would close the editor and throw away what the user is typing.
    if (!nameLabel.isBeingEdited())
        nameLabel.setText (info.name, juce::dontSendNotification);
    nameLabel.setTooltip (trackNameTooltip());
    colour = info.colour;

    // With a notification the click handlers would run and write the values just read back to the
    // service.
    recordButton.setToggleState (info.armed, juce::dontSendNotification);
    recordButton.setVisible (kindTakesInput (info.kind));
    muteButton.setToggleState (info.muted, juce::dontSendNotification);
    soloButton.setToggleState (info.solo, juce::dontSendNotification);

    instrumentButton.setVisible (info.isInstrument);
    instrumentButton.setTooltip (
        plugins::i18n::format (TRANS ("Open instrument: {name}"), { { "name", info.instrumentName } }));

    // FX tracks, external MIDI tracks and tracks in a rack have no bake button.
    bakeButton.setVisible (info.kind != TrackKind::fx && info.kind != TrackKind::externalMidi && !info.inRack);
    bakeButton.setToggleState (info.baked, juce::dontSendNotification);
    // bakedInto names the group this track was baked into. While it is set, the button stays
    // visible but disabled, and its tooltip points to that group.
    bakeButton.setEnabled (info.bakedInto.isEmpty());

    // Tested before info.baked, so the hint about the group wins when both are set.
    if (info.bakedInto.isNotEmpty())
        bakeButton.setTooltip (
            plugins::i18n::format (TRANS ("Baked into group \"{group}\": unbake it there to edit this track"),
                                   { { "group", info.bakedInto } }));
    else if (info.baked)
        bakeButton.setTooltip (TRANS ("Baked: instrument/inserts run as audio. Click: unbake"));
    else
        bakeButton.setTooltip (TRANS ("Bake: render the track to audio and save CPU"));

    rebuildInputChoices (info);
    // Must follow the visibility changes above: showing or hiding a button moves those after it,
    // and only a new layout closes the gaps. It also has the last word on whether the input box
    // shows.
    resized();
    repaint();
}

// Feeds the meter alone and leaves info and the other children as they are.
void TrackHeader::updateMeter()
{
    const auto levels = mixerService.getLevels (track);
    meter.setLevels (levels.left, levels.right);
}

// Changes only the look. mouseDown() does not set the flag itself but reports the press through
// onSelect.
void TrackHeader::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void TrackHeader::setAutomationShown (bool shown)
{
    // Without a notification, so the owner's call does not come back to it through
    // onAutomationToggled.
    automationButton.setToggleState (shown, juce::dontSendNotification);
}

void TrackHeader::rebuildInputChoices (const services::TrackInfo& trackInfo)
{
    inputBox.setVisible (kindTakesInput (trackInfo.kind));

    // Instruments and external MIDI tracks choose among MIDI inputs, the other kinds among audio
    // inputs. The list is also filled for kinds whose box stays hidden.
    const bool midi = trackInfo.kind == TrackKind::instrument || trackInfo.kind == TrackKind::externalMidi;
    inputChoices = midi ? trackService.getAvailableMidiInputs() : trackService.getAvailableAudioInputs (track);

    inputBox.clear (juce::dontSendNotification);
    // "No input" has the id 1 and choice i the id i + 2, because a ComboBox uses 0 for nothing
    // selected. So choice 0 gets 2 and choice 3 gets 5.
    inputBox.addItem (TRANS ("No input"), 1);

    // Stays at "No input" when the track's input is not among the choices, for example after a
    // device was unplugged.
    int selectedId = 1;

    for (int i = 0; i < inputChoices.size(); ++i)
    {
        inputBox.addItem (inputChoices[i].name, i + 2);

        if (inputChoices[i].id == trackInfo.inputId)
            selectedId = i + 2;
    }

    inputBox.setSelectedId (selectedId, juce::dontSendNotification);
}

void TrackHeader::inputChosen()
{
    const int id = inputBox.getSelectedId();
    // Reverses the ids of rebuildInputChoices(): 5 reads choice 3, while 1 and 0 give an empty
    // string. The upper test guards against an id past the end of the list.
    const auto inputId = id >= 2 && id - 2 < inputChoices.size() ? inputChoices[id - 2].id : juce::String();

    // The same call serves MIDI inputs, whose ids come from the same list. A failure goes to the
    // log and not to onError.
    if (auto assigned = trackService.setAudioInput (track, inputId); !assigned)
        juce::Logger::writeToLog ("Eingang konnte nicht gesetzt werden: " + trackErrorText (assigned.error()));
}

void TrackHeader::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // Room for the colour strip on the left and the meter on the right.
    auto content = getLocalBounds().reduced (8, 4);
    content.removeFromLeft (4);
    content.removeFromRight (12);

    nameLabel.setBounds (content.removeFromTop (22));
    content.removeFromTop (4);

    auto row = content.removeFromTop (22);
    // Takes row by reference, so each call cuts 26 pixels and a gap of 4 from what is left; the
    // order of the calls is the order from left to right.
    auto place = [&row] (juce::Component& c)
    {
        c.setBounds (row.removeFromLeft (26));
        row.removeFromLeft (4);
    };

    // Placed even when hidden, so mute, solo and automation stand at the same x in every header.
    // The instrument and bake buttons below take room only when visible.
    place (recordButton);
    place (muteButton);
    place (soloButton);
    place (automationButton);

    if (instrumentButton.isVisible())
        place (instrumentButton);

    if (bakeButton.isVisible())
        place (bakeButton);

    row.removeFromLeft (4);
    inputBox.setBounds (row);
    // Narrows the visibility set by rebuildInputChoices() to headers with enough room. At a width
    // of 260 the row runs from x 12 to 240: with five buttons 74 pixels remain and the box shows,
    // with the instrument button as a sixth only 44 remain and it is hidden.
    inputBox.setVisible (kindTakesInput (info.kind) && h >= 64 && row.getWidth() >= 70);

    // Takes the last 10 pixels, inside the 20 that the content leaves free on the right. Very
    // small headers give a height of 0 and not a negative one.
    meter.setBounds (w - 10, 4, std::min (10, w), std::max (h - 8, 0));
}

void TrackHeader::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (selected ? theme::backgroundElevated : theme::backgroundPanel);
    g.setColour (colour);
    g.fillRect (0, 0, 4, h);

    // The lock stands for both cases, a track baked by itself and one baked into a group. It ends
    // at w - 20, where the content area of resized() ends too.
    if (info.baked || info.bakedInto.isNotEmpty())
        drawIcon (g, Icon::lock, juce::Rectangle<int> (w - 34, 6, 14, 14).toFloat(), theme::accent);

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);
}

// Presses on the buttons, the input box or the open name editor answer false, so they neither move
// the row nor open the context menu.
bool TrackHeader::isDragHandle (const juce::MouseEvent& e) const
{
    return e.eventComponent == this || e.eventComponent == &nameLabel;
}

void TrackHeader::mouseDown (const juce::MouseEvent& e)
{
    // Selection comes before the menu and for either mouse button, so a right-click also selects
    // the track that the menu acts on.
    if (onSelect)
        onSelect();

    if (e.mods.isRightButtonDown() && isDragHandle (e))
        showContextMenu();
}

void TrackHeader::mouseDrag (const juce::MouseEvent& e)
{
    // The right button is for the menu and must not start a move.
    if (!isDragHandle (e) || e.mods.isRightButtonDown())
        return;
    reorder.drag (e, onReorderHover);
}

void TrackHeader::mouseUp (const juce::MouseEvent& e) { reorder.release (e, onReorderDrop); }

void TrackHeader::showContextMenu()
{
    // The callback keeps a copy of this list, so a chosen id still leads to the folder that was
    // shown under it.
    const auto folders = trackService.getFolders();
    // Null for a track outside all folders; then no folder is ticked and "Take out of folder" is
    // disabled.
    auto* parent = trackService.getParentFolder (services::asTrack (track));

    juce::PopupMenu folderMenu;

    for (int i = 0; i < folders.size(); ++i)
    {
        // The folder the track is already in is ticked but cannot be chosen.
        const bool isParent = folders[i] == parent;
        folderMenu.addItem (trackItem::firstFolder + i, trackService.getFolderInfo (*folders[i]).name, !isParent,
                            isParent);
    }

    if (!folders.isEmpty())
        folderMenu.addSeparator();

    folderMenu.addItem (trackItem::newFolder, TRANS ("New folder with this track"));

    juce::PopupMenu menu;
    menu.addItem (trackItem::rename, TRANS ("Rename"));
    menu.addSubMenu (TRANS ("Color"), makeTrackColourMenu (colour));
    menu.addItem (trackItem::duplicate, TRANS ("Duplicate"));
    menu.addSeparator();
    menu.addItem (trackItem::moveUp, TRANS ("Move up"));
    menu.addItem (trackItem::moveDown, TRANS ("Move down"));
    menu.addSubMenu (TRANS ("Move to folder"), folderMenu);
    menu.addItem (trackItem::takeOut, TRANS ("Take out of folder"), parent != nullptr);
    menu.addItem (trackItem::hide, TRANS ("Hide (toolbar: eye to show again)"));
    menu.addSeparator();
    menu.addItem (trackItem::remove, TRANS ("Delete track"));

    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&nameLabel),
              [safe = juce::Component::SafePointer<TrackHeader> (this), folders] (int result)
              {
                  // The header may have been deleted while the menu was open, and 0 means that
                  // nothing was chosen.
                  if (safe == nullptr || result == 0)
                      return;

                  // Copies: deleting the track deletes this header on the way.
                  auto& tracks = safe->trackService;
                  auto& target = safe->track;
                  // The callback is a member of the header, so it is copied by value; the service
                  // and the track live outside the header and references are enough.
                  const auto reportError = safe->onError;

                  auto report = [&reportError] (const core::Result<void>& done)
                  {
                      if (!done && reportError)
                          reportError (trackErrorText (done.error()));
                  };

                  // The fixed ids are tested first, then the colours from 100 to 199, then the
                  // folders: with three folders in the list, 200 to 202 are valid.
                  if (result == trackItem::rename)
                      safe->nameLabel.showEditor();
                  else if (result == trackItem::duplicate)
                  {
                      if (auto copy = tracks.duplicateTrack (target); !copy && reportError)
                          reportError (trackErrorText (copy.error()));
                  }
                  else if (result == trackItem::moveUp)
                      report (tracks.moveWithinFolder (services::asTrack (target), -1));
                  else if (result == trackItem::moveDown)
                      report (tracks.moveWithinFolder (services::asTrack (target), 1));
                  else if (result == trackItem::hide)
                      tracks.setHidden (target, true);
                  else if (result == trackItem::remove)
                      tracks.deleteTrack (target);
                  else if (result == trackItem::newFolder)
                  {
                      auto created = tracks.createFolderTrack (TRANS ("Folder"));

                      if (!created)
                      {
                          // The result carries a folder, while report() takes one without a value,
                          // so only the error is handed over.
                          report (std::unexpected (created.error()));
                          return;
                      }

                      // The folder moves in front of the track while the track is still outside it
                      // and so takes over its place in the order. The other way round, the folder
                      // would have to go before a track inside itself.
                      auto placed = tracks.moveTrackBefore (services::asTrack (**created), services::asTrack (&target));

                      // The second move runs only after the first worked, so placed holds the
                      // first error for the report below.
                      if (placed)
                          placed = tracks.moveIntoFolder (services::asTrack (target), *created);

                      report (placed);
                  }
                  else if (result == trackItem::takeOut)
                      report (tracks.moveIntoFolder (services::asTrack (target), nullptr));
                  else if (result >= firstColourItemId && result < trackItem::firstFolder)
                      tracks.setTrackColour (target, trackColourForItem (result));
                  else if (result >= trackItem::firstFolder && result - trackItem::firstFolder < folders.size())
                  {
                      // The menu was open for a while: the folder may have gone since.
                      auto* folder = folders[result - trackItem::firstFolder];

                      // The stored pointer is only compared with the current list and is not
                      // followed unless it is found there.
                      if (tracks.getFolders().contains (folder))
                          report (tracks.moveIntoFolder (services::asTrack (target), folder));
                  }
              });
}

void TrackHeader::showBakeMenu()
{
    // Puts the lit state back to what the track's data says, so a click that merely opens the menu
    // does not change it.
    bakeButton.setToggleState (info.baked, juce::dontSendNotification);

    auto addAction = [] (juce::PopupMenu& menu, BakeAction action, const juce::String& text, Icon icon, bool enabled)
    {
        juce::PopupMenu::Item item (text);
        // Shifted by one because 0 means a closed menu; the callback below subtracts it again.
        item.itemID = (int)action + 1;
        item.isEnabled = enabled;
        item.image = makeIconDrawable (icon, theme::textPrimary);
        menu.addItem (std::move (item));
    };

    juce::PopupMenu menu;

    // Only instrument tracks can choose between baking the instrument alone and baking the inserts
    // too. Groups and the other kinds get a single action, the same one with a different text.
    if (info.kind == TrackKind::instrument)
    {
        addAction (menu, BakeAction::bakeTrack, TRANS ("Bake Track: instrument to audio (inserts stay live)"),
                   Icon::bake, true);
        addAction (menu, BakeAction::bakeInserts, TRANS ("Bake Inserts: instrument and all inserts"), Icon::bake, true);
    }
    else if (info.kind == TrackKind::group)
        addAction (menu, BakeAction::bakeInserts, TRANS ("Bake group (with all feeding tracks)"), Icon::bake, true);
    else
        addAction (menu, BakeAction::bakeInserts, TRANS ("Bake Inserts: clips through all inserts"), Icon::bake, true);

    menu.addSeparator();
    // Enabled only for a track that is baked itself; the bake actions above stay enabled in either
    // case.
    addAction (menu, BakeAction::unbake, TRANS ("Unbake: live and editable again"), Icon::lock, info.baked);
    menu.addSeparator();
    // A hint and not a command: it is disabled, and its id of -1 would fail the test for a
    // positive result below.
    menu.addItem (-1, TRANS ("Choose individual insert slots: in the Inspector (mark at the slot)"), false);

    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&bakeButton),
              [safe = juce::Component::SafePointer<TrackHeader> (this)] (int result)
              {
                  // The header does not bake by itself; the owner gets the action. Result 1 is the
                  // action with the value 0.
                  if (safe != nullptr && result > 0 && safe->onBake)
                      safe->onBake ((BakeAction)(result - 1));
              });
}
} // namespace nq::ui
