/*
 * Turns mouse input on the three lanes into calls on the signature service. A left press on a
 * tempo dot starts a drag that changes only the drag fields, and mouseUp then commits the result;
 * other edits go out at the press, at a double-click or when a menu or chooser answers. The point
 * arrays are never written here, they follow from the service's notification. Popup callbacks hold
 * a weak reference, because the track may be deleted while a popup is open.
 */
#include "nq/ui/arrange/SignatureTrack.h"

#include "nq/ui/window/MenuSeam.h"

#include <cmath>
#include <utility>

namespace nq::ui
{
using services::ScaleKind;

namespace
{
// A signature's place here gives its menu ID, which is the index plus one: 3/4 is item 2.
const services::TimeSignature commonSignatures[] { { 4, 4 }, { 3, 4 }, { 2, 4 },  { 6, 8 },
                                                   { 5, 4 }, { 7, 8 }, { 12, 8 }, { 9, 8 } };

/** Root note and scale in two boxes; every change of either is reported at once. */
class KeyChooser : public juce::Component
{
public:
    KeyChooser (int root, ScaleKind scale)
    {
        // IDs are the value plus one, because a ComboBox uses 0 for no selection; chosen()
        // subtracts it again. Pitch class 9 has ID 10.
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
            rootBox.addItem (services::SignatureService::getNoteName (pitchClass), pitchClass + 1);
        for (int kind = 0; kind < 9; ++kind)
            scaleBox.addItem (services::SignatureService::getScaleName ((ScaleKind)kind), kind + 1);

        rootBox.setComponentID ("rootBox");
        scaleBox.setComponentID ("scaleBox");
        rootBox.setTooltip (TRANS ("Root note"));
        scaleBox.setTooltip (TRANS ("Scale"));
        // Selected silently and before onChange is set, so opening the chooser does not count as a
        // choice.
        rootBox.setSelectedId (root + 1, juce::dontSendNotification);
        scaleBox.setSelectedId ((int)scale + 1, juce::dontSendNotification);
        rootBox.onChange = [this] { chosen(); };
        scaleBox.onChange = [this] { chosen(); };

        addAndMakeVisible (rootBox);
        addAndMakeVisible (scaleBox);
        // The call-out takes its size from its content. Setting it after the boxes are added also
        // runs resized, which lays them out.
        setSize (260, 32);
    }

    std::function<void (int root, ScaleKind scale)> onKeyChosen;

    void resized() override
    {
        auto area = getLocalBounds().reduced (4);
        rootBox.setBounds (area.removeFromLeft (70));
        area.removeFromLeft (4);
        scaleBox.setBounds (area);
    }

private:
    void chosen()
    {
        if (onKeyChosen)
            onKeyChosen (rootBox.getSelectedId() - 1, (ScaleKind)(scaleBox.getSelectedId() - 1));
    }

    juce::ComboBox rootBox;
    juce::ComboBox scaleBox;
};
} // namespace

void SignatureTrack::mouseDown (const juce::MouseEvent& e)
{
    if (e.x < headerWidth)
        return;

    const int lane = laneAt (e.y);
    // Also true for a Ctrl-click on macOS.
    const bool right = e.mods.isPopupMenu();

    if (lane == tempo)
    {
        const int i = findTempoPointAt (e.getPosition());

        if (right)
        {
            // The project's first tempo belongs to its start and stays.
            if (i >= 1)
                if (auto removed = signatures.removeTempoPoint (i); !removed)
                    reportError (removed.error());
        }
        else if (i >= 0)
        {
            // Starts from the stored values, so the dot does not jump before the first mouseDrag,
            // and the first point, whose time is never dragged, keeps its own.
            dragIndex = i;
            dragBpm = tempoPoints.getReference (i).bpm;
            dragSeconds = tempoPoints.getReference (i).startSeconds;
            moved = false;
            dragging = true;
        }
        else
        {
            // The new point takes the tempo already in force at the snapped time, so it appears on
            // the existing curve.
            const auto seconds = secondsForX (e.x, true);
            if (auto inserted = signatures.insertTempoPoint (seconds, signatures.getTempoAt (seconds), false);
                !inserted)
                reportError (inserted.error());
        }
        return;
    }

    const int i = findMarkerAt (lane, e.x);
    const auto seconds = secondsForX (e.x, true);

    if (right)
    {
        // Covers both a press beside every label (-1) and the first entry (0), which stays just as
        // the first tempo does.
        if (i < 1)
            return;

        auto removed = lane == timeSignature ? signatures.removeTimeSignature (i) : signatures.removeKey (i);
        if (!removed)
            reportError (removed.error());
    }
    else if (lane == timeSignature)
    {
        showTimeSignatureMenu (e.getScreenPosition(), i, seconds);
    }
    else
    {
        showKeyChooser ({ e.getScreenX(), e.getScreenY(), 1, 1 }, seconds, i);
    }
}

void SignatureTrack::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;

    // Nothing reaches the service while the pointer moves, so a long drag does not become a series
    // of edits.
    dragBpm = bpmForY (e.y);
    if (dragIndex > 0)
        dragSeconds = secondsForX (e.x, true);
    moved = true;
    repaint();
}

void SignatureTrack::mouseUp (const juce::MouseEvent&)
{
    if (!dragging)
        return;

    // Cleared before the commit, so that later paints take the dot from the stored points again.
    dragging = false;

    // A press without movement changes nothing. The index is checked because a refresh during the
    // drag may have left fewer points.
    if (!moved || !juce::isPositiveAndBelow (dragIndex, tempoPoints.size()))
    {
        repaint();
        return;
    }

    // A copy, not a reference: setTempoPoint can lead to refresh, which replaces the array while
    // startSeconds is still needed below.
    const auto point = tempoPoints.getReference (dragIndex);

    if (auto changed = signatures.setTempoPoint (dragIndex, dragBpm, point.ramp); !changed)
        reportError (changed.error());

    // BPM and time are separate calls, and the time is still tried when the BPM was refused. A
    // shift of up to a microsecond counts as none.
    if (dragIndex != 0 && std::abs (dragSeconds - point.startSeconds) > 1.0e-6)
        if (auto shifted = signatures.moveTempoPoint (dragIndex, dragSeconds); !shifted)
            reportError (shifted.error());

    repaint();
}

void SignatureTrack::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.x < headerWidth || laneAt (e.y) != tempo)
        return;

    const int i = findTempoPointAt (e.getPosition());
    if (i < 0)
        return;

    // Drops a drag that a press may have started, so that no later mouseUp writes drag values over
    // the toggle.
    dragging = false;
    const auto& point = tempoPoints.getReference (i);
    if (auto toggled = signatures.setTempoPoint (i, point.bpm, !point.ramp); !toggled)
        reportError (toggled.error());
}

//==============================================================================
void SignatureTrack::showTimeSignatureMenu (juce::Point<int> screenPosition, int index, double seconds)
{
    juce::PopupMenu menu;
    for (int k = 0; k < (int)std::size (commonSignatures); ++k)
        menu.addItem (k + 1, signatureLabel (commonSignatures[k]));

    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 });
    // Index and time are those of the press, whatever the pointer does meanwhile. Result 0 means
    // the menu was dismissed.
    showMenu (std::move (menu), options,
              [track = juce::WeakReference<SignatureTrack> (this), index, seconds] (int result)
              {
                  if (track == nullptr || result < 1 || result > (int)std::size (commonSignatures))
                      return;

                  const auto chosen = commonSignatures[result - 1];
                  auto& service = track->signatures;
                  // -1 means the press hit no label, so a change is inserted at the snapped time
                  // instead of altering one.
                  if (index < 0)
                  {
                      if (auto inserted = service.insertTimeSignature (seconds, chosen); !inserted)
                          reportError (inserted.error());
                  }
                  else if (auto changed = service.setTimeSignature (index, chosen); !changed)
                  {
                      reportError (changed.error());
                  }
              });
}

void SignatureTrack::showKeyChooser (juce::Rectangle<int> screenArea, double seconds, int index)
{
    int root = 0;
    ScaleKind scale = ScaleKind::Major;

    if (index < 0)
    {
        // A click beside every key starts a change there that sounds like the key in force,
        // which the chooser then edits.
        const auto inForce = signatures.getKeyAt (seconds);
        auto inserted = signatures.insertKey (seconds, inForce.root, inForce.scale);
        if (!inserted)
        {
            reportError (inserted.error());
            return;
        }
        // From here on the chooser edits the inserted key, so further choices do not insert more.
        // Closing the chooser without a choice leaves that key in place.
        index = *inserted;
        root = inForce.root;
        scale = inForce.scale;
    }
    else
    {
        const auto shown =
            juce::isPositiveAndBelow (index, keys.size()) ? keys.getReference (index) : signatures.getKeyAt (seconds);
        root = shown.root;
        scale = shown.scale;
    }

    auto chooser = std::make_unique<KeyChooser> (root, scale);
    // Runs at each change of either box, so picking a root and then a scale makes two setKey calls
    // on the same index.
    chooser->onKeyChosen = [track = juce::WeakReference<SignatureTrack> (this), index] (int newRoot, ScaleKind newScale)
    {
        if (track == nullptr)
            return;
        if (auto changed = track->signatures.setKey (index, newRoot, newScale); !changed)
            reportError (changed.error());
    };
    // The call-out takes ownership of the chooser. With no parent component, the area is read as
    // screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (chooser), screenArea, nullptr);
}

void SignatureTrack::reportError (const core::Error& error)
{
    juce::Logger::writeToLog ("Signaturspur: " + juce::String::fromUTF8 (error.message.c_str()));
}
} // namespace nq::ui
