/*
 * Draws and drives a folder's row: a header with buttons, name and context menu, and a lane with
 * one bar per clip. Both classes copy what they show from the track service in refresh() and paint
 * from that copy, so a change shows only after the next refresh(). Button clicks, name edits and
 * menu choices go straight to the service and leave the copy alone. Events on child components
 * reach the header through a mouse listener, which is why its mouse handlers check which component
 * was hit.
 */
#include "nq/ui/lanes/FolderHeader.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/lanes/TrackColourMenu.h"
#include "nq/services/tracks/TrackKinds.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
/** Item ids of the context menu. */
namespace folderItem
{
// The ids start at 1 because 0 is the result of a menu closed without a choice. They must stay
// below firstColourItemId (100), since the colour submenu answers through the same result.
enum : int
{
    rename = 1,
    collapse = 2,
    moveUp = 3,
    moveDown = 4,
    dissolve = 5,
    remove = 6
};
} // namespace folderItem
} // namespace

// The collapse button starts with the expanded icon; the refresh() at the end sets the icon and
// tooltip that fit the folder.
FolderHeader::FolderHeader (services::TrackService& tracks, te::FolderTrack& folderToShow)
    : trackService (tracks), folder (folderToShow), collapseButton (Icon::expanded, {}, {})
{
    collapseButton.onClick = [this] { toggleCollapsed(); };

    nameLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    // Only a double-click opens the editor, so a single press stays free for dragging the row.
    // Losing the focus keeps the typed text.
    nameLabel.setEditable (false, true, false);
    nameLabel.setTooltip (
        TRANS ("Folder. Double-click: rename. Drag: move. Right-click: color, dissolve, delete. Tracks go in via "
               "right-click on the track header."));
    // Runs for edits by the user only, because refresh() sets the text without a notification.
    nameLabel.onTextChange = [this] { trackService.setFolderName (folder, nameLabel.getText()); };

    // The button flips its own state before onClick runs, so the handler reads the new state and
    // passes it on. The solo button works the same way.
    muteButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonOnColourId, theme::mute);
    muteButton.setTooltip (TRANS ("Mute all tracks in the folder"));
    muteButton.onClick = [this] { trackService.setFolderMuted (folder, muteButton.getToggleState()); };

    soloButton.setClickingTogglesState (true);
    soloButton.setColour (juce::TextButton::buttonOnColourId, theme::solo);
    soloButton.setTooltip (TRANS ("Solo all tracks in the folder"));
    soloButton.onClick = [this] { trackService.setFolderSolo (folder, soloButton.getToggleState()); };

    addAndMakeVisible (collapseButton);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);

    // With true the listener also gets the events of nested children such as the label, which do
    // not reach their parent by themselves.
    addMouseListener (&childMouse, true);
    refresh();
}

// The listener is a member and is destroyed before the Component base, so it has to be taken off
// the base's list first.
FolderHeader::~FolderHeader() { removeMouseListener (&childMouse); }

// Replaces info, which paint(), toggleCollapsed() and the context menu read until the next call.
void FolderHeader::refresh()
{
    info = trackService.getFolderInfo (folder);

    // Setting the text would close the editor and throw away what the user is typing.
    if (!nameLabel.isBeingEdited())
        nameLabel.setText (info.name, juce::dontSendNotification);
    // A notification would run the click handlers and write the value just read back to the
    // service.
    muteButton.setToggleState (info.muted, juce::dontSendNotification);
    soloButton.setToggleState (info.solo, juce::dontSendNotification);

    collapseButton.setIcon (info.collapsed ? Icon::collapsed : Icon::expanded);

    if (info.collapsed)
        collapseButton.setTooltip (plugins::i18n::format (
            TRANS ("Expand folder ({tracks})"),
            { { "tracks", plugins::i18n::plural (info.childCount, "{count} track", "{count} tracks") } }));
    else
        collapseButton.setTooltip (TRANS ("Collapse folder"));

    repaint();
}

// Asks for the opposite of the state last read and does not change info, so a second call before a
// refresh() asks for the same state again.
void FolderHeader::toggleCollapsed() { trackService.setFolderCollapsed (folder, !info.collapsed); }

// Cuts fixed widths from both ends and leaves the rest to the label. At a width of 200 the
// collapse button spans x 8 to 30, the symbol's gap 30 to 56, solo 170 to 196, mute 140 to 166,
// and the label gets 56 to 140.
void FolderHeader::resized()
{
    auto content = getLocalBounds().reduced (4);
    content.removeFromLeft (4);

    collapseButton.setBounds (content.removeFromLeft (22));
    content.removeFromLeft (26); // the folder symbol, drawn by paint

    soloButton.setBounds (content.removeFromRight (26).reduced (0, 2));
    content.removeFromRight (4);
    muteButton.setBounds (content.removeFromRight (26).reduced (0, 2));

    nameLabel.setBounds (content);
}

void FolderHeader::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (theme::backgroundElevated);
    g.setColour (info.colour);
    g.fillRect (0, 0, 4, h);
    // At x 34 to 52 the symbol sits centred in the gap from 30 to 56 that resized() leaves, so the
    // two must change together.
    drawIcon (g, Icon::folder, { 34.0f, 8.0f, 18.0f, 18.0f }, info.colour);

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);
}

// The buttons answer false, so a press on them neither opens the menu nor moves the row. So does
// the text editor inside the label, which lets the user select text by dragging while renaming.
bool FolderHeader::isDragHandle (const juce::MouseEvent& e) const
{
    return e.eventComponent == this || e.eventComponent == &nameLabel;
}

void FolderHeader::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && isDragHandle (e))
        showContextMenu();
}

void FolderHeader::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The label's own double-click starts its editor; only the background collapses.
    if (e.eventComponent == this)
        toggleCollapsed();
}

void FolderHeader::mouseDrag (const juce::MouseEvent& e)
{
    // The right button belongs to the menu and must not move the row as well.
    if (!isDragHandle (e) || e.mods.isRightButtonDown())
        return;
    reorder.drag (e, onReorderHover);
}

// Not filtered like mouseDrag(): release() is also called after a plain click.
void FolderHeader::mouseUp (const juce::MouseEvent& e) { reorder.release (e, onReorderDrop); }

void FolderHeader::showContextMenu()
{
    juce::PopupMenu menu;
    menu.addItem (folderItem::rename, TRANS ("Rename"));
    // Without a colour to compare, no item is ticked.
    menu.addSubMenu (TRANS ("Color"), makeTrackColourMenu (std::nullopt));
    menu.addItem (folderItem::collapse, info.collapsed ? TRANS ("Expand") : TRANS ("Collapse"));
    menu.addSeparator();
    menu.addItem (folderItem::moveUp, TRANS ("Move up"));
    menu.addItem (folderItem::moveDown, TRANS ("Move down"));
    menu.addSeparator();
    menu.addItem (folderItem::dissolve, TRANS ("Dissolve folder (tracks stay)"));
    menu.addItem (folderItem::remove, TRANS ("Delete folder with all tracks"));

    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&nameLabel),
              [safe = juce::Component::SafePointer<FolderHeader> (this)] (int result)
              {
                  // The pointer turns null when the header is deleted while the menu is open.
                  if (safe == nullptr || result == 0)
                      return;

                  // Copies: deleting the folder deletes this header on the way.
                  auto& tracks = safe->trackService;
                  auto& target = safe->folder;
                  // The service and the folder live outside the header, but onError is its member
                  // and has to be copied by value to survive it.
                  const auto reportError = safe->onError;

                  // Called once the service call has returned, when the header may be gone, so it
                  // uses the local copy and not safe.
                  auto report = [&reportError] (const core::Result<void>& done)
                  {
                      if (!done && reportError)
                          reportError (juce::String::fromUTF8 (done.error().message.c_str()));
                  };

                  // The fixed ids come first and everything from 100 on is a colour: 103 gives
                  // palette entry 3. A move takes -1 for up and 1 for down. The flag of
                  // deleteFolder() is true to keep the tracks and false to delete them too.
                  if (result == folderItem::rename)
                      safe->nameLabel.showEditor();
                  else if (result == folderItem::collapse)
                      safe->toggleCollapsed();
                  else if (result == folderItem::moveUp)
                      report (tracks.moveWithinFolder (services::asTrack (target), -1));
                  else if (result == folderItem::moveDown)
                      report (tracks.moveWithinFolder (services::asTrack (target), 1));
                  else if (result == folderItem::dissolve)
                      report (tracks.deleteFolder (target, true));
                  else if (result == folderItem::remove)
                      report (tracks.deleteFolder (target, false));
                  else if (result >= firstColourItemId)
                      tracks.setFolderColour (target, trackColourForItem (result));
              });
}

//==============================================================================
FolderLane::FolderLane (services::TrackService& tracks, te::FolderTrack& folderToShow)
    : trackService (tracks), folder (folderToShow)
{
    setInterceptsMouseClicks (false, false);
    refresh();
}

// The segments are held in seconds, so a new mapping needs a repaint but no new read of the clips.
void FolderLane::setMapping (TimeMapping newMapping)
{
    mapping = newMapping;
    repaint();
}

// Flattens the clips of all tracks into one list: a clip with start 2.0 and length 3.0 becomes a
// bar from 2.0 to 5.0 in its track's colour.
void FolderLane::refresh()
{
    segments.clear();

    for (auto* track : trackService.getTracksInFolder (folder))
    {
        const auto colour = trackService.getTrackInfo (*track).colour;

        for (const auto& clip : trackService.getClips (*track))
            segments.push_back ({ clip.start, clip.start + clip.length, colour });
    }

    repaint();
}

void FolderLane::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (theme::backgroundPanel);

    for (const auto& segment : segments)
    {
        // The end is mapped first, so a bar wholly left of the view is dropped before its start is
        // needed.
        const int x1 = mapping.secondsToX (segment.end);

        if (x1 < 0)
            continue;

        const int x0 = mapping.secondsToX (segment.start);

        if (x0 > w)
            continue;

        // The bars are translucent, so clips of different tracks that overlap in time show through
        // each other.
        g.setColour (segment.colour.withAlpha (0.45f));
        // At least one pixel wide, so a very short clip stays visible. In a lane 40 high the bar
        // spans y 6 to 34; at 12 or less its height is 0 and not negative.
        g.fillRect (x0, 6, std::max (x1 - x0, 1), std::max (h - 12, 0));
    }

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);
}
} // namespace nq::ui
