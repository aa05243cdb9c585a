/*
 * Turns the processor's modulation assignments into jacks, cables and plugs on the panel, and
 * mouse gestures on them back into assignments. addSources places the jacks and the matrix button
 * once, among the static nodes. rebuildCables cuts the node list back to that static part and
 * appends fresh cables from the processor's present state, so cable nodes must stay at the tail of
 * the scene. A gesture runs through pressed, dragged and released: its state lives in `cables`, a
 * drag redraws the cables as it goes, and the processor is changed on release, or on press for an
 * Alt click.
 */
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/ModKnob.h"
#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui3d/SceneUnits.h"
#include "nq/wave/ui3d/WaveScene.h"

#include <cmath>

// Source jacks and patch cables: every modulation assignment runs as a cable from its source's
// jack to a plug at the knob it modulates; cables are patched, moved and pulled out by hand.
namespace nq::wave::ui3d
{
namespace
{
namespace kit = plugins::ui3d;

using wave::ui3d::linear;
// Shared by the plug mesh and cablePath, so a cable starts at the top of its plug; changing one
// without the other would leave a gap.
constexpr float plugHeight = 0.013f;

std::shared_ptr<const kit::MeshData> plugMesh()
{
    return kit::cachedMesh ("wave/plug", [] { return kit::mesh::cylinder (0.0026f, 0.0f, plugHeight, 16, 0.0006f); });
}

// The numbers are cast to PlayView::Tab when a jack is clicked without dragging; -1 means that the
// click opens no tab.
int tabOfJack (engine::ModSource source)
{
    switch (source)
    {
        case engine::ModSource::Envelope1: return 0;
        case engine::ModSource::Envelope2: return 1;
        case engine::ModSource::Lfo1: return 2;
        case engine::ModSource::Lfo2: return 3;
        default: return -1;
    }
}
} // namespace

void WaveScene::addSources()
{
    const auto ring =
        kit::cachedMesh ("wave/jack-ring", [] { return kit::mesh::cylinder (0.0062f, 0.0f, 0.0007f, 28, 0.0f); });
    for (const auto& source : layout.sources)
    {
        Jack jack { source.source, source.caption, source.bounds, source.panel, source.selectsPage, {}, -1 };
        const auto jx = static_cast<float> (source.bounds.getX() + 11);
        // Integer halves: a source 25 px high has its jack 12 px below its top edge.
        const auto jy = static_cast<float> (source.bounds.getY() + source.bounds.getHeight() / 2);
        jack.position = pointOnPlate (jx, jy, 0.0016f);
        // Taken before the ring is appended, so it is the ring's own index; updateVisibility
        // replaces the material at that index to light or dim the jack.
        jack.firstNode = static_cast<int> (scene.nodes.size());
        kit::Node glow;
        glow.mesh = ring;
        glow.material = kit::materials::light (linear (ui::sourceColour (source.source)), 0.7f);
        glow.world = Mat4::translation (jack.position);
        scene.nodes.push_back (std::move (glow));
        // The ring stands at 0.0016 and is 0.0007 high, so the jack sits on its top at 0.0023.
        kit::addPart (scene, kit::parts::jack(), onPlate (jx, jy, 0.0023f) * Mat4::scaling (0.62f));
        cables.addJack (std::move (jack));
    }

    const auto& button = layout.matrixButton;
    kit::Node decal;
    decal.mesh = std::make_shared<const kit::MeshData> (kit::mesh::decalQuad (
        static_cast<float> (button.getWidth()) * layoutScale, static_cast<float> (button.getHeight()) * layoutScale));
    const auto centre = button.toFloat().getCentre();
    decal.world = onPlate (centre.x, centre.y, 0.002f);
    decal.material.baseColour = { 1.4f, 1.4f, 1.4f };
    decal.material.roughness = 0.6f;
    decal.material.opacity = 1.0f;
    // The index must be read before the push below; updateMatrixButton later puts its picture on
    // this node.
    print.setMatrixButtonNode (static_cast<int> (scene.nodes.size()));
    scene.nodes.push_back (std::move (decal));
}

// The first match wins, so if two jacks share a source, its cables run from the earlier one.
const PatchCables::Jack* WaveScene::jackOf (engine::ModSource source) const
{
    for (const auto& jack : cables.getJacks())
        if (jack.source == source)
            return &jack;
    return nullptr;
}

Vec3 WaveScene::getJackCentre (engine::ModSource source) const
{
    const auto* jack = jackOf (source);
    return jack != nullptr ? jack->position : Vec3 {};
}

// Finds only plugs that the last rebuildCables recorded. An assignment on a hidden control, or
// beyond a control's first three, gives false and leaves `position` untouched.
bool WaveScene::getPlugCentre (int slot, Vec3& position) const
{
    for (const auto& plug : cables.getPlugs())
        if (plug.slot == slot)
        {
            position = plug.position;
            return true;
        }
    return false;
}

Vec3 WaveScene::plugPosition (const Control& control, int k) const
{
    const auto n =
        static_cast<int> (processor.modulationsOf (WaveProcessor::targetForParameter (control.parameterId)).size());
    // Plugs 17 px wide with 2 px gaps, at most three in a row centred on the control.
    const auto span = n > 3 ? 55 : 17 * n + 2 * std::max (n - 1, 0);
    // With two plugs the span is 36 px; on a control 60 px wide the row starts at 12, so the plug
    // centres lie at 20.5 and 39.5, evenly about the middle at 30. A control narrower than the row
    // is overhung equally on both sides.
    const auto& b = control.bounds;
    return pointOnPlate (static_cast<float> (b.getX()) + 0.5f * static_cast<float> (b.getWidth() - span) +
                             19.0f * static_cast<float> (k) + 8.5f,
                         static_cast<float> (b.getBottom() - 7), 0.0016f);
}

// Tests the control's whole layout rectangle, not the knob's mesh, so the corners beside a round
// knob count too. Where rectangles overlap, the earlier control wins.
int WaveScene::targetControlAt (const Ray& ray) const
{
    juce::Point<float> point;
    if (!layoutPointAt (ray, point))
        return -1;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& control = *controls[i];
        if (control.visible && control.enabled && control.isRotary() &&
            WaveProcessor::targetForParameter (control.parameterId) != engine::ModTarget::None &&
            control.bounds.toFloat().contains (point))
            return static_cast<int> (i);
    }
    return -1;
}

bool WaveScene::connect (engine::ModSource source, int controlIndex)
{
    if (controlIndex < 0 || controlIndex >= static_cast<int> (controls.size()))
        return false;
    const auto& control = *controls[static_cast<size_t> (controlIndex)];
    if (!control.visible || !control.enabled)
        return false;
    return playView.dropSource (source, control.parameterId);
}

// Samples a cubic Bezier curve whose two inner points are the ends raised by the same lift. For
// ends 0.1 apart at equal height the lift is 0.022 + 0.03 = 0.052, and the middle rises three
// quarters of that, 0.039, above the plug tops. The constant 0.03 keeps an arch even when both
// ends meet.
std::array<Vec3, 19> PatchCables::cablePath (Vec3 from, Vec3 to)
{
    // The cable leaves the plug tops and arches up, the higher the longer it is.
    const Vec3 rise { 0.0f, plugHeight, 0.0f };
    const auto p0 = from + rise;
    const auto p3 = to + rise;
    const Vec3 lift { 0.0f, 0.22f * kit::length (to - from) + 0.03f, 0.0f };
    const auto p1 = p0 + lift;
    const auto p2 = p3 + lift;
    std::array<Vec3, 19> points;
    for (size_t j = 0; j < points.size(); ++j)
    {
        // Dividing by 18 for 19 points makes the first and last samples fall exactly on the two
        // ends.
        const auto t = static_cast<float> (j) / 18.0f;
        const auto u = 1.0f - t;
        points[j] = p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
    }
    return points;
}

// Appends three nodes in a fixed order: tube, plug at the jack, plug at the far end. They are not
// recorded anywhere, because rebuildCables discards them by truncating the list.
void WaveScene::addCable (Vec3 from, Vec3 to, juce::Colour colour, bool dragged)
{
    const auto c = linear (colour);
    const auto points = PatchCables::cablePath (from, to);
    kit::Node cable;
    // The points are already in scene coordinates, so no transform is set; the mesh can't be
    // cached like the plug's because its shape depends on both ends.
    cable.mesh = std::make_shared<const kit::MeshData> (kit::mesh::tube ({ points.begin(), points.end() }, 0.0016f, 7));
    cable.material = kit::materials::plastic (c * 0.75f, 0.45f);
    scene.nodes.push_back (std::move (cable));

    const auto plastic = kit::materials::plastic (c, 0.3f);
    kit::Node start;
    start.mesh = plugMesh();
    start.material = plastic;
    start.world = Mat4::translation (from);
    scene.nodes.push_back (std::move (start));

    kit::Node end;
    end.mesh = plugMesh();
    // The plug in hand glows.
    end.material = dragged ? kit::materials::light (c, 1.2f) : plastic;
    end.world = Mat4::translation (to);
    scene.nodes.push_back (std::move (end));
}

void WaveScene::rebuildCables()
{
    // Everything past the static count is dropped, so a permanent node appended after that count
    // was fixed would vanish here.
    scene.nodes.resize (static_cast<size_t> (cables.getStaticNodeCount()));
    cables.clearPlugs();
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& control = *controls[i];
        const auto target = WaveProcessor::targetForParameter (control.parameterId);
        // Hidden controls lose their cables, while disabled ones that are still visible keep them.
        if (!control.visible || target == engine::ModTarget::None)
            continue;
        const auto slots = processor.modulationsOf (target);
        // Three matches the widest row plugPosition lays out; further assignments stay active in
        // the processor but get no cable.
        for (size_t j = 0; j < std::min<size_t> (3, slots.size()); ++j)
        {
            const auto m = processor.getModulation (slots[j]);
            const auto* jack = jackOf (m.source);
            if (jack == nullptr)
                continue;
            // The plug keeps its place at the knob even while its cable is in the hand;
            // jackOrCableReleased measures the pull from there.
            const Plug plug { slots[j], m.source, static_cast<int> (i), plugPosition (control, static_cast<int> (j)) };
            cables.addPlug (plug);
            const auto held = cables.isDragging() && slots[j] == cables.getGrabbedSlot();
            addCable (jack->position, held ? cables.getCableEnd() : plug.position, ui::sourceColour (m.source), held);
        }
    }
    // A cable newly drawn from a jack has no slot yet, so the loop above can't have drawn it.
    if (cables.isDragging() && cables.getGrabbedSlot() < 0)
        if (const auto* jack = jackOf (cables.getGrabbedSource()))
            addCable (jack->position, cables.getCableEnd(), ui::sourceColour (cables.getGrabbedSource()), true);
}

// The index within a pick id means a source for a jack and a modulation slot for a cable.
void WaveScene::jackOrCablePressed (int id, const juce::MouseEvent& event)
{
    if (picks.isJack (id))
    {
        cables.grabJack (static_cast<engine::ModSource> (picks.indexOf (id)));
        return;
    }
    const auto slot = picks.indexOf (id);
    const auto m = processor.getModulation (slot);
    cables.grabCable (slot, m.source);
    // Alt flips the amount's sign, 0.4 becoming -0.4, and gives up the slot so that moving on with
    // the button held doesn't pull the cable out.
    if (event.mods.isAltDown())
    {
        processor.setModulationAmount (slot, -m.amount);
        cables.dropSlot();
    }
}

void WaveScene::jackOrCableDragged (int id, const juce::MouseEvent& event)
{
    if (!picks.isJack (id) && cables.getGrabbedSlot() < 0)
        return;
    // Up to 4 px still counts as a click. Once dragging has begun the test no longer applies, so
    // the cable can be brought back close to where it started.
    if (!cables.isDragging() && event.position.getDistanceFrom (event.mouseDownPosition) <= 4.0f)
        return;
    cables.startDragging();
    const auto ray = rayForPoint ? rayForPoint (event.position) : lastRay;
    // Meets the ray with the horizontal plane at baseHeight. A nearly level ray would divide by
    // almost zero, and t <= 0 lies behind its origin; in both cases the cable end stays where it
    // was.
    if (std::abs (ray.direction.y) >= 1e-6f)
    {
        const auto t = (wave::ui3d::baseHeight - ray.origin.y) / ray.direction.y;
        if (t > 0.0f)
            cables.setEnd (ray.origin + ray.direction * t);
    }
    const auto target = targetControlAt (ray);
    // Also stored when it is -1, so that leaving a knob clears the earlier target.
    cables.setDropTarget (target);
    if (target >= 0)
    {
        // Onto the middle of the knob's plug row.
        const auto& b = controls[static_cast<size_t> (target)]->bounds;
        cables.setEnd (pointOnPlate (static_cast<float> (b.getX()) + static_cast<float> (b.getWidth()) / 2.0f,
                                     static_cast<float> (b.getBottom() - 7), 0.0016f));
    }
    rebuildCables();
    changed (true);
}

void WaveScene::jackOrCableReleased (int id)
{
    // Ends the drag before rebuildCables runs below, which would otherwise draw the cable as still
    // held. The cable's end is read again further down, so it has to outlive this call.
    const auto [dragged, slot, target] = cables.release();

    if (picks.isJack (id))
    {
        const auto source = static_cast<engine::ModSource> (picks.indexOf (id));
        if (dragged)
        {
            if (target >= 0)
                connect (source, target);
        }
        else if (const auto tab = tabOfJack (source); tab >= 0)
            playView.showTab (static_cast<ui::PlayView::Tab> (tab));
    }
    else if (dragged && slot >= 0)
    {
        // A copy, so source and amount are still at hand after the slot is removed.
        const auto m = processor.getModulation (slot);
        Vec3 plug;
        // Let go off any knob, a cable is removed only if its end is more than 0.012 from its
        // plug, or if no plug was found; nearer than that it returns home. Dropping it on its own
        // knob changes nothing either.
        const auto plugFound = getPlugCentre (slot, plug);
        const auto home = findControl (WaveProcessor::targetParameterId (m.target));
        if (target >= 0 && target != home)
        {
            // The cable moves with its amount; a pair that exists already keeps its own slot.
            processor.removeModulation (slot);
            processor.addModulation (
                m.source, WaveProcessor::targetForParameter (controls[static_cast<size_t> (target)]->parameterId),
                m.amount);
        }
        else if (target < 0 && (!plugFound || kit::length (cables.getCableEnd() - plug) > 0.012f))
            processor.removeModulation (slot); // pulled out and let go
    }

    rebuildCables();
    // Brings the stored signature in line with the assignments just drawn.
    modulationKey = modulationSignature();
    updateMatrixButton();
    changed (true);
}
} // namespace nq::wave::ui3d
