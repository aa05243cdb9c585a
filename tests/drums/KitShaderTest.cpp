/*
 * Passes kit scenes through fillSharedScene and checks the shared scene it fills: nodes matched by
 * index, light and shadow settings, the shader and the list of uniforms. One shared scene is
 * refilled by every call, so the checks also prove that a call replaces what the last one left,
 * down to an empty kit that must clear the nodes.
 */
#include "EditorFixtures.h"

#include "nq/drums/ui3d/KitShader.h"

namespace
{
using namespace nq::drums::ui3d;
namespace ui3d = nq::plugins::ui3d;

TEST (KitSharedScene, TranslatesNodesSettingsAndUniforms)
{
    KitLook look;
    look.pieces[0].port = true;
    const auto kit = buildKitScene (look);
    ui3d::Scene shared;
    // A leftover from an earlier fill. The exact list of names below would fail if the uniforms
    // were appended to instead of replaced.
    shared.uniforms.push_back ({ "stale", 1, { 1 } });
    fillSharedScene (kit, shared, ui3d::Quality::medium);

    ASSERT_EQ (shared.nodes.size(), kit.nodes.size());
    int cutouts = 0;
    for (std::size_t i = 0; i < kit.nodes.size(); ++i)
    {
        EXPECT_EQ (shared.nodes[i].mesh, kit.nodes[i].mesh); // shared, not copied
        EXPECT_TRUE (shared.nodes[i].material.doubleSided);
        EXPECT_EQ (shared.nodes[i].material.custom, kit.nodes[i].material.custom);
        if (shared.nodes[i].material.cutout)
        {
            ++cutouts;
            EXPECT_STREQ (kit.nodes[i].material.name, "resonant");
        }
    }
    // The look has a port on piece 0, and that alone makes a head a cutout; the default look
    // further down yields none.
    EXPECT_EQ (cutouts, 1);
    EXPECT_EQ (shared.shader, kitShader());
    EXPECT_NEAR (shared.shadowCentre.x, -0.05f, 1e-6f);
    EXPECT_NEAR (shared.shadowCentre.y, 0.45f, 1e-6f);
    EXPECT_NEAR (shared.shadowCentre.z, 0.28f, 1e-6f);
    EXPECT_NEAR (shared.shadowRadius, 2.0f, 1e-6f);
    EXPECT_NEAR (ui3d::length (shared.keyDirection), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ (shared.exposure, 0.82f);
    EXPECT_EQ (shared.occlusionStrength, 0.0f);

    std::vector<std::string> names;
    for (const auto& uniform : shared.uniforms)
        names.push_back (uniform.name);
    // The order is part of the check, because the lines below reach uLightPos as index 0 and uTaps
    // as index 9.
    EXPECT_EQ (names, (std::vector<std::string> { "uLightPos", "uLightSize", "uLightColour", "uRoomLow", "uRoomHigh",
                                                  "uRug", "uAccent", "uShadowRadius", "uTopRadius", "uTaps" }));
    EXPECT_EQ (shared.uniforms[0].elementCount(), 3);
    EXPECT_EQ (shared.uniforms[9].values, std::vector<float> { 12.0f });
    fillSharedScene (kit, shared, ui3d::Quality::low);
    // uTaps follows the quality: 12 at medium, 5 at low.
    EXPECT_EQ (shared.uniforms[9].values, std::vector<float> { 5.0f });

    // Without the port no head is cut out; an empty kit scene still gets shader and uniforms.
    fillSharedScene (buildKitScene (KitLook {}), shared, ui3d::Quality::high);
    for (const auto& node : shared.nodes)
        EXPECT_FALSE (node.material.cutout);
    fillSharedScene (Scene {}, shared, ui3d::Quality::high);
    EXPECT_TRUE (shared.nodes.empty());
    EXPECT_EQ (shared.uniforms.size(), 10u);
    EXPECT_NE (shared.shader, nullptr);
}
} // namespace
