/*
 * Turns pointer actions on the 3D scene into notes, parameter changes, group selection and camera
 * moves. controlAt maps a ray's hit to a pick id, and the other handlers sort that id back into
 * key, lid, microphone or part through the same pick ranges. A press stores its position and start
 * state, drags work from these, and the release uses dragMoved to tell a click from a drag.
 * Microphone moves lie between the begin and end of one gesture, so a press on it must be followed
 * by its release.
 */
#include "nq/piano/ui/GrandPanel.h"

#include "nq/plugins/i18n/NoteName.h"

#include "nq/piano/PianoProcessor.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui3d
{
namespace
{
constexpr const char* keyRange = "key";
constexpr const char* lidRange = "lid";
constexpr const char* microphoneRange = "microphone";
constexpr const char* partRange = "part";

/** Percent without decimals, ties to even. */
juce::String percent (float normalised) { return juce::String ((int)std::nearbyint (normalised * 100.0f)) + " %"; }
} // namespace

void GrandPanel::addPickRanges (plugins::ui3d::PickRanges& ranges)
{
    // The part range has one id for each Group value including None, so the index in the range is
    // the Group value itself: 301 is Body and 306 is Room. The adds stand outside the assertion
    // because jassert does nothing in release builds.
    [[maybe_unused]] const bool added = ranges.add (keyRange, 0, 88) && ranges.add (lidRange, lidControl, 1) &&
                                        ranges.add (microphoneRange, microphoneControl, 1) &&
                                        ranges.add (partRange, partControls, (int)Group::Room + 1);
    jassert (added);
}

bool GrandPanel::isKey (int id) const noexcept
{
    return sceneView.getController().getPickRanges().contains (keyRange, id);
}
bool GrandPanel::isLid (int id) const noexcept
{
    return sceneView.getController().getPickRanges().contains (lidRange, id);
}
bool GrandPanel::isMicrophone (int id) const noexcept
{
    return sceneView.getController().getPickRanges().contains (microphoneRange, id);
}

bool GrandPanel::isPart (int id) const noexcept
{
    return sceneView.getController().getPickRanges().contains (partRange, id);
}

int GrandPanel::keyOf (int id) const noexcept
{
    return isKey (id) ? sceneView.getController().getPickRanges().indexIn (id) : -1;
}

Group GrandPanel::partGroup (int id) const noexcept
{
    return isPart (id) ? (Group)sceneView.getController().getPickRanges().indexIn (id) : Group::None;
}

int GrandPanel::controlAt (const plugins::ui3d::Ray& ray)
{
    const auto hit = grandScene.hitTest (ray);
    const auto& ranges = sceneView.getController().getPickRanges();
    switch (hit.kind)
    {
        case HitKind::Key: return ranges.idFor (keyRange, hit.key);
        case HitKind::Lid: return ranges.idFor (lidRange, 0);
        case HitKind::Microphone: return ranges.idFor (microphoneRange, 0);
        case HitKind::Part: return ranges.idFor (partRange, hit.group);
        default: return -1;
    }
}

// Sounds at most one note: the previous one ends before the next begins, and a negative key only
// releases. Key 0 is MIDI note 21. The position along the key sets the velocity, from 0.3 at 0 to
// 0.95 at 1, so 0.5 gives 0.625.
void GrandPanel::playKey (int key, float position)
{
    auto& keyboard = processor.getKeyboardState();
    if (playingKey >= 0)
        keyboard.noteOff (1, playingKey + 21, 0.5f);
    if (key < 0)
    {
        playingKey = -1;
        return;
    }
    playingKey = key;
    const float velocity = position < 0.0f ? 0.3f : position > 1.0f ? 0.95f : 0.3f + 0.65f * position;
    keyboard.noteOn (1, key + 21, velocity);
}

void GrandPanel::releaseKey()
{
    if (playingKey >= 0)
        processor.getKeyboardState().noteOff (1, playingKey + 21, 0.5f);
    playingKey = -1;
}

// Returns false and leaves both parameters alone when the ray gives no microphone place. It opens
// no gesture of its own; controlPressed has done that before a drag gets here.
bool GrandPanel::moveMicrophone (const plugins::ui3d::Ray& ray)
{
    float position = 0.5f, distance = 0.35f;
    if (!grandScene.microphoneAt (ray, position, distance))
        return false;
    micPositionParameter->setValueNotifyingHost (position);
    micDistanceParameter->setValueNotifyingHost (distance);
    return true;
}

void GrandPanel::controlPressed (int id, const juce::MouseEvent& e)
{
    pressPosition = e.position;
    dragMoved = false;
    if (isKey (id))
        playKey (keyOf (id), grandScene.hitTest (rayAt (e)).velocity);
    else if (isLid (id))
        lidAtPress = lidState();
    else if (isMicrophone (id))
    {
        micPositionParameter->beginChangeGesture();
        micDistanceParameter->beginChangeGesture();
        micGestureActive = true;
    }
}

void GrandPanel::controlDragged (int id, const juce::MouseEvent& e)
{
    const auto delta = e.position - pressPosition;
    // Once the pointer has been more than 4 px away the flag stays set until the next press, so
    // moving back does not turn a drag into a click.
    if (std::hypot (delta.x, delta.y) > 4.0f)
        dragMoved = true;

    if (isKey (id))
    {
        const auto hit = grandScene.hitTest (rayAt (e));
        // A new note starts only on a different key. Off the keys, the last one keeps sounding
        // until the release.
        if (hit.kind == HitKind::Key && hit.key != playingKey)
            playKey (hit.key, hit.velocity);
    }
    else if (isLid (id) && dragMoved)
    {
        // Steps count from the choice at the press, 45 px each, with up as opening. A drag of 50
        // px up from half open gives 1.11, rounded to 1, and so open; 20 px gives no step.
        const int choice = std::clamp (lidAtPress + (int)std::nearbyint (-delta.y / 45.0f), 0, 2);
        if (choice != lidState())
            setLid (choice);
    }
    else if (isMicrophone (id) && micGestureActive && dragMoved)
        moveMicrophone (rayAt (e));
    else if (isPart (id) && dragMoved)
    {
        // The same orbit the view gives drags on empty space, so parts do not block it.
        sceneView.setCamera (sceneView.getController().dragged (delta, false, sceneView.getHeight()), false);
        // Moving the reference point makes the next delta cover only the movement since this
        // event, as the orbit goes on from the camera just set.
        pressPosition = e.position;
    }
}

void GrandPanel::controlReleased (int id, const juce::MouseEvent&)
{
    if (isKey (id))
        releaseKey();
    else if (isLid (id))
    {
        if (!dragMoved)
            setLid ((lidState() + 1) % 3);
        selectGroup (Group::Action);
    }
    else if (isMicrophone (id))
    {
        if (micGestureActive)
        {
            micPositionParameter->endChangeGesture();
            micDistanceParameter->endChangeGesture();
            micGestureActive = false;
        }
        selectGroup (Group::Microphone);
    }
    else if (isPart (id) && !dragMoved)
        selectGroup (partGroup (id));
}

// Body is tested before the general part case, which would otherwise send it to the inside view.
// An id that is no part gives None there and falls through.
void GrandPanel::controlDoubleClicked (int id)
{
    if (isMicrophone (id))
        showView (GrandScene::View::Microphone, true);
    else if (partGroup (id) == Group::Body)
        showView (GrandScene::View::Overview, true);
    else if (isLid (id) || isPart (id))
        showView (GrandScene::View::Inside, true);
}

bool GrandPanel::controlTakesWheel (int id) { return isMicrophone (id); }

void GrandPanel::controlWheel (int id, float delta)
{
    if (!isMicrophone (id))
        return;
    // The width changes in normalised units, a quarter per unit of delta, and stops at 0 and 1:
    // from 0.9 a delta of 1 ends at 1.
    setParameterAsGesture (widthParameter, std::clamp (widthParameter->getValue() + 0.25f * delta, 0.0f, 1.0f));
    selectGroup (Group::Microphone);
}

juce::String GrandPanel::controlName (int id)
{
    if (isKey (id))
        return plugins::i18n::noteName (keyOf (id) + 21);
    if (isLid (id))
        return juce::translate ("Lid");
    if (isMicrophone (id))
        return juce::translate ("Microphone");
    if (isPart (id))
        return titleOf (partGroup (id));
    return {};
}

juce::String GrandPanel::controlValueText (int id)
{
    if (isKey (id))
        return juce::translate ("click to play, further down = louder");
    if (isLid (id))
        return juce::translate (lidParameter->getCurrentValueAsText());
    if (isMicrophone (id))
    {
        const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
        return juce::translate ("Position") + " " + percent (micPositionParameter->getValue()) + separator +
               juce::translate ("Distance") + " " + percent (micDistanceParameter->getValue()) + separator +
               juce::translate ("Stereo width") + " " + percent (widthParameter->getValue());
    }
    if (isPart (id))
        return juce::translate ("click to show its controls");
    return {};
}
} // namespace nq::piano::ui3d
