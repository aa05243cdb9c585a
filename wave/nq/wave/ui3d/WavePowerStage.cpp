/*
 * Builds the three variants of the output stage side by side in the node list and switches between
 * them by visibility alone. `build` records where each group starts, `show` makes one group
 * visible, and `glow` changes the tube anodes' light in whole steps. Both updates remember what
 * they last applied and return false when nothing changed, so the caller need not redraw. `build`
 * has to run before them, and `reset` belongs with each rebuild, since fresh nodes carry neither a
 * mode nor a glow yet.
 */
#include "nq/plugins/ui3d/Materials.h"
#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/MeshGenerators.h"
#include "nq/plugins/ui3d/Parts.h"
#include "nq/wave/ui3d/SceneUnits.h"
#include "nq/wave/ui3d/WavePowerStage.h"

#include <cmath>
#include <functional>

namespace nq::wave::ui3d
{
namespace
{
namespace kit = plugins::ui3d;
using kit::Mat4;
using kit::Vec3;

// Pairs of radius and height, spun round the upright axis. The outline starts and ends at radius
// 0, which closes the bulb at both ends. It is 31 mm across at its widest, and with the tubes 56
// mm apart 25 mm stays free between them.
std::vector<kit::ProfilePoint> glassProfile()
{
    return { { 0.0f, 0.004f, false },   { 0.015f, 0.004f, false }, { 0.0155f, 0.012f, true }, { 0.0155f, 0.052f, true },
             { 0.0125f, 0.064f, true }, { 0.006f, 0.071f, true },  { 0.0f, 0.072f, false } };
}
} // namespace

void WavePowerStage::reset() noexcept
{
    // -1 equals no mode (0 to 2) and no glow step (0 to 8), so the next comparison is bound to see
    // a change.
    shownPowerMode = -1;
    glowLevel = -1;
}

void WavePowerStage::build (kit::Scene& scene, float px, float pz)
{
    // Returns the new node's index. The meshes have fixed sizes, so a plain name is enough as
    // cache key; a shape that took a parameter would need it in the name.
    const auto add = [&scene] (const std::string& key, const std::function<kit::MeshData()>& make, Vec3 at,
                               const kit::Material& material)
    {
        kit::Node node;
        node.mesh = kit::cachedMesh (key, make);
        node.world = Mat4::translation (at);
        node.material = material;
        scene.nodes.push_back (std::move (node));
        return static_cast<int> (scene.nodes.size()) - 1;
    };

    auto cover = kit::materials::metal (kit::linearFromSrgb (0x3a3d44), 0.4f);
    cover.surface = kit::Surface::brushed;

    // The three groups must follow each other without foreign nodes between them, since each one's
    // count is taken from where the next begins.
    powerGroups[0].first = static_cast<int> (scene.nodes.size());
    add (
        "wave/power-cover", [] { return kit::mesh::roundedBox (0.12f, 0.0024f, 0.034f, 0.001f, 2); },
        { px, 0.0612f, pz }, cover);
    for (const auto side : { -1.0f, 1.0f })
        kit::addPart (scene, kit::parts::screw (0.0022f),
                      Mat4::translation (px + 0.052f * side, 0.0624f, pz) * Mat4::rotationX (-wave::ui3d::halfPi));

    powerGroups[1].first = static_cast<int> (scene.nodes.size());
    add (
        "wave/heatsink",
        []
        {
            auto sink = kit::mesh::box (0.12f, 0.004f, 0.036f);
            const auto fin = kit::mesh::box (0.0022f, 0.022f, 0.036f);
            // Thirteen fins, 9 mm apart, from -0.054 to 0.054. Their centre height 0.013 is half
            // the base (0.002) plus half a fin (0.011), so they stand on the base. Merged into one
            // mesh, the heatsink takes a single node.
            for (int j = 0; j <= 12; ++j)
                sink.append (fin, Mat4::translation (-0.054f + 0.009f * static_cast<float> (j), 0.013f, 0.0f));
            return sink;
        },
        { px, 0.062f, pz }, kit::materials::metal (kit::linearFromSrgb (0x17181a), 0.45f));
    for (const auto side : { -1.0f, 1.0f })
        add (
            "wave/transistor-can", [] { return kit::mesh::cylinder (0.0095f, 0.0f, 0.008f, 28, 0.001f); },
            { px + 0.074f * side, 0.06f, pz }, kit::materials::metal ({ 0.62f, 0.63f, 0.65f }, 0.25f));

    powerGroups[2].first = static_cast<int> (scene.nodes.size());
    add (
        "wave/tube-deck", [] { return kit::mesh::roundedBox (0.12f, 0.0024f, 0.04f, 0.001f, 2); }, { px, 0.0612f, pz },
        cover);
    // Mostly transparent, so that the anode and heater inside stay visible, and without a shadow
    // that would darken them.
    auto glass = kit::materials::plastic ({ 0.85f, 0.9f, 0.92f }, 0.04f);
    glass.opacity = 0.22f;
    glass.castsShadow = false;
    for (size_t tube = 0; tube < 2; ++tube)
    {
        const auto tx = px + (tube == 0 ? -0.028f : 0.028f);
        add (
            "wave/tube-socket", [] { return kit::mesh::cylinder (0.0165f, 0.0f, 0.006f, 32, 0.001f); },
            { tx, 0.0624f, pz }, kit::materials::plastic (kit::linearFromSrgb (0x1a1410), 0.5f));
        // The anodes' indices are kept because `glow` rewrites their material later.
        glowNodes[tube] = add (
            "wave/tube-anode", [] { return kit::mesh::roundedBox (0.013f, 0.036f, 0.0085f, 0.002f, 2); },
            { tx, 0.0904f, pz }, kit::materials::metal ({ 0.16f, 0.16f, 0.17f }, 0.55f));
        add (
            "wave/tube-heater", [] { return kit::mesh::cylinder (0.0022f, 0.0f, 0.004f, 12, 0.0f); },
            { tx, 0.0694f, pz }, kit::materials::light ({ 1.0f, 0.42f, 0.1f }, 3.0f));
        add (
            "wave/tube-getter", [] { return kit::mesh::cylinder (0.006f, 0.0f, 0.0012f, 20, 0.0f); },
            { tx, 0.1144f, pz }, kit::materials::chrome());
        add (
            "wave/tube-glass", [] { return kit::mesh::lathe (glassProfile(), 36, false); }, { tx, 0.0624f, pz }, glass);
    }

    // Counts come from differences rather than from adding up calls, because `addPart` decides
    // itself how many nodes it appends.
    const auto end = static_cast<int> (scene.nodes.size());
    powerGroups[0].second = powerGroups[1].first - powerGroups[0].first;
    powerGroups[1].second = powerGroups[2].first - powerGroups[1].first;
    powerGroups[2].second = end - powerGroups[2].first;
}

bool WavePowerStage::show (kit::Scene& scene, int requested)
{
    // Out-of-range requests are clamped, so 7 shows the tubes.
    const auto mode = juce::jlimit (0, 2, requested);
    if (mode == shownPowerMode)
        return false;
    shownPowerMode = mode;
    // Forgetting the step makes the next `glow` write the light again after a change of mode.
    glowLevel = -1;
    for (int g = 0; g < 3; ++g)
    {
        const auto [first, count] = powerGroups[static_cast<size_t> (g)];
        for (int n = first; n < first + count; ++n)
            scene.nodes[static_cast<size_t> (n)].visible = g == mode;
    }
    return true;
}

std::pair<int, int> WavePowerStage::getGroup (int mode) const noexcept
{
    return powerGroups[static_cast<size_t> (juce::jlimit (0, 2, mode))];
}

// A load of 0.5 gives step 4 and 0.3 gives 2.4, rounded to 2; loads beyond 0 to 1 end at step 0 or
// 8.
int WavePowerStage::glowLevelFor (float load) noexcept { return juce::jlimit (0, 8, juce::roundToInt (8.0f * load)); }

bool WavePowerStage::glow (kit::Scene& scene, float load)
{
    // The anodes are hidden in the other modes, so a change there would cause a redraw with
    // nothing to see.
    if (shownPowerMode != 2)
        return false;
    const auto level = glowLevelFor (load);
    if (level == glowLevel)
        return false;
    glowLevel = level;
    // Step 0 gives 0.04, a faint rest glow, step 4 gives 0.49 and step 8 gives 0.94. Green and
    // blue are fixed fractions of the red, so the hue stays orange while the brightness changes.
    const auto f = 0.04f + 0.1125f * static_cast<float> (level);
    for (const auto node : glowNodes)
        if (node >= 0)
            scene.nodes[static_cast<size_t> (node)].material.emissive = { f, 0.22f * f, 0.04f * f };
    return true;
}
} // namespace nq::wave::ui3d
