/*
 * Lets the user pin points of a recording to new times with warp markers, by hand or from detected
 * attacks pulled to a grid. The mode works on a local copy of the markers that load() reads from
 * the audio edit service. Gestures change this copy, rebuildWarpMap() updates the map during a
 * drag, and commit() writes the list back and refreshes the editor. The end marker is kept apart
 * from the user's markers and is appended only for the map and the service. Found attacks are just
 * guide lines and snap targets.
 */
#include "nq/ui/editors/SampleWarpMode.h"

#include "nq/services/clips/AudioEditService.h"
#include "nq/ui/editors/SampleEditor.h"
#include "nq/ui/editors/SampleEditorRow.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/ui/editors/SampleEditorWaitCursor.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;
using dsp::warp::WarpMarker;
using plugins::i18n::format;

SampleWarpMode::SampleWarpMode (SampleEditor& e, services::AudioEditService& edits, services::TimelineService& t)
    : editor (e), audioEdit (edits), timeline (t)
{
}

void SampleWarpMode::buildControls()
{
    findAttacksButton.setButtonText (TRANS ("Find attacks"));
    findAttacksButton.setTooltip (TRANS ("Show the attacks of the recording as thin lines"));
    findAttacksButton.onClick = [this] { findOnsets(); };
    editor.addChildComponent (findAttacksButton);

    quantizeButton.setButtonText (TRANS ("Quantize audio"));
    quantizeButton.setTooltip (TRANS ("Put a marker on every attack and pull it to the grid"));
    quantizeButton.onClick = [this] { quantizeToGrid(); };
    editor.addChildComponent (quantizeButton);

    removeWarpButton.setButtonText (TRANS ("Remove warp"));
    removeWarpButton.setTooltip (TRANS ("Remove all markers; the clip plays as recorded"));
    removeWarpButton.onClick = [this] { removeWarp(); };
    editor.addChildComponent (removeWarpButton);

    // Item ids start at 1 because JUCE reserves 0 for no selection, while quantizeToGrid() passes
    // the item's index to gridBeats(). The order of this list therefore has to match that
    // function; id 3 selects 1/16.
    int id = 1;
    for (const char* item : { "1/4", "1/8", "1/16", "1/32", "1/8 T", "1/16 T" })
        gridBox.addItem (item, id++);
    gridBox.setSelectedId (3, juce::dontSendNotification);
    gridBox.setTooltip (TRANS ("Grid for quantizing, at the project tempo"));
    editor.addChildComponent (gridBox);

    addSampleEditorSlider (editor, sensitivitySlider, sensitivityLabel, TRANS ("Sensitivity"));
    sensitivitySlider.setTooltip (TRANS ("How quiet an attack may be to still be found"));
    addSampleEditorSlider (editor, strengthSlider, strengthLabel, TRANS ("Strength"));
    strengthSlider.setTooltip (TRANS ("100 % puts every attack exactly on the grid, less keeps some of the feel"));
    for (auto* slider : { &sensitivitySlider, &strengthSlider })
    {
        slider->setRange (0.0, 100.0, 1.0);
        slider->setTextValueSuffix (" %");
    }
    sensitivitySlider.setValue (50.0, juce::dontSendNotification);
    strengthSlider.setValue (100.0, juce::dontSendNotification);

    gridLabel.setText (TRANS ("Grid"), juce::dontSendNotification);
    gridLabel.setFont (juce::Font (11.0f));
    gridLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    editor.addChildComponent (gridLabel);
}

void SampleWarpMode::updateControls (bool shown, bool forwards)
{
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &findAttacksButton, &quantizeButton, &removeWarpButton, &gridBox, &sensitivityLabel, &strengthLabel,
             &gridLabel, &sensitivitySlider, &strengthSlider })
    {
        c->setVisible (shown);
        c->setEnabled (forwards);
    }
    // Has to come after the loop, which has just enabled this button like all the others.
    removeWarpButton.setEnabled (forwards && !markers.empty());
}

void SampleWarpMode::layoutControls (juce::Rectangle<int> row)
{
    auto column = [&row] (int width, juce::Component* label, juce::Component& control)
    { placeSampleEditorColumn (row, width, label, control); };
    column (130, nullptr, findAttacksButton);
    column (110, &sensitivityLabel, sensitivitySlider);
    column (84, &gridLabel, gridBox);
    column (110, &strengthLabel, strengthSlider);
    column (150, nullptr, quantizeButton);
    column (130, nullptr, removeWarpButton);
}

//==============================================================================
void SampleWarpMode::load()
{
    // A refresh during a drag must not replace the list, or the marker under the mouse would jump
    // back and draggedMarker could point to another one.
    if (draggedMarker >= 0)
        return;
    markers.clear();
    endMarker = {};
    if (editor.getClip())
    {
        // Pairs the full source length with the full warped length, which fixes the end of the
        // last segment. Without a clip it stays at its default.
        endMarker = { audioEdit.getSourceLengthSeconds (editor.getClipId()),
                      audioEdit.getWarpedLengthSeconds (editor.getClipId()) };
        if (auto read = audioEdit.getWarpMarkers (editor.getClipId()))
            markers = *read;
    }
    rebuildWarpMap();
}

std::vector<WarpMarker> SampleWarpMode::markersWithEnd() const
{
    auto list = markers;
    list.push_back (endMarker);
    return list;
}

void SampleWarpMode::rebuildWarpMap()
{
    // Starts from a map without markers, which is also the final state when the list is empty.
    warpMap = dsp::warp::WarpMap (endMarker.sourceSeconds);
    // A list the map rejects shows the clip unwarped rather than stopping the drawing.
    if (!markers.empty() && !warpMap.setMarkers (markersWithEnd()))
        warpMap = dsp::warp::WarpMap (endMarker.sourceSeconds);
}

// Goes through the marker's warped time, so its line follows a drag. Returns -1 for an index
// outside the list.
int SampleWarpMode::markerX (int index) const
{
    if (index < 0 || index >= (int)markers.size())
        return -1;
    return editor.xForSeconds (editor.clipTimeOfWarped (markers[(size_t)index].warpedSeconds));
}

int SampleWarpMode::markerAt (int x) const
{
    // The comparison is strict, so a marker is hit from up to 5 px away. The nearest one wins, and
    // of two equally near the one with the lower index.
    int best = -1, bestDistance = 6;
    for (int i = 0; i < (int)markers.size(); ++i)
        if (const int distance = std::abs (markerX (i) - x); distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    return best;
}

void SampleWarpMode::paint (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);

    g.setColour (theme::textSecondary.withAlpha (0.55f));
    for (double onset : onsets)
        g.drawVerticalLine (editor.xForSeconds (editor.clipTimeOfSource (onset)), (float)area.getY(),
                            (float)area.getBottom());

    if (markers.empty())
        return;
    g.setFont (juce::Font (10.0f));
    // The segments run from the start over each marker to the end, in source seconds: two markers
    // give four bounds and three percentages.
    std::vector<double> bounds { 0.0 };
    for (const auto& marker : markers)
        bounds.push_back (marker.sourceSeconds);
    bounds.push_back (endMarker.sourceSeconds);
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
    {
        const double a = bounds[i], b = bounds[i + 1];
        const int x1 = editor.xForSeconds (editor.clipTimeOfSource (a)),
                  x2 = editor.xForSeconds (editor.clipTimeOfSource (b));
        // A segment of 44 px or less has no room for its text.
        if (x2 - x1 <= 44)
            continue;
        // Read in the middle of the segment, away from the markers where the stretch changes. A
        // value of 1.25 shows as 125 %; anything less than half a percent from 1 keeps the neutral
        // colour.
        const double stretch = warpMap.stretchAt ((a + b) / 2.0);
        g.setColour (std::abs (stretch - 1.0) < 0.005 ? theme::textSecondary : theme::solo);
        g.drawText (juce::String (juce::roundToInt (stretch * 100.0)) + " %", x1, area.getY() + 12, x2 - x1, 12,
                    juce::Justification::centred, false);
    }

    for (int k = 0; k < (int)markers.size(); ++k)
    {
        const auto x = (float)markerX (k);
        const auto top = (float)area.getY();
        g.setColour (k == draggedMarker ? theme::textPrimary : theme::solo);
        g.fillRect (x - 0.5f, top, 2.0f, (float)area.getHeight());
        juce::Path head;
        head.addTriangle (x - 6.0f, top, x + 7.0f, top, x + 0.5f, top + 10.0f);
        g.fillPath (head);
    }
}

//==============================================================================
void SampleWarpMode::commit()
{
    // An empty list is sent as a removal of the warp, since markersWithEnd() would still contain
    // the end marker and never be empty.
    auto result = markers.empty() ? audioEdit.clearWarp (editor.getClipId())
                                  : audioEdit.setWarpMarkers (editor.getClipId(), markersWithEnd());
    if (!result)
        editor.reportError (result.error());
    editor.refresh();
}

void SampleWarpMode::findOnsets()
{
    if (!editor.getClip())
        return;
    const WaitCursor wait;
    // The slider's percentage is passed as 0 to 1. If the search fails, the lines found earlier
    // stay.
    auto found = audioEdit.detectOnsets (editor.getClipId(), (float)(sensitivitySlider.getValue() / 100.0));
    if (!found)
    {
        editor.reportError (found.error());
        return;
    }
    onsets = *found;
    editor.updateInfoText();
    editor.repaint();
}

void SampleWarpMode::quantizeToGrid()
{
    const auto& clip = editor.getClip();
    if (!clip)
        return;
    const double beats = SampleWarpMode::gridBeats (gridBox.getSelectedItemIndex());
    const double tempo = timeline.getTempoBpm();
    // A tempo of 1 bpm or less counts as 1 bpm, which avoids a division by zero.
    const double secondsPerBeat = tempo > 1.0 ? 60.0 / tempo : 60.0;
    // The grid is measured in seconds of the recording, so the clip's speed scales it. At 120 bpm
    // a beat lasts 0.5 s; 0.25 beats are 0.125 s, and at a speed ratio of 2 that covers 0.25 s of
    // the recording.
    const double spacing = secondsPerBeat * beats * clip->speedRatio;
    const double offset = SampleWarpMode::quantizeGridOffset (clip->offset, clip->speedRatio, clip->start, spacing);
    const auto strength = (float)(strengthSlider.getValue() / 100.0);
    const auto sensitivity = (float)(sensitivitySlider.getValue() / 100.0);
    {
        const WaitCursor wait;
        auto placed = audioEdit.quantizeAudio (editor.getClipId(), spacing, offset, strength, sensitivity);
        if (placed)
        {
            // Searches again with the same sensitivity, so the lines shown belong to this run and
            // not to an earlier slider setting. If only this search fails, the old lines stay and
            // the quantizing still stands.
            if (auto found = audioEdit.detectOnsets (editor.getClipId(), sensitivity))
                onsets = *found;
        }
        else
            editor.reportError (placed.error());
    }
    editor.refresh();
}

void SampleWarpMode::removeWarp()
{
    // With the list empty, commit() clears the warp instead of writing markers.
    markers.clear();
    commit();
}

void SampleWarpMode::appendInfoText (juce::String& text) const
{
    text << "  |  " << format (TRANS ("Warp markers: {count}"), { { "count", juce::String ((int)markers.size()) } });
    if (!onsets.empty())
        text << "  |  "
             << format (TRANS ("Attacks found: {count}"), { { "count", juce::String ((int)onsets.size()) } });
    text << "  |  " << TRANS ("Double-click sets or removes a marker, dragging moves it");
}

//==============================================================================
void SampleWarpMode::mouseDown (const juce::MouseEvent& e)
{
    draggedMarker = markerAt (e.x);
    markerMoved = false;
    // A right click on a marker deletes it at once. The index is reset before commit() so that
    // load() is not blocked by a drag that no longer exists.
    if (draggedMarker >= 0 && e.mods.isRightButtonDown())
    {
        markers.erase (markers.begin() + draggedMarker);
        draggedMarker = -1;
        commit();
    }
}

void SampleWarpMode::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedMarker < 0 || draggedMarker >= (int)markers.size())
        return;
    const auto i = (size_t)draggedMarker;
    // A marker can move only between its neighbours. A default marker stands in before the first
    // one and the end marker after the last, so both ends are limited too.
    const WarpMarker previous = i == 0 ? WarpMarker {} : markers[i - 1];
    const WarpMarker next = i + 1 < markers.size() ? markers[i + 1] : endMarker;
    const auto limits = SampleWarpMode::warpDragLimits (previous, markers[i].sourceSeconds, next);
    // There is no room between the neighbours, and jlimit needs a lower limit that is not above
    // the upper one.
    if (limits.lo > limits.hi)
        return;
    // Only the warped time changes: the marker keeps its place in the recording, and the sound
    // there moves to the mouse. Nothing is written to the clip until mouseUp().
    markers[i].warpedSeconds = juce::jlimit (limits.lo, limits.hi, editor.warpedOfClipTime (editor.secondsAtX (e.x)));
    rebuildWarpMap();
    markerMoved = true;
    editor.repaint();
}

void SampleWarpMode::mouseUp()
{
    // Has to be read before the index is reset. A click that moved nothing is not written, and
    // with the index at -1 load() works again for the refresh that follows.
    const bool write = draggedMarker >= 0 && markerMoved;
    draggedMarker = -1;
    if (write)
        commit();
}

void SampleWarpMode::doubleClick (const juce::MouseEvent& e)
{
    // Releases any held marker first, because load() does nothing while one is held.
    draggedMarker = -1;
    if (const int hit = markerAt (e.x); hit >= 0)
        markers.erase (markers.begin() + hit);
    else
    {
        double s = editor.sourceOfClipTime (editor.secondsAtX (e.x));
        // A new marker snaps to the nearest attack up to 6 px away; otherwise it goes exactly
        // where the mouse is.
        int bestDistance = 7;
        for (double onset : onsets)
            if (const int distance = std::abs (editor.xForSeconds (editor.clipTimeOfSource (onset)) - e.x);
                distance < bestDistance)
            {
                bestDistance = distance;
                s = onset;
            }
        // Placed on the current map, so the clip sounds the same until the marker is moved.
        const WarpMarker added { s, warpMap.toWarped (s) };
        // Inserts by source time, since the segments in paint() and the neighbours in mouseDrag()
        // rely on ascending order.
        const auto at = std::upper_bound (markers.begin(), markers.end(), s,
                                          [] (double v, const WarpMarker& m) { return v < m.sourceSeconds; });
        markers.insert (at, added);
    }
    commit();
}
} // namespace nq::ui
