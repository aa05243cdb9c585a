/*
 * Builds the controls of a device's face as 3D parts, keeps them in step with the plugin's
 * parameters and turns pointer input into parameter changes. A build runs from beginBuild, through
 * the body and decal, to finishBuild, which adds controls, floor and print. Input arrives with a
 * pick id, which indexOf turns into an index into controls. It then goes through the control's
 * attachment to the parameter, whose callback moves the part and reports through onChange, so
 * changes by the host take the same way back as changes by the mouse.
 */
#include "nq/ampsim/ui3d/DeviceScene.h"
#include "nq/ampsim/ui3d/SceneNodes.h"

#include "nq/ampsim/ui3d/StyleColour.h"

#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"
#include "nq/plugins/ui3d/Textures.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Vec3;
namespace mesh = plugins::ui3d::mesh;
namespace materials = plugins::ui3d::materials;
namespace parts = plugins::ui3d::parts;

// A value v turns a knob to v * knobSweep + knobStart: 0 gives -135 degrees, 0.5 gives 0 and 1
// gives 135.
constexpr float knobSweep = 4.712389f; // 270 degrees
constexpr float knobStart = -2.3561945f;

// Splits the controls by handling: these kinds follow drag, wheel and double click, while the
// others can only react to a click.
bool takesDrags (FaceControlKind kind) { return kind == FaceControlKind::knob || kind == FaceControlKind::treadle; }

// Used in mesh cache keys; treadles whose sizes agree to six decimals share their meshes.
juce::String sixDecimals (float value) { return juce::String::formatted ("%f", static_cast<double> (value)); }
} // namespace

DeviceScene::DeviceScene (juce::AudioProcessorValueTreeState& parameters, const plugins::ui::AssetLibrary& library)
    : state (parameters), assets (library)
{
    addPickRanges (ownRanges);
}

void DeviceScene::addPickRanges (plugins::ui3d::PickRanges& ranges)
{
    // As many as the room leaves a device's controls in its ids.
    [[maybe_unused]] const bool added = ranges.add ("control", 0, 0x100000);
    jassert (added);
}

// Keeps a pointer to the view's ranges, so they must exist for as long as ids are converted here.
void DeviceScene::usePickRanges (plugins::ui3d::PickRanges& viewRanges)
{
    addPickRanges (viewRanges);
    pickRanges = &viewRanges;
}

// Gives -1 for an id outside the control range. The handlers check the index, so such input is
// ignored.
int DeviceScene::indexOf (int id) const noexcept
{
    return pickRanges->contains ("control", id) ? pickRanges->indexIn (id) : -1;
}

DeviceScene::~DeviceScene()
{
    // Attachments detach from their parameters before the parts they move go.
    controls.clear();
}

// An asset without information gives a void var, which leaves the callers with an empty form and
// their default colours.
juce::var DeviceScene::styleOf (const juce::String& assetId) const
{
    const auto info = assets.getAssetInfo (assetId);
    return info.isObject() ? info["style"] : juce::var();
}

// Face coordinates run down from the top left, scene coordinates up from the bottom, hence the
// flip: on a face 200 high with scale 0.001, y = 50 lands at 0.15. z is already in scene units and
// is not scaled.
Mat4 DeviceScene::onFace (float x, float y, float z) const noexcept
{
    return faceTransform * Mat4::translation (x * faceScale, (faceHeight - y) * faceScale, z);
}

// Clears the last device and silences changed() until finishBuild ends. The controls go first,
// because their attachments' callbacks write to nodes of the scene that is emptied next.
void DeviceScene::beginBuild (const FaceDescription& description)
{
    building = true;
    controls.clear();
    scene = {};
    face = description;
    faceTransform = {};
    printNode = -1;
    printImage.reset();
    printJob.reset();
}

void DeviceScene::finishBuild (float shadowRadius)
{
    // Needs the face's transform, scale and height, so the body has to be set up before. A control
    // that cannot be bound may be left out, so indices in controls need not match those in
    // face.controls.
    for (const auto& control : face.controls)
        addControl (control);
    addFloor();
    scene.shadowCentre = bodyCentre;
    scene.shadowRadius = shadowRadius;
    // The print comes after the controls because its labels and knob scales are read from them.
    // With deferPrint it is only prepared here, and printStep has to be called until it is done.
    printKey = {};
    if (deferPrint)
        startPrintJob();
    else
        rebuildPrint();
    building = false;
}

void DeviceScene::addDecal (float width, float height, float roughness)
{
    // Taken before the node is added, so it is the index the node will get; installPrint uses it
    // to hand over the image.
    printNode = static_cast<int> (scene.nodes.size());
    plugins::ui3d::Node node;
    node.mesh = std::make_shared<const plugins::ui3d::MeshData> (mesh::decalQuad (width, height));
    node.material = materials::plastic ({ 1.0f, 1.0f, 1.0f }, roughness);
    node.material.castsShadow = false;
    // Shifted by half its size so that the quad covers the face from its corner, and lifted by
    // 0.0002 so that it does not flicker against the surface behind it.
    node.world = faceTransform * Mat4::translation (width / 2.0f, height / 2.0f, 0.0002f);
    scene.nodes.push_back (std::move (node));
}

void DeviceScene::addControl (const FaceControl& faceControl)
{
    // Held by pointer so that its address stays the same while the vector grows; the attachment's
    // callback below keeps a raw pointer to it.
    auto control = std::make_unique<Control>();
    control->control = faceControl;
    if (faceControl.parameterId.isNotEmpty())
        control->parameter = state.getParameter (faceControl.parameterId);

    const auto kind = faceControl.kind;
    const bool indicator = kind == FaceControlKind::led || kind == FaceControlKind::lamp;
    // Lights may stand on a face without a parameter; any other control would do nothing and is
    // left out.
    if (control->parameter == nullptr && !indicator)
        return;

    control->placement = onFace (faceControl.x, faceControl.y, 0.0f);
    const auto style = styleOf (faceControl.assetId);
    control->form = style.isObject() ? style["form"].toString().toStdString() : std::string();
    const auto colour = linearColour (styleColour (style, "colour", juce::Colour (0xff141414)));
    const auto accentColour = linearColour (styleColour (style, "accent", juce::Colour (0xffe8e8ea)));
    const float s = faceScale * faceControl.size;

    switch (kind)
    {
        case FaceControlKind::knob:
        {
            // Size 64 at face scale 0.001 gives s = 0.064, a part scale of 0.0008, a pick radius
            // of 0.02688 and a pick depth of 0.0208.
            control->partScale = s * 0.8f / 64.0f;
            const bool metal = faceControl.assetId.contains ("chrome") || control->form == "machined";
            control->movingPart = parts::knob (control->form, colour, accentColour, metal, control->partScale);
            control->firstNode = plugins::ui3d::addPart (scene, control->movingPart, control->placement);
            control->pickRadius = 0.42f * s;
            control->pickDepth = 26.0f * control->partScale;
            break;
        }
        case FaceControlKind::toggle:
        case FaceControlKind::selector:
            control->partScale = s / 24.0f;
            // The base is added on its own and stays still; firstNode and movingPart describe just
            // the lever, so updateControl tilts nothing else.
            plugins::ui3d::addPart (scene, parts::switchBase (control->form, control->partScale), control->placement);
            control->movingPart = parts::switchLever (control->form, colour, control->partScale);
            control->firstNode = plugins::ui3d::addPart (scene, control->movingPart, control->placement);
            control->pickRadius = 0.75f * s;
            control->pickDepth = 12.0f * control->partScale;
            break;
        case FaceControlKind::footswitch:
            control->partScale = s / 56.0f;
            // As with the switches, the base is kept apart so that only the cap moves when
            // pressed.
            plugins::ui3d::addPart (scene, parts::footswitchBase (colour, control->partScale), control->placement);
            control->movingPart = parts::footswitchCap (colour, control->partScale);
            control->firstNode = plugins::ui3d::addPart (scene, control->movingPart, control->placement);
            control->pickRadius = 0.5f * s;
            control->pickDepth = 24.0f * control->partScale;
            break;
        case FaceControlKind::led:
            control->partScale = s * 0.0625f;
            plugins::ui3d::addPart (scene, parts::led (colour, false, control->partScale), control->placement);
            // The last node added belongs to the last piece of the part, which is why
            // updateControl takes its material from pieces.back().
            control->glowNode = static_cast<int> (scene.nodes.size()) - 1;
            break;
        case FaceControlKind::lamp:
            plugins::ui3d::addPart (scene, parts::lamp (control->form, colour, true, s * 0.03125f), control->placement);
            break;
        case FaceControlKind::treadle:
        {
            // Placed by the centre of its bounds and not by x and y, so the placement set above is
            // replaced. It lies 0.016 off the face, which leaves room for tilting.
            const auto area = faceControl.bounds;
            const float w = faceScale * area.getWidth();
            const float h = faceScale * area.getHeight();
            const float cx = area.getCentreX(), cy = area.getCentreY();
            control->placement = onFace (cx, cy, 0.016f);
            // Both dimensions are in the cache key because the mesh functions capture them; a key
            // without them would return a treadle of another size.
            const auto base = "treadle/" + sixDecimals (w).toStdString() + "/" + sixDecimals (h).toStdString();
            plugins::ui3d::Piece plate, mat;
            plate.mesh = plugins::ui3d::cachedMesh (base + "/plate",
                                                    [w, h] { return mesh::roundedBox (w, h, 0.006f, 0.0025f, 3); });
            plate.material = materials::metal ({ 0.62f, 0.63f, 0.65f }, 0.3f);
            mat.mesh = plugins::ui3d::cachedMesh (
                base + "/mat", [w, h] { return mesh::roundedBox (w - 0.012f, h - 0.016f, 0.003f, 0.001f, 2); });
            mat.material = materials::rubber();
            mat.placement = Mat4::translation (0.0f, 0.0f, 0.004f);
            control->movingPart = { plate, mat };
            control->firstNode = plugins::ui3d::addPart (scene, control->movingPart, control->placement);
            plugins::ui3d::Piece bearing;
            bearing.mesh = plugins::ui3d::cachedMesh ("treadle/bearing", []
                                                      { return mesh::roundedBox (0.006f, 0.014f, 0.016f, 0.002f, 2); });
            bearing.material = materials::metal ({ 0.3f, 0.3f, 0.32f }, 0.4f);
            // One bearing beyond each side edge. They are not part of movingPart and keep still
            // while the plate tilts.
            for (const float side : { -1.0f, 1.0f })
                plugins::ui3d::addPart (scene, { bearing },
                                        onFace (cx, cy, 0.008f) *
                                            Mat4::translation (side * (w / 2.0f + 0.004f), 0.0f, 0.0f));
            // The pick area is a disc, sized by the shorter side: a plate of 0.1 by 0.25 gets a
            // radius of 0.0625.
            control->pickRadius = 1.25f * std::min (w, h) / 2.0f;
            control->pickDepth = 0.02f;
            break;
        }
    }

    if (control->parameter != nullptr)
    {
        // The callback runs when the parameter changes, whether from here or from the host. A
        // selector also has its value printed on the face, so its print is renewed before onChange
        // passes the scene on.
        auto* raw = control.get();
        control->attachment = std::make_unique<juce::ParameterAttachment> (
            *control->parameter,
            [this, raw] (float)
            {
                updateControl (*raw);
                if (raw->control.kind == FaceControlKind::selector)
                    rebuildPrint();
                changed();
            },
            nullptr);
        // The attachment does not report the current value by itself, so the part is set to it
        // once here.
        updateControl (*control);
    }
    controls.push_back (std::move (control));
}

// Sets the part from the parameter's normalised value. Each pose is computed from the fixed
// placement and not from the last pose, so repeated updates do not add up errors.
void DeviceScene::updateControl (Control& control)
{
    if (control.parameter == nullptr)
        return;
    const float v = control.parameter->getValue();
    switch (control.control.kind)
    {
        case FaceControlKind::knob:
            // Negated because a positive turn about z runs anticlockwise as seen from the front,
            // while a rising value should turn the knob clockwise.
            plugins::ui3d::placePart (scene, control.firstNode, control.movingPart,
                                      control.placement * Mat4::rotationZ (-(v * knobSweep + knobStart)));
            break;
        case FaceControlKind::toggle:
        case FaceControlKind::selector:
        {
            // Two positions split at 0.5. A three-step selector has the values 0, 0.5 and 1, which
            // the limits 0.25 and 0.75 turn into sides 1, 0 and -1.
            int side = v < 0.5f ? -1 : 1;
            if (control.control.kind == FaceControlKind::selector && control.parameter->getNumSteps() == 3)
                side = v < 0.25f ? 1 : (v < 0.75f ? 0 : -1);
            const auto pivot = parts::switchPivot (control.form, control.partScale);
            const auto tilt = parts::switchTilt (control.form, side);
            // Read from right to left: the lever tilts about its own origin and is then moved out
            // to the pivot, so it swings around that point.
            plugins::ui3d::placePart (scene, control.firstNode, control.movingPart,
                                      control.placement * Mat4::translation (0.0f, 0.0f, pivot) *
                                          Mat4::rotationX (tilt));
            break;
        }
        case FaceControlKind::led:
        {
            // Inverted suits a light whose parameter means off: value 1 with inverted set gives
            // true != true, so it stays dark.
            const bool lit = (v >= 0.5f) != control.control.inverted;
            const auto colour =
                linearColour (styleColour (styleOf (control.control.assetId), "colour", juce::Colour (0xffe5352b)));
            const auto pieces = parts::led (colour, lit, control.partScale);
            if (!pieces.empty() && control.glowNode >= 0 && control.glowNode < static_cast<int> (scene.nodes.size()))
                scene.nodes[static_cast<size_t> (control.glowNode)].material = pieces.back().material;
            break;
        }
        case FaceControlKind::treadle:
        {
            // Tilts between -7 and 7 degrees and lies level at 0.5; a value of 0.75 gives 3.5.
            const float degrees = v * 14.0f - 7.0f;
            plugins::ui3d::placePart (scene, control.firstNode, control.movingPart,
                                      control.placement * Mat4::rotationX (-juce::degreesToRadians (degrees)));
            break;
        }
        // A footswitch cap moves with the mouse button in pressControl and releaseControl, not
        // with its value.
        case FaceControlKind::footswitch:
        case FaceControlKind::lamp: break;
    }
}

void DeviceScene::changed()
{
    if (!building && onChange)
        onChange();
}

juce::String DeviceScene::labelOf (const Control& control) const
{
    if (control.control.label.isNotEmpty())
        return control.control.label;
    if (control.parameter != nullptr)
        return control.parameter->getName (32);
    return {};
}

// The face's own choices win over the parameter's text. They must be listed in the order of the
// plain values 0, 1, 2 and so on; a value past the end shows the last choice.
juce::String DeviceScene::selectorValue (const Control& control) const
{
    if (control.control.kind != FaceControlKind::selector || control.parameter == nullptr)
        return {};
    const auto& choices = control.control.choices;
    if (!choices.isEmpty())
    {
        const auto plain = control.parameter->convertFrom0to1 (control.parameter->getValue());
        const auto index = juce::jlimit (0, choices.size() - 1, static_cast<int> (std::lrint (plain)));
        return choices[index];
    }
    return control.parameter->getCurrentValueAsText();
}

// Lights without a parameter have no attachment and are not counted.
int DeviceScene::getNumBoundControls() const noexcept
{
    return static_cast<int> (
        std::count_if (controls.begin(), controls.end(), [] (const auto& c) { return c->attachment != nullptr; }));
}

Vec3 DeviceScene::getControlCentre (int index) const { return getControl (index).placement.translationPart(); }

juce::String DeviceScene::getControlParameterId (int index) const { return getControl (index).control.parameterId; }

float DeviceScene::getKnobAngle (int index) const
{
    const auto& control = getControl (index);
    return control.parameter != nullptr ? control.parameter->getValue() * knobSweep + knobStart : 0.0f;
}

// Treats each control as a disc across its axis, at half its pick depth, and returns the pick id
// of the nearest one hit, or -1. On equal distance the earlier control wins.
int DeviceScene::controlAt (const Ray& ray)
{
    float best = 1.0e9f;
    int result = -1;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto& control = *controls[i];
        if (control.attachment == nullptr || control.pickRadius <= 0.0f)
            continue;
        const auto& m = control.placement;
        // The third column of the placement is the control's own z axis in the scene, normalised
        // in case the placement carries a scale.
        const auto n = plugins::ui3d::normalise ({ m (0, 2), m (1, 2), m (2, 2) });
        const auto c = m.transformPoint ({ 0.0f, 0.0f, control.pickDepth / 2.0f });
        const auto facing = plugins::ui3d::dot (n, ray.direction);
        // A ray almost parallel to the disc would lead to a division by nearly zero.
        if (std::abs (facing) < 0.00001f)
            continue;
        const auto t = plugins::ui3d::dot (n, c - ray.origin) / facing;
        if (t <= 0.0f)
            continue;
        const auto p = ray.origin + ray.direction * t;
        if (plugins::ui3d::length (p - c) <= control.pickRadius && t < best)
        {
            best = t;
            result = static_cast<int> (i);
        }
    }
    return result < 0 ? -1 : pickRanges->idFor ("control", result);
}

// Stores the value at the press, from which drags are measured, and clears the marks of the last
// press. The gesture is not begun yet, so a plain click leaves none open.
void DeviceScene::pressControl (int index)
{
    if (index < 0 || index >= getNumControls())
        return;
    auto& control = *controls[static_cast<size_t> (index)];
    control.pressValue = control.parameter != nullptr ? control.parameter->getValue() : 0.0f;
    control.moved = false;
    control.inGesture = false;
    if (control.control.kind == FaceControlKind::footswitch)
    {
        plugins::ui3d::placePart (scene, control.firstNode, control.movingPart,
                                  control.placement * Mat4::translation (0.0f, 0.0f, -2.0f * control.partScale));
        changed();
    }
}

void DeviceScene::dragControl (int index, int dx, int dy, bool fine)
{
    if (index < 0 || index >= getNumControls())
        return;
    auto& control = *controls[static_cast<size_t> (index)];
    // Stays set once the pointer has been more than 4 pixels away, so returning to the start does
    // not turn a drag into a click.
    if (std::hypot (static_cast<float> (dx), static_cast<float> (dy)) > 4.0f)
        control.moved = true;
    if (!takesDrags (control.control.kind) || control.attachment == nullptr)
        return;
    if (!control.inGesture)
    {
        control.attachment->beginGesture();
        control.inGesture = true;
    }
    const float divisor = fine ? 1250.0f : 250.0f;
    // Right and up raise the value, and 250 pixels cover the full range. From 0.4, a drag of 10
    // right and 40 up adds 50 / 250 and gives 0.6; with fine it adds 0.04. dx and dy count from
    // the press, so nothing accumulates between events.
    const float v = juce::jlimit (0.0f, 1.0f, static_cast<float> (dx - dy) / divisor + control.pressValue);
    // Attachments take plain values, so the normalised one is converted first.
    control.attachment->setValueAsPartOfGesture (control.parameter->convertFrom0to1 (v));
}

void DeviceScene::releaseControl (int index)
{
    if (index < 0 || index >= getNumControls())
        return;
    auto& control = *controls[static_cast<size_t> (index)];
    // Closes the gesture begun in dragControl; hosts expect each begin to be matched by one end.
    if (control.inGesture)
    {
        control.attachment->endGesture();
        control.inGesture = false;
    }
    const auto kind = control.control.kind;
    if (kind == FaceControlKind::footswitch)
    {
        // The cap comes back up even when the pointer has moved and the release does not count as
        // a click.
        plugins::ui3d::placePart (scene, control.firstNode, control.movingPart, control.placement);
        changed();
    }
    if (control.moved || takesDrags (kind) || control.attachment == nullptr)
        return;
    clickControl (control);
}

// Steps to the next position and wraps around: with three choices, 2 goes to 0. Positions are
// plain values counted from 0. The caller must have checked the attachment, since parameter and
// attachment are used unchecked.
void DeviceScene::clickControl (Control& control)
{
    const int n = control.control.choices.isEmpty() ? std::max (2, control.parameter->getNumSteps())
                                                    : control.control.choices.size();
    const auto plain = control.parameter->convertFrom0to1 (control.parameter->getValue());
    const auto position = static_cast<int> (std::lrint (plain));
    // The second modulo keeps the result at 0 or above for a negative position: -3 with n = 3
    // gives -2, then 1.
    control.attachment->setValueAsCompleteGesture (static_cast<float> (((position + 1) % n + n) % n));
}

void DeviceScene::controlPressed (int id, const juce::MouseEvent&) { pressControl (indexOf (id)); }

void DeviceScene::controlDragged (int id, const juce::MouseEvent& event)
{
    // Both distances count from the start of the drag, as dragControl expects; Ctrl selects the
    // fine scale.
    dragControl (indexOf (id), event.getDistanceFromDragStartX(), event.getDistanceFromDragStartY(),
                 event.mods.isCtrlDown());
}

void DeviceScene::controlReleased (int id, const juce::MouseEvent&) { releaseControl (indexOf (id)); }

void DeviceScene::controlDoubleClicked (int id)
{
    const int index = indexOf (id);
    if (index < 0 || index >= getNumControls())
        return;
    auto& control = *controls[static_cast<size_t> (index)];
    if (!takesDrags (control.control.kind) || control.attachment == nullptr)
        return;
    // A gesture of its own, as no drag is open around it.
    control.attachment->setValueAsCompleteGesture (
        control.parameter->convertFrom0to1 (control.parameter->getDefaultValue()));
}

void DeviceScene::controlWheel (int id, float delta)
{
    const int index = indexOf (id);
    if (index < 0 || index >= getNumControls())
        return;
    auto& control = *controls[static_cast<size_t> (index)];
    if (!takesDrags (control.control.kind) || control.attachment == nullptr)
        return;
    // A delta of 1 moves 15 percent of the range, stopping at the ends: 0.95 becomes 1. Each wheel
    // event is a complete gesture.
    const auto v = juce::jlimit (0.0f, 1.0f, control.parameter->getValue() + 0.15f * delta);
    control.attachment->setValueAsCompleteGesture (control.parameter->convertFrom0to1 (v));
}

juce::String DeviceScene::controlName (int id)
{
    const int index = indexOf (id);
    if (index < 0 || index >= getNumControls())
        return {};
    const auto& control = *controls[static_cast<size_t> (index)];
    // A footswitch is named by its purpose, whatever its parameter is called.
    if (control.control.kind == FaceControlKind::footswitch)
        return juce::translate ("On/off (bypass)");
    return control.parameter != nullptr ? control.parameter->getName (64) : juce::String();
}

juce::String DeviceScene::controlValueText (int id)
{
    const int index = indexOf (id);
    if (index < 0 || index >= getNumControls())
        return {};
    const auto& control = *controls[static_cast<size_t> (index)];
    // Uses the parameter's own text, whereas the print on the face prefers the face's choices.
    return control.parameter != nullptr ? control.parameter->getCurrentValueAsText() : juce::String();
}
} // namespace nq::ampsim::ui3d
