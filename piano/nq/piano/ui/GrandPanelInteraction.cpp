#include "nq/piano/ui/GrandPanel.h"

#include "nq/piano/PianoProcessor.h"

#include <algorithm>
#include <cmath>

namespace nq::piano::ui3d
{
namespace
{
bool isKey (int id) noexcept { return id >= 0 && id < 88; }

juce::String noteName (int note)
{
    static const char* names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (names[note % 12]) + juce::String (note / 12 - 1);
}

/** Percent without decimals, ties to even. */
juce::String percent (float normalised) { return juce::String ((int)std::nearbyint (normalised * 100.0f)) + " %"; }
} // namespace

int GrandPanel::controlAt (const plugins::ui3d::Ray& ray)
{
    const auto hit = grandScene.hitTest (ray);
    switch (hit.kind)
    {
        case HitKind::Key:
            return hit.key;
        case HitKind::Lid:
            return lidControl;
        case HitKind::Microphone:
            return microphoneControl;
        case HitKind::Part:
            return partControls + hit.group;
        default:
            return -1;
    }
}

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
    const float velocity = position < 0.0f ? 0.3f : position > 1.0f ? 0.95f
                                                                    : 0.3f + 0.65f * position;
    keyboard.noteOn (1, key + 21, velocity);
}

void GrandPanel::releaseKey()
{
    if (playingKey >= 0)
        processor.getKeyboardState().noteOff (1, playingKey + 21, 0.5f);
    playingKey = -1;
}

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
        playKey (id, grandScene.hitTest (rayAt (e)).velocity);
    else if (id == lidControl)
        lidAtPress = lidState();
    else if (id == microphoneControl)
    {
        micPositionParameter->beginChangeGesture();
        micDistanceParameter->beginChangeGesture();
        micGestureActive = true;
    }
}

void GrandPanel::controlDragged (int id, const juce::MouseEvent& e)
{
    const auto delta = e.position - pressPosition;
    if (std::hypot (delta.x, delta.y) > 4.0f)
        dragMoved = true;

    if (isKey (id))
    {
        const auto hit = grandScene.hitTest (rayAt (e));
        if (hit.kind == HitKind::Key && hit.key != playingKey)
            playKey (hit.key, hit.velocity);
    }
    else if (id == lidControl && dragMoved)
    {
        const int choice = std::clamp (lidAtPress + (int)std::nearbyint (-delta.y / 45.0f), 0, 2);
        if (choice != lidState())
            setLid (choice);
    }
    else if (id == microphoneControl && micGestureActive && dragMoved)
        moveMicrophone (rayAt (e));
    else if (id >= partControls && dragMoved)
    {
        // The same orbit the view gives drags on empty space, so parts do not block it.
        auto camera = sceneView.getCamera();
        camera.yaw -= 0.008f * delta.x;
        camera.pitch += 0.008f * delta.y;
        sceneView.setCamera (camera, false);
        pressPosition = e.position;
    }
}

void GrandPanel::controlReleased (int id, const juce::MouseEvent&)
{
    if (isKey (id))
        releaseKey();
    else if (id == lidControl)
    {
        if (!dragMoved)
            setLid ((lidState() + 1) % 3);
        selectGroup (Group::Action);
    }
    else if (id == microphoneControl)
    {
        if (micGestureActive)
        {
            micPositionParameter->endChangeGesture();
            micDistanceParameter->endChangeGesture();
            micGestureActive = false;
        }
        selectGroup (Group::Microphone);
    }
    else if (id >= partControls && !dragMoved)
        selectGroup ((Group)(id - partControls));
}

void GrandPanel::controlDoubleClicked (int id)
{
    if (id == microphoneControl)
        showView (GrandScene::View::Microphone, true);
    else if (id == partControls + (int)Group::Body)
        showView (GrandScene::View::Overview, true);
    else if (id == lidControl || id >= partControls)
        showView (GrandScene::View::Inside, true);
}

bool GrandPanel::controlTakesWheel (int id) { return id == microphoneControl; }

void GrandPanel::controlWheel (int id, float delta)
{
    if (id != microphoneControl)
        return;
    setParameterAsGesture (widthParameter, std::clamp (widthParameter->getValue() + 0.25f * delta, 0.0f, 1.0f));
    selectGroup (Group::Microphone);
}

juce::String GrandPanel::controlName (int id)
{
    if (isKey (id))
        return noteName (id + 21);
    if (id == lidControl)
        return juce::translate ("Lid");
    if (id == microphoneControl)
        return juce::translate ("Microphone");
    if (id >= partControls)
        return titleOf ((Group)(id - partControls));
    return {};
}

juce::String GrandPanel::controlValueText (int id)
{
    if (isKey (id))
        return juce::translate ("click to play, further down = louder");
    if (id == lidControl)
        return juce::translate (lidParameter->getCurrentValueAsText());
    if (id == microphoneControl)
    {
        const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
        return juce::translate ("Position") + " " + percent (micPositionParameter->getValue()) + separator + juce::translate ("Distance") + " " + percent (micDistanceParameter->getValue()) + separator + juce::translate ("Stereo width") + " " + percent (widthParameter->getValue());
    }
    if (id >= partControls)
        return juce::translate ("click to show its controls");
    return {};
}
} // namespace nq::piano::ui3d
