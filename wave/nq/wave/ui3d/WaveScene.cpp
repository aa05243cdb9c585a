/*
 * Builds the instrument's node list from the play view's layout and keeps it in step with the
 * processor and the play view. `build` makes everything from scratch in a fixed order, because
 * controls, print, outlines, cables, keys and power stage refer to their nodes by position in that
 * list. `refresh` then compares the current page, macro names, modulation routing and display
 * states with the stored ones and redoes only what differs. Each update reports through `changed`,
 * which stays silent during a build and gathers the reports of one refresh into a single
 * `onChanged` call.
 */
#include "nq/wave/ui3d/WaveScene.h"

#include "nq/wave/ui3d/ScenePictures.h"
#include "nq/wave/ui3d/SceneUnits.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Textures.h"
#include "nq/wave/WaveProcessor.h"
#include "nq/wave/ui/PlayView.h"
#include "nq/wave/ui/WaveLookAndFeel.h"

#include <cmath>

namespace nq::wave::ui3d
{
namespace
{
namespace kit = plugins::ui3d;

// Moves the mesh into shared, read-only storage, for shapes that are not taken from the mesh
// cache.
std::shared_ptr<const kit::MeshData> meshOf (kit::MeshData mesh)
{
    return std::make_shared<const kit::MeshData> (std::move (mesh));
}

using wave::ui3d::srgb;

Vec3 accent() { return wave::ui3d::linear (ui::waveAccent); }

// NaN on either side counts as different, so a state that is not a number leads to an update
// instead of passing as unchanged.
bool sameNumber (double a, double b) { return !std::isnan (a) && !std::isnan (b) && a == b; }
} // namespace

WaveScene::WaveScene (WaveProcessor& processorToUse, ui::PlayView& view)
    : processor (processorToUse), playView (view), keyboard (processorToUse.getKeyboardState())
{
    build();
}

WaveScene::~WaveScene()
{
    // The panel can go in the middle of a gesture (a failed view, a host closing the window):
    // a held note would hang in the keyboard state that every block plays, and the host would
    // keep a dragged parameter touched.
    releaseKey();
    for (auto& control : controls)
        if (control->gestureOpen)
        {
            control->attachment->endGesture();
            control->gestureOpen = false;
        }
}

Mat4 WaveScene::onPlate (float x, float y, float height) const noexcept { return plate.onPlate (x, y, height); }

Vec3 WaveScene::pointOnPlate (float x, float y, float height) const noexcept
{
    return plate.pointOnPlate (x, y, height);
}

void WaveScene::build()
{
    // Mutes `changed` until the end, so that nobody is handed a half-built scene.
    building = true;
    // Everything that remembers node positions is emptied together with the scene; an index left
    // over would point at some other node of the new list.
    controls.clear();
    print.clear();
    cables.clear();
    outlines.clear();
    keyboard.clear();
    scene = Scene {};

    layout = playView.getLayout();
    page = static_cast<int> (playView.getTab());
    powerStage.reset();

    const auto plateWidth = static_cast<float> (layout.width) * layoutScale;
    const auto plateDepth = static_cast<float> (layout.height) * layoutScale;
    // Has to come before the nodes are added: placements on the panel go through the plate's
    // matrix, and `addBody` reads the case depth from it.
    plate.fit (layout.width, layout.height);

    addBody();
    addPanels();

    // The index is taken before the push, so it is that of the decal about to be added.
    print.setPrintNode (static_cast<int> (scene.nodes.size()));
    {
        kit::Node decal;
        decal.mesh = meshOf (kit::mesh::decalQuad (plateWidth, plateDepth));
        // The section plates rise 0.0016 above the panel surface; the print lies 0.2 mm over them,
        // so the two surfaces do not coincide and flicker.
        decal.world =
            onPlate (static_cast<float> (layout.width) / 2.0f, static_cast<float> (layout.height) / 2.0f, 0.0018f);
        decal.material.baseColour = { 1.5f, 1.5f, 1.5f };
        decal.material.roughness = 0.5f;
        decal.material.opacity = 1.0f;
        decal.material.surfaceScale = 1.0f;
        decal.material.bump = 1.0f;
        // Without its picture the decal would glare plain white over the plates.
        decal.visible = print.getPrintImage() != nullptr;
        scene.nodes.push_back (std::move (decal));
    }

    for (const auto& control : layout.controls)
        addControl (control);
    addDisplays();
    addSources();
    addKeyboard();
    addPowerStage();

    scene.keyDirection = { -0.35187f, 0.85454f, 0.38203f };
    scene.background = { 0.012f, 0.013f, 0.015f };
    scene.occlusionRadius = 0.008f;
    scene.bloomStrength = 0.6f;
    scene.shadowCentre = { 0.0f, 0.03f, 0.0f };
    // Half the diagonal of the case would just reach its corners. With 0.62 there is room to
    // spare: a diagonal of 0.75 m gives 0.465 instead of 0.375.
    scene.shadowRadius =
        0.62f * std::sqrt (plate.getBodyWidth() * plate.getBodyWidth() + plate.getBodyDepth() * plate.getBodyDepth());

    // Taken after the last fixed node and before `rebuildCables`, so the count covers exactly the
    // part of the list that stays as it is when cables change.
    cables.setStaticNodeCount (static_cast<int> (scene.nodes.size()));
    updateVisibility();
    updatePowerStage();
    updateSelection();
    updateMatrixButton();
    rebuildPrint();
    rebuildCables();
    // Stored so that the first `refresh` does not find a difference and rebuild the cables once
    // more.
    modulationKey = modulationSignature();
    for (auto& display : print.displays())
        updateDisplayImage (display);
    building = false;
}

void WaveScene::addBody()
{
    const auto plateWidth = static_cast<float> (layout.width) * layoutScale;
    const auto plateDepth = static_cast<float> (layout.height) * layoutScale;
    const auto depth = plate.getBodyDepth();
    const auto add = [this] (std::shared_ptr<const kit::MeshData> mesh, Vec3 at, const kit::Material& material)
    {
        kit::Node node;
        node.mesh = std::move (mesh);
        node.world = Mat4::translation (at);
        node.material = material;
        scene.nodes.push_back (std::move (node));
    };

    auto floor = kit::materials::paint (srgb (0x17181b), 0.75f);
    floor.surface = kit::Surface::powder;
    floor.surfaceScale = 0.0f;
    floor.bump = 0.35f;
    add (meshOf (kit::mesh::floorPlane (3.0f, 3.0f)), {}, floor);

    const auto caseMetal = kit::materials::metal (srgb (0x24262a), 0.5f);
    add (meshOf (kit::mesh::box (plateWidth + 0.002f, 0.024f, depth)), { 0.0f, 0.012f, 0.0f }, caseMetal);
    // Puts the back face of the upper box level with that of the case. It is as deep as the panel
    // plus 62 mm, and the lower space left in front of it is where the keys lie.
    const auto upperZ = -depth / 2.0f + (plateDepth + 0.062f) / 2.0f;
    add (meshOf (kit::mesh::box (plateWidth + 0.002f, 0.034f, plateDepth + 0.062f)), { 0.0f, 0.041f, upperZ },
         caseMetal);
    add (meshOf (kit::mesh::roundedBox (plateWidth + 0.002f, 0.014f, 0.012f, 0.002f, 3)),
         { 0.0f, 0.031f, depth / 2.0f - 0.006f }, caseMetal);

    auto top = kit::materials::metal (srgb (0x2a2d33), 0.42f);
    top.surface = kit::Surface::brushed;
    top.bump = 0.6f;
    add (meshOf (kit::mesh::box (plateWidth + 0.002f, 0.002f, plateDepth + 0.062f)), { 0.0f, 0.059f, upperZ }, top);

    // The cheek meshes are keyed without the depth: the layout height never changes between builds.
    const auto cheek = kit::cachedMesh ("wave/cheek", [depth]
                                        { return kit::mesh::roundedBox (0.022f, 0.064f, 0.004f + depth, 0.004f, 4); });
    const auto cheekLine =
        kit::cachedMesh ("wave/cheek-line", [depth] { return kit::mesh::box (0.0012f, 0.0008f, depth - 0.02f); });
    auto cheekPaint = kit::materials::paint (srgb (0x101114), 0.38f);
    cheekPaint.surface = kit::Surface::powder;
    cheekPaint.bump = 0.3f;
    const auto line = kit::materials::light (accent(), 1.4f);
    // The cheek's centre is 12 mm outside the panel edge and the cheek 22 mm wide, so its inner
    // face meets the side of the case, which sticks out 1 mm. The glowing line is sunk into the
    // cheek's top, which ends at 0.064.
    for (const auto side : { -1.0f, 1.0f })
    {
        add (cheek, { side * (plateWidth + 0.024f) / 2.0f, 0.032f, 0.0f }, cheekPaint);
        add (cheekLine, { side * (plateWidth / 2.0f + 0.0045f), 0.0642f, 0.0f }, line);
    }

    // A thin strip against the front face of the upper box; its underside is at 0.044, level with
    // the tops of the white keys.
    add (meshOf (kit::mesh::box (plateWidth, 0.002f, 0.006f)),
         { 0.0f, 0.045f, -depth / 2.0f + plateDepth + 0.062f + 0.003f }, kit::materials::paint (srgb (0x5a1418), 0.9f));
}

void WaveScene::addPanels()
{
    for (const auto& panel : layout.panels)
    {
        const auto& r = panel.bounds;
        // Halved as floats to keep half pixels: x 10 and width 15 give a centre of 17.5, where
        // integers would shift the plate.
        const auto cx = static_cast<float> (r.getX()) + static_cast<float> (r.getWidth()) / 2.0f;
        const auto cy = static_cast<float> (r.getY()) + static_cast<float> (r.getHeight()) / 2.0f;
        const auto w = static_cast<float> (r.getWidth()) * layoutScale;
        const auto h = static_cast<float> (r.getHeight()) * layoutScale;

        // One outline per panel, in layout order and also for panels without an accent, so that an
        // outline's position matches the panel's index.
        outlines.add (static_cast<int> (scene.nodes.size()));
        kit::Node outline;
        // Larger than the plate by 0.8 mm on each side and lower than it, so only a thin glowing
        // rim shows around the plate.
        outline.mesh = meshOf (kit::mesh::box (w + 0.0016f, 0.0006f, h + 0.0016f));
        outline.world = Mat4::translation (pointOnPlate (cx, cy, 0.0003f));
        outline.material = kit::materials::light (accent(), 0.5f);
        outline.visible = panel.accent;
        scene.nodes.push_back (std::move (outline));

        // This local node hides the member `plate` for the rest of the loop body; `pointOnPlate`
        // still works with the member.
        kit::Node plate;
        plate.mesh = meshOf (kit::mesh::roundedBox (w, 0.0016f, h, 0.0006f, 2));
        plate.world = Mat4::translation (pointOnPlate (cx, cy, 0.0008f));
        plate.material = kit::materials::metal (srgb (panel.accent ? 0x30343bu : 0x2f3238u), 0.5f);
        plate.material.surface = kit::Surface::powder;
        plate.material.bump = 0.25f;
        scene.nodes.push_back (std::move (plate));
    }
}

void WaveScene::changed (bool geometryChanged)
{
    if (building)
        return;
    // During a refresh the report is only noted. A geometry change is kept even if picture-only
    // changes follow it.
    if (refreshing)
    {
        pendingChange = true;
        pendingGeometry = pendingGeometry || geometryChanged;
        return;
    }
    if (onChanged)
        onChanged (geometryChanged);
}

void WaveScene::refresh()
{
    // From here to the reset near the end, updates only set the pending flags. Returning in
    // between would leave later changes outside a refresh unreported.
    refreshing = true;
    pendingChange = false;
    pendingGeometry = false;

    const auto tab = static_cast<int> (playView.getTab());
    if (tab != page)
    {
        page = tab;
        updateVisibility();
        updateMatrixButton();
        rebuildPrint();
        rebuildCables();
        // The page is part of the signature, so without storing it here the routing check below
        // would rebuild the cables a second time.
        modulationKey = modulationSignature();
        changed (true);
    }

    const auto current = processor.getPresetLibrary().getCurrentMacroNames();
    std::array<juce::String, 4> names;
    // An empty name stays empty and is not looked up as a translation. New names alter only the
    // printed picture, so the change is reported without geometry.
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = current[i].isEmpty() ? juce::String() : juce::translate (current[i]);
    if (print.setMacroNames (names))
    {
        rebuildPrint();
        changed (false);
    }

    // A rebuild would pull the cable out of the user's hand. The stored signature stays old
    // meanwhile, so a routing change made during the drag is picked up by the first refresh after
    // it.
    if (!cables.isDragging())
    {
        const auto signature = modulationSignature();
        if (!sameNumber (signature, modulationKey))
        {
            modulationKey = signature;
            rebuildCables();
            updateMatrixButton();
            changed (true);
        }
    }

    for (auto& display : print.displays())
        if (display.shown)
        {
            const auto state = playView.getDisplayState (display.display.kind, display.display.index);
            if (!sameNumber (state, display.lastState))
            {
                updateDisplayImage (display);
                changed (false);
            }
        }

    // Both run while reports are still being gathered, so moving keys and a new glow join the same
    // `onChanged` call.
    updateKeys();
    updateGlow();

    refreshing = false;
    if ((pendingChange || pendingGeometry) && onChanged)
        onChanged (pendingGeometry);
}

// Condenses the routing into one number for a cheap comparison. The slot number is a weight, so
// moving a route to another slot changes its share: source 2 and target 3 add 377 in the first
// slot and 754 in the second. Only sources, targets and the page count; no other property of a
// slot leads to a rebuild. The terms are small whole numbers and halves, which a double holds
// exactly, so comparing for equality works.
double WaveScene::modulationSignature() const
{
    auto signature = page * 0.5;
    for (int j = 1; j <= 16; ++j)
    {
        const auto slot = processor.getModulation (j - 1);
        signature += j * (37.0 * static_cast<int> (slot.source) + 101.0 * static_cast<int> (slot.target));
    }
    return signature;
}

// The largest colour component among the materials that carry a picture, hidden nodes included; 0
// when there is none.
float WaveScene::getBrightestImageMaterial() const
{
    auto brightest = 0.0f;
    for (const auto& node : scene.nodes)
        if (node.material.image != nullptr)
        {
            const auto& c = node.material.baseColour;
            brightest = std::max ({ brightest, c.x, c.y, c.z });
        }
    return brightest;
}

std::shared_ptr<const ImageData> toImageData (const juce::Image& source)
{
    auto data = std::make_shared<ImageData>();
    if (!source.isValid())
    {
        data->width = 1;
        data->height = 1;
        data->pixels = { 9, 11, 13, 255 };
        return data;
    }
    // The pixels are read as `PixelARGB` below, so other formats have to be converted first. An
    // image already in that format is shared, not copied.
    const auto image = source.getFormat() == juce::Image::ARGB ? source : source.convertedToFormat (juce::Image::ARGB);
    data->width = image.getWidth();
    data->height = image.getHeight();
    data->pixels.resize (static_cast<size_t> (data->width) * static_cast<size_t> (data->height) * 4);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    auto* out = data->pixels.data();
    for (int y = 0; y < data->height; ++y)
        for (int x = 0; x < data->width; ++x)
        {
            const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (bitmap.getPixelPointer (x, y));
            const int a = pixel->getAlpha();
            // The framework stores colours multiplied by alpha; this divides it out again. With
            // alpha 128 a stored 64 becomes 64 * 255 / 128 = 127. Alpha 0 is handled apart to
            // avoid dividing by zero, and the cap keeps the result within a byte.
            const auto straight = [a] (int c)
            {
                if (a == 255)
                    return c;
                if (a == 0)
                    return 0;
                return std::min (255, c * 255 / a);
            };
            *out++ = static_cast<std::uint8_t> (straight (pixel->getRed()));
            *out++ = static_cast<std::uint8_t> (straight (pixel->getGreen()));
            *out++ = static_cast<std::uint8_t> (straight (pixel->getBlue()));
            *out++ = static_cast<std::uint8_t> (a);
        }
    return data;
}

juce::Font smallFont (float size, bool bold)
{
    return juce::Font (plugins::ui::FontOptions (size, bold ? juce::Font::bold : juce::Font::plain));
}
} // namespace nq::wave::ui3d
