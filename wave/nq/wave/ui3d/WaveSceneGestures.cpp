/*
 * Finds what a pointer ray hits and routes presses, drags, releases, wheel steps and double clicks
 * to it. controlAt runs first: it stores the ray in lastRay for later steps and returns an id
 * whose index is a position in controls, a cable slot, a modulation source or a note. The handlers
 * decode that id through picks. A control's drag state lives in its Control, is reset on press,
 * and decides on release whether the gesture was a click or a drag. Parameter values go out
 * through the control's attachment.
 */
#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/i18n/NoteName.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui3d/SceneUnits.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <cmath>
#include <tuple>

// What lies under the pointer, and the gestures, wheel steps and texts of the panel's controls;
// keys, jacks and cables take their own branches.
namespace nq::wave::ui3d
{
namespace
{
using Kind = ui::LayoutControl::Kind;

/** Horizontal distance from the point where the ray meets the plane at `height` to `centre`. */
bool hitsDisc (const Ray& ray, float height, Vec3 centre, float radius, float& t)
{
    // Written even on a miss, and negative when the plane lies behind the ray's origin, so the
    // caller checks its sign. A horizontal ray would divide by zero here; controlAt keeps those
    // out.
    t = (height - ray.origin.y) / ray.direction.y;
    const auto hit = ray.origin + ray.direction * t;
    const auto dx = hit.x - centre.x;
    const auto dz = hit.z - centre.z;
    return dx * dx + dz * dz <= radius * radius;
}

float plainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}
} // namespace

void WaveScene::usePickRanges (plugins::ui3d::PickRanges& viewRanges) { picks.use (viewRanges); }

int WaveScene::controlAt (const Ray& ray)
{
    // Kept for steps that are handed no ray: releasing a choice, striking a key and
    // double-clicking the background.
    lastRay = ray;
    auto best = 1e9f;
    auto result = -1;
    const auto consider = [&ray, &best, &result] (float height, Vec3 centre, float radius, int id)
    {
        // Keeps the nearest hit in front of the origin. On equal t the earlier candidate stays, so
        // plugs rank before jacks and jacks before knobs.
        float t = 0.0f;
        if (hitsDisc (ray, height, centre, radius, t) && t > 0.0f && t < best)
        {
            best = t;
            result = id;
        }
    };
    // A nearly horizontal ray skips the discs and the plate, which both divide by direction.y, and
    // goes straight to the keys.
    if (std::abs (ray.direction.y) >= 1e-6f)
    {
        for (const auto& plug : cables.getPlugs())
            consider (plug.position.y + 0.013f, plug.position, 0.00494f, picks.idFor ("cable", plug.slot));
        for (const auto& jack : cables.getJacks())
            consider (jack.position.y + 0.004f, jack.position, 0.007f,
                      picks.idFor ("jack", static_cast<int> (jack.source)));
        for (size_t i = 0; i < controls.size(); ++i)
        {
            const auto& control = *controls[i];
            if (!control.visible || !control.enabled || !control.isRotary())
                continue;
            // The pick disc lies half way up the knob.
            const auto centre = control.base.transformPoint ({ 0.0f, 0.0f, 0.5f * control.knobHeight });
            consider (centre.y, centre, control.pickRadius, picks.idFor ("control", static_cast<int> (i)));
        }

        // Printed controls only where nothing standing above the plate was hit in front of it.
        const auto plateT = (wave::ui3d::baseHeight - ray.origin.y) / ray.direction.y;
        juce::Point<float> point;
        if (plateT > 0.0f && plateT < best && layoutPointAt (ray, point))
        {
            // A match also replaces a standing hit farther away than the plate. Where bounds
            // overlap, the last control in the list wins.
            for (size_t i = 0; i < controls.size(); ++i)
            {
                const auto& control = *controls[i];
                if (control.visible && control.enabled && !control.isRotary() &&
                    control.bounds.toFloat().contains (point))
                    result = picks.idFor ("control", static_cast<int> (i));
            }
            if (layout.matrixButton.toFloat().contains (point))
                return picks.idFor ("matrix button", 0);
        }
    }
    if (result >= 0)
        return result;
    // Keys are tried last, so a hit on anything else hides them, whatever the distances.
    const auto key = keyAt (ray);
    return key >= 0 ? picks.idFor ("key", key) : -1;
}

// Indices are used without a range check, so the id has to come from controlAt over the same
// controls. The matrix button has no branch here, as it acts on release.
void WaveScene::controlPressed (int id, const juce::MouseEvent& event)
{
    if (picks.isControl (id))
        controlGesturePressed (*controls[static_cast<size_t> (picks.indexOf (id))]);
    else if (picks.isKey (id))
        keyPressed (picks.indexOf (id));
    else if ((picks.isJack (id) || picks.isCable (id)))
        jackOrCablePressed (id, event);
}

void WaveScene::controlDragged (int id, const juce::MouseEvent& event)
{
    if (picks.isControl (id))
        controlGestureDragged (*controls[static_cast<size_t> (picks.indexOf (id))], event);
    else if (picks.isKey (id))
        keyDragged (event);
    else if ((picks.isJack (id) || picks.isCable (id)))
        jackOrCableDragged (id, event);
}

void WaveScene::controlReleased (int id, const juce::MouseEvent&)
{
    if (picks.isControl (id))
        controlGestureReleased (*controls[static_cast<size_t> (picks.indexOf (id))]);
    else if (picks.isKey (id))
        releaseKey();
    else if (picks.isMatrixButton (id))
        playView.showTab (ui::PlayView::Tab::matrix);
    else if ((picks.isJack (id) || picks.isCable (id)))
        jackOrCableReleased (id);
}

void WaveScene::controlGesturePressed (Control& control)
{
    control.dragStartValue = control.parameter->getValue();
    control.gestureOpen = false;
    control.dragMoved = false;
}

// The clamp lets callers add a step without checking the range: 0.95 plus 0.15 is sent as 1.
void WaveScene::setAsGesture (Control& control, float normalised)
{
    control.attachment->setValueAsCompleteGesture (
        control.parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

void WaveScene::controlGestureDragged (Control& control, const juce::MouseEvent& event)
{
    // The flag stays set until the next press, so a pointer that comes back no longer counts as a
    // click on release.
    if (event.position.getDistanceFrom (event.mouseDownPosition) > 4.0f)
        control.dragMoved = true;
    // Right and up increase.
    const auto dx = event.getDistanceFromDragStartX();
    const auto dy = event.getDistanceFromDragStartY();
    if (control.kind == Kind::toggle)
        return;
    if (control.kind == Kind::choice)
    {
        // One step per 18 pixels, counted from the index at the press. From index 1, 40 right and
        // 14 up (dy is -14) give 1 + 54 / 18 = 4, which a choice of 4 steps clamps to 3. Unlike
        // stepChoice, a drag does not wrap round.
        const auto n = control.parameter->getNumSteps();
        auto index = juce::roundToInt (control.parameter->convertFrom0to1 (control.dragStartValue)) + (dx - dy) / 18;
        index = index < 0 ? 0 : std::min (index, std::max (n, 1) - 1);
        if (control.dragMoved && index != juce::roundToInt (plainValue (*control.parameter)))
            control.attachment->setValueAsCompleteGesture (static_cast<float> (index));
        return;
    }
    if (control.kind == Kind::field && !control.dragMoved)
        return;
    const auto fine = event.mods.isCtrlDown();
    // Pixels for the whole range. A knob pressed at 0.4 and dragged 50 to the right reaches 0.4 +
    // 50 / 250 = 0.6, or 0.44 with Ctrl held.
    const auto divisor = control.kind == Kind::field ? (fine ? 750.0f : 150.0f) : (fine ? 1250.0f : 250.0f);
    // Opened on the first drag event rather than on the press, so a plain click sends no empty
    // gesture. The flag pairs it with one endGesture on release.
    if (!control.gestureOpen)
    {
        control.attachment->beginGesture();
        control.gestureOpen = true;
    }
    const auto value = juce::jlimit (0.0f, 1.0f, control.dragStartValue + static_cast<float> (dx - dy) / divisor);
    control.attachment->setValueAsPartOfGesture (control.parameter->convertFrom0to1 (value));
}

void WaveScene::controlGestureReleased (Control& control)
{
    // Closed before the click test below, because a knob opens its gesture even when it moves less
    // than 4 pixels.
    if (control.gestureOpen)
    {
        control.attachment->endGesture();
        control.gestureOpen = false;
    }
    if (control.dragMoved)
        return;
    if (control.kind == Kind::toggle)
        setAsGesture (control, control.parameter->getValue() < 0.5f ? 1.0f : 0.0f);
    else if (control.kind == Kind::choice)
    {
        // Left of the middle steps back; a press ray off the plate steps on.
        juce::Point<float> point;
        const auto middle =
            static_cast<float> (control.bounds.getX()) + static_cast<float> (control.bounds.getWidth()) / 2.0f;
        // The point is filled in by layoutPointAt, so that call has to stay the left operand.
        stepChoice (control, layoutPointAt (lastRay, point) && middle > point.x ? -1 : 1);
    }
}

void WaveScene::stepChoice (Control& control, int direction)
{
    const auto n = std::max (1, control.parameter->getNumSteps());
    const auto current = juce::roundToInt (plainValue (*control.parameter));
    // The % operator keeps the sign of its left side, hence the added n: stepping back from 0 of 4
    // gives (-1 % 4 + 4) % 4 = 3.
    const auto next = ((current + direction) % n + n) % n;
    control.attachment->setValueAsCompleteGesture (static_cast<float> (next));
}

void WaveScene::controlWheel (int id, float delta)
{
    if (picks.isCable (id))
    {
        const auto slot = picks.indexOf (id);
        processor.setModulationAmount (
            slot, juce::jlimit (-1.0f, 1.0f, processor.getModulation (slot).amount + 0.25f * delta));
        return;
    }
    if (!picks.isControl (id))
        return;
    auto& control = *controls[static_cast<size_t> (picks.indexOf (id))];
    if (control.kind == Kind::toggle)
        return;
    if (control.kind == Kind::choice)
    {
        stepChoice (control, delta > 0.0f ? 1 : -1);
        return;
    }
    auto step = 0.15f * delta;
    // A field with 5 steps moves by 1 / 4 of the normalised range. Knobs, and fields with fewer
    // than 2 or more than 200 steps, keep 0.15 * delta.
    const auto steps = control.parameter->getNumSteps();
    // A stepped field moves one step per notch, whatever the wheel's delta.
    if (control.kind == Kind::field && steps >= 2 && steps <= 200)
        step = (delta > 0.0f ? 1.0f : -1.0f) / static_cast<float> (steps - 1);
    setAsGesture (control, control.parameter->getValue() + step);
}

void WaveScene::controlDoubleClicked (int id)
{
    if (picks.isCable (id))
    {
        processor.removeModulation (picks.indexOf (id));
        return;
    }
    if (!picks.isControl (id))
        return;
    auto& control = *controls[static_cast<size_t> (picks.indexOf (id))];
    // Toggles and choices have no reset here. The default value is normalised, which is what
    // setAsGesture expects.
    if (control.isRotary() || control.kind == Kind::field)
        setAsGesture (control, control.parameter->getDefaultValue());
}

bool WaveScene::controlTakesWheel (int id) { return picks.isControl (id) || picks.isCable (id); }

juce::String WaveScene::controlName (int id)
{
    if (picks.isControl (id))
        return controls[static_cast<size_t> (picks.indexOf (id))]->parameter->getName (64);
    if (picks.isKey (id))
        return plugins::i18n::noteName (picks.indexOf (id));
    if (picks.isMatrixButton (id))
        return juce::translate ("Show all modulation assignments");
    if (picks.isCable (id))
    {
        const auto m = processor.getModulation (picks.indexOf (id));
        return WaveProcessor::sourceName (m.source) + " > " + WaveProcessor::targetName (m.target);
    }
    if (picks.isJack (id))
        return plugins::i18n::format (
            juce::translate ("{source}: drag a cable onto a knob to modulate it"),
            { { "source", WaveProcessor::sourceName (static_cast<engine::ModSource> (picks.indexOf (id))) } });
    return {};
}

juce::String WaveScene::controlValueText (int id)
{
    if (picks.isControl (id))
        return controls[static_cast<size_t> (picks.indexOf (id))]->parameter->getCurrentValueAsText();
    if (picks.isCable (id))
    {
        // An amount of 0.256 reads "+26 %" and -0.5 reads "-50 %"; zero gets no sign.
        const auto percent = juce::roundToInt (processor.getModulation (picks.indexOf (id)).amount * 100.0f);
        return (percent > 0 ? "+" : "") + juce::String (percent) + " %";
    }
    return {};
}

Vec3 WaveScene::getControlCentre (int index) const
{
    const auto c = centreOf (getControl (index));
    return pointOnPlate (c.x, c.y, 0.0016f);
}

float WaveScene::getKnobAngle (int index) const
{
    // A sweep of 270 degrees in radians: -135 degrees at 0, none at 0.5 and +135 at 1, the same
    // span as the arc in rebuildPrint.
    return getControl (index).parameter->getValue() * 4.712389f - 2.3561945f;
}

int WaveScene::findControl (const juce::String& parameterId) const
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]->parameterId == parameterId)
            return static_cast<int> (i);
    return -1;
}
} // namespace nq::wave::ui3d
