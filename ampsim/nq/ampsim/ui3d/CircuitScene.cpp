#include "nq/ampsim/ui3d/CircuitScene.h"

#include "nq/ampsim/ui3d/SceneNodes.h"

#include "nq/ui3d/Materials.h"
#include "nq/ui3d/MeshCache.h"
#include "nq/ui3d/MeshGenerators.h"

namespace nq::ampsim::ui3d
{
namespace
{
using plugins::ui3d::Mat4;
using plugins::ui3d::Material;
using plugins::ui3d::Vec3;
namespace mesh = plugins::ui3d::mesh;
namespace materials = plugins::ui3d::materials;

Material chassisMaterial()
{
    auto m = materials::metal ({ 0.46f, 0.48f, 0.5f }, 0.42f);
    m.surface = plugins::ui3d::Surface::brushed;
    m.bump = 0.5f;
    return m;
}
} // namespace

void CircuitScene::place (const schematic::Component& part, const std::vector<plugins::ui3d::Piece>& pieces,
                          const plugins::ui3d::Mat4& placement, Vec3 centre, float radius)
{
    const auto first = plugins::ui3d::addPart (scene, pieces, placement);
    spots.push_back ({ juce::String (part.id), centre, radius, first, static_cast<int> (pieces.size()) });
}

void CircuitScene::build (const schematic::Description&)
{
    scene = {};
    spots.clear();
    glows.clear();
    labels.clear();
    glowCache.clear();
    boardWidth = 0.1f;

    const float c = 0.1f, length = 0.15f, middle = 0.05f;
    const auto chassis = chassisMaterial();
    appendNode (scene, ownMesh (mesh::box (length, 0.002f, 0.22f)), chassis, Mat4::translation (middle, -0.001f, -0.02f));
    const auto wall = ownMesh (mesh::box (length, 0.05f, 0.002f));
    appendNode (scene, wall, chassis, Mat4::translation (middle, 0.023f, 0.09f));
    appendNode (scene, wall, chassis, Mat4::translation (middle, 0.023f, -0.13f));
    appendNode (scene, ownMesh (mesh::rod ({ 0.004f, 0.0135f, 0.035f }, { c - 0.004f, 0.0135f, 0.035f }, 0.0009f, 8)),
                materials::metal ({ 0.85f, 0.42f, 0.22f }, 0.3f), {});
    rowCount = 1;

    Material bench;
    bench.baseColour = { 0.075f, 0.05f, 0.032f };
    bench.roughness = 0.5f;
    bench.surface = plugins::ui3d::Surface::woodFloor;
    bench.surfaceScale = 0.1f;
    bench.castsShadow = false;
    appendNode (scene, plugins::ui3d::cachedMesh ("bench", []
                                                  { return mesh::floorPlane (6.0f, 6.0f); }),
                bench,
                Mat4::translation (boardWidth / 2.0f, -0.0025f, 0.0f));
    scene.background = { 0.012f, 0.012f, 0.014f };
    scene.occlusionRadius = 0.006f;
    scene.bloomStrength = 0.7f;

    const auto selection = selectedId;
    selectedId = {};
    setSelected (selection);
}
} // namespace nq::ampsim::ui3d
