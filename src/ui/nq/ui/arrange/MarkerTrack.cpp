/*
 * Draws the markers and turns mouse gestures on them into calls to the marker, transport and
 * timeline services. The track paints and hit-tests a local copy of the marker list, which is
 * replaced whenever the service reports a change. A press on a marker starts a drag that lives
 * only in this component; the release either moves the marker through the service or, if the mouse
 * hardly moved, jumps the transport to it. Refused changes end in report().
 */
#include "nq/ui/arrange/MarkerTrack.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/window/MenuSeam.h"

#include <cmath>
#include <utility>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
/** A marker is hit on its bar, its flag and its name: from 3 px left of its time to 109 px right. */
constexpr int markerReachLeft = 3;
// The name is drawn from x + 12 and is 96 px wide, so it ends at x + 108 and the reach goes just
// past it.
constexpr int markerReachRight = 109;

// Numbering starts at 1 because a popup menu returns 0 when it is dismissed without a choice.
enum MenuItem : int
{
    jumpItem = 1,
    loopItem = 2,
    renameItem = 3,
    deleteItem = 4
};
} // namespace

MarkerTrack::MarkerTrack (services::MarkerService& markersToUse, services::TransportService& transportToUse,
                          services::TimelineService& timelineToUse)
    : markerService (markersToUse), transport (transportToUse), timeline (timelineToUse),
      addButton (Icon::markerAdd, TRANS ("Add marker at the cursor (Insert)"), {})
{
    // Ends at x 216, inside the header column, so the button does not cover the lane part.
    addButton.setBounds (196, 0, 20, 20);
    addButton.onClick = [this] { addMarkerAt (transport.getPositionSeconds()); };
    addAndMakeVisible (addButton);

    setTooltip (
        TRANS ("Marker: click jumps there, dragging moves, double-click renames or adds a new one, right-click: loop, "
               "rename, delete"));
    markerService.addListener (*this);
    markers = markerService.getMarkers();
}

MarkerTrack::~MarkerTrack() { markerService.removeListener (*this); }

void MarkerTrack::setSettings (const LaneSettings& newSettings)
{
    settings = newSettings;
    repaint();
}

// Replaces the whole list, so references into the old one must not be kept across a service call.
void MarkerTrack::markersChanged()
{
    // A drag survives this: it names its marker by id.
    markers = markerService.getMarkers();
    repaint();
}

void MarkerTrack::addMarkerAt (double seconds)
{
    if (auto added = markerService.addMarker (seconds, {}); !added)
        report (added.error());
}

int MarkerTrack::xForSeconds (double seconds) const { return headerWidth + settings.mapping.secondsToX (seconds); }

double MarkerTrack::secondsForX (int x, bool snap) const
{
    auto seconds = settings.mapping.xToSeconds (x - headerWidth);

    // Written as a negated comparison so that a NaN becomes 0 as well, not just times left of the
    // project start.
    if (!(seconds > 0.0))
        seconds = 0.0;

    return snap && settings.snapEnabled ? timeline.snapSeconds (seconds, settings.grid) : seconds;
}

int MarkerTrack::findMarkerAt (int x) const
{
    // The later marker wins where labels overlap: it is drawn on top.
    for (int i = markers.size(); --i >= 0;)
    {
        // A marker drawn at x 300 is hit from x 297 to x 409, both included.
        const int start = xForSeconds (markers.getReference (i).start);
        if (x >= start - markerReachLeft && x <= start + markerReachRight)
            return i;
    }
    return -1;
}

//==============================================================================
void MarkerTrack::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (theme::backgroundPanel);
    g.setColour (theme::backgroundInput);
    g.fillRect (headerWidth, 0, std::max (0, w - headerWidth), h);

    g.setFont (11.0f);
    g.setColour (theme::textSecondary);
    g.drawText (TRANS ("Marker"), 12, 0, headerWidth, 20, juce::Justification::centredLeft, true);

    {
        // Markers scrolled off to the left must not run over the header column.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (headerWidth, 0, std::max (0, w - headerWidth), h);

        for (const auto& marker : markers)
        {
            // The dragged marker is painted at its provisional time, since the service hears of
            // the move only on release.
            const bool isDragged = drag.has_value() && drag->markerId == marker.id;
            const int x = xForSeconds (isDragged ? drag->dragSeconds : marker.start);
            // Goes on rather than stopping, because a marker dragged out to the right says nothing
            // about where the ones after it in the list are.
            if (x > w)
                continue;

            g.setColour (theme::accent);
            g.fillRect (x, 0, 2, 20);
            juce::Path flag;
            flag.addTriangle ((float)x + 2.0f, 2.0f, (float)x + 10.0f, 6.0f, (float)x + 2.0f, 10.0f);
            g.fillPath (flag);

            g.setColour (isDragged ? theme::accent : theme::textPrimary);
            g.drawText (marker.name, x + 12, 0, 96, 20, juce::Justification::centredLeft, true);
        }
    }

    g.setColour (theme::borderSubtle);
    g.drawHorizontalLine (h - 1, 0.0f, (float)w);
    g.drawVerticalLine (headerWidth - 1, 0.0f, (float)h);
}

//==============================================================================
void MarkerTrack::mouseDown (const juce::MouseEvent& e)
{
    if (e.x < headerWidth)
        return;

    const int i = findMarkerAt (e.x);
    if (i < 0)
        return;

    const auto& marker = markers.getReference (i);

    // The menu branch leaves `drag` empty, so the mouseUp that follows a right-click neither jumps
    // nor moves anything.
    if (e.mods.isPopupMenu())
        showMarkerMenu (marker);
    else
        drag = Drag { marker.id, marker.start, false };
}

void MarkerTrack::mouseDrag (const juce::MouseEvent& e)
{
    if (!drag)
        return;

    // Once `moved` is set the tolerance no longer applies: dragging 20 px away and back to the
    // press point still ends as a move, not as a click.
    if (!drag->moved && e.getDistanceFromDragStart() <= clickTolerance)
        return;

    drag->moved = true;
    // Shift places the marker freely, between grid lines.
    drag->dragSeconds = secondsForX (e.x, !e.mods.isShiftDown());
    repaint();
}

void MarkerTrack::mouseUp (const juce::MouseEvent&)
{
    if (!drag)
        return;

    // Copied and reset before the service is called, so that any repaint from here on uses the
    // stored marker times instead of the provisional one.
    const auto ended = *drag;
    drag.reset();

    if (ended.moved)
    {
        if (auto shifted = markerService.moveMarker (ended.markerId, ended.dragSeconds); !shifted)
            report (shifted.error());
    }
    else
    {
        // Looked up again by id because the list may have been replaced since the press; if the
        // marker has gone, the click does nothing.
        for (const auto& marker : markers)
            if (marker.id == ended.markerId)
            {
                transport.setPositionSeconds (marker.start);
                break;
            }
    }
    repaint();
}

// Both clicks also pass through mouseDown() and mouseUp(), so a double-click on a marker moves the
// transport there before the rename window opens.
void MarkerTrack::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.x < headerWidth)
        return;

    if (const int i = findMarkerAt (e.x); i >= 0)
        askForName (markers.getReference (i));
    else
        addMarkerAt (secondsForX (e.x, true));
}

//==============================================================================
void MarkerTrack::showMarkerMenu (const services::MarkerInfo& marker)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (marker.name);
    menu.addItem (jumpItem, TRANS ("Jump here"));
    menu.addItem (loopItem, TRANS ("Loop this section (up to the next marker)"));
    menu.addItem (renameItem, TRANS ("Rename..."));
    menu.addItem (deleteItem, TRANS ("Delete"));

    // The marker is captured by value, as the list it came from can be replaced while the menu is
    // open; jumping therefore uses the time it had when the menu was opened. The weak reference
    // covers the track being deleted in the meantime.
    showMenu (std::move (menu), juce::PopupMenu::Options().withMousePosition(),
              [track = juce::WeakReference<MarkerTrack> (this), marker] (int result)
              {
                  if (track == nullptr)
                      return;

                  switch (result)
                  {
                      case jumpItem: track->transport.setPositionSeconds (marker.start); break;
                      case loopItem:
                          // The section is worked out when the item is chosen, not when the menu
                          // opens. Without one, both the loop range and the loop switch stay as
                          // they are.
                          if (const auto section = track->markerService.getSection (marker.id))
                          {
                              track->timeline.setLoopRange ({ section->getStart(), section->getEnd() });
                              track->timeline.setLooping (true);
                          }
                          break;
                      case renameItem: track->askForName (marker); break;
                      case deleteItem:
                          if (auto deleted = track->markerService.deleteMarker (marker.id); !deleted)
                              track->report (deleted.error());
                          break;
                      default: break;
                  }
              });
}

void MarkerTrack::askForName (const services::MarkerInfo& marker)
{
    // Not leaked: the final `true` passed to enterModalState() has the window deleted when it is
    // dismissed.
    auto* window = new juce::AlertWindow (TRANS ("Rename marker"), {}, juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", marker.name, TRANS ("Name"));
    window->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window is deleted after this callback has run, so its field can still be read here.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [track = juce::WeakReference<MarkerTrack> (this), id = marker.id,
                                  safeWindow = juce::Component::SafePointer<juce::AlertWindow> (window)] (int result)
                                 {
                                     // 1 is the OK button's return value. Cancel gives 0 and
                                     // leaves the name alone, while the text after OK goes to the
                                     // service unchecked, even if empty.
                                     if (result != 1 || track == nullptr || safeWindow == nullptr)
                                         return;
                                     const auto name = safeWindow->getTextEditorContents ("name");
                                     if (auto renamed = track->markerService.renameMarker (id, name); !renamed)
                                         track->report (renamed.error());
                                 }),
                             true);
}

void MarkerTrack::report (const core::Error& error)
{
    // Decoded explicitly because the message is held as bytes, and a juce::String built straight
    // from a char pointer expects plain ASCII.
    if (onError)
        onError (juce::String::fromUTF8 (error.message.c_str()));
}
} // namespace nq::ui
