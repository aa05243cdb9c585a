/*
 * Builds circuit scenes from small hand-made descriptions and checks the nodes, spots, labels and
 * glow links that come out, then checks the part models on their own. The helpers part, stage and
 * describe turn short lists into a description, build turns that into public vectors, and the
 * tests read those vectors directly. Spots and glow links refer to nodes by index, so a test looks
 * them up again after a rebuild. Meshes are compared as shared objects from the mesh cache.
 * Selection and activity both write to the same emissive colours, which is why their order matters
 * in the later tests.
 */
#include "nq/ampsim/ui3d/CircuitScene.h"
#include "nq/ampsim/ui3d/electronics/Electronics.h"

#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/Textures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
namespace ui3d = nq::plugins::ui3d;
namespace electronics = nq::ampsim::ui3d::electronics;
namespace schematic = nq::ampsim::schematic;
using nq::ampsim::CircuitActivity;
using nq::ampsim::ui3d::CircuitScene;
using PartKind = schematic::Kind;
using PartPlace = schematic::Place;
using ui3d::Vec3;

// Uses the id as the name too and leaves count and choices at their defaults. A test that needs
// four tubes or a rectifier type sets those on the returned copy.
schematic::Component part (const juce::String& id, PartKind kind, PartPlace place = PartPlace::none, double value = 0.0)
{
    schematic::Component c;
    c.id = id;
    c.name = id;
    c.kind = kind;
    c.place = place;
    c.value = value;
    return c;
}

/** A description whose sections hold the given parts in order. */
schematic::Description describe (const std::vector<std::vector<schematic::Component>>& sections)
{
    // Components go into one flat list and a section holds only indices into it. Sections of two
    // and three parts therefore get the indices 0, 1 and 2, 3, 4.
    schematic::Description d;
    for (size_t s = 0; s < sections.size(); ++s)
    {
        schematic::Section section;
        section.id = "s" + juce::String (static_cast<int> (s));
        section.title = "Section " + juce::String (static_cast<int> (s));
        for (const auto& c : sections[s])
        {
            // The list's size before the push is the index the component is about to get, so this
            // has to run before the next line; after it the index would be one too high.
            section.components.push_back (static_cast<int> (d.components.size()));
            d.components.push_back (c);
        }
        d.sections.push_back (section);
    }
    return d;
}

/** A preamp stage: tube, plate and cathode resistors, cathode and coupling capacitors. */
std::vector<schematic::Component> stage (const juce::String& prefix)
{
    return { part (prefix + "V", PartKind::tube),
             part (prefix + "Ra", PartKind::resistor, PartPlace::plateResistor, 100e3),
             part (prefix + "Rk", PartKind::resistor, PartPlace::cathodeResistor, 1.5e3),
             part (prefix + "Ck", PartKind::capacitor, PartPlace::cathodeCapacitor, 22e-6),
             part (prefix + "Cc", PartKind::capacitor, PartPlace::couplingCapacitor, 22e-9) };
}

// One component can own several spots, as a power tube with a count of 4 does, so this counts
// matches where a search would stop at the first. An unknown id gives 0.
int spotCount (const CircuitScene& scene, const juce::String& id)
{
    return static_cast<int> (
        std::count_if (scene.spots.begin(), scene.spots.end(), [&id] (const auto& s) { return s.id == id; }));
}

TEST (CircuitScene, AnEmptyDescriptionGivesTheBareChassis)
{
    CircuitScene scene;
    scene.build ({});
    // The five are three chassis nodes, the ground bus and the bench. The bus sits at index 3,
    // which the bounds check below relies on.
    EXPECT_EQ (scene.scene.nodes.size(), 5u);
    EXPECT_FLOAT_EQ (scene.boardWidth, 0.1f);
    EXPECT_EQ (scene.rowCount, 1);
    EXPECT_TRUE (scene.spots.empty());
    EXPECT_TRUE (scene.glows.empty());
    EXPECT_TRUE (scene.labels.empty());
    ui3d::Vec3 lo, hi;
    // The bus stops 0.004 short of both board ends, so on the fallback width of 0.1 it ends at 0.1
    // - 0.004 = 0.096.
    scene.scene.nodes[3].mesh->bounds (lo, hi);
    EXPECT_NEAR (lo.x, 0.004f, 1e-3f) << "ground bus from 0.004";
    EXPECT_NEAR (hi.x, 0.096f, 1e-3f) << "to 0.096";
}

TEST (CircuitScene, LongCircuitsBreakIntoTwoRowsOnce)
{
    // Fourteen resistors make a section 0.02 + 0.021 x 14 = 0.314 wide.
    std::vector<schematic::Component> wide;
    for (int i = 0; i < 14; ++i)
        wide.push_back (part ("R" + juce::String (i), PartKind::resistor, PartPlace::none, 1000.0));
    // The copies get ids of their own because spots and the selection are looked up by id. Their
    // widths stay the same, so the three sections come to 3 x 0.314 = 0.942.
    auto third = wide;
    for (auto& c : third)
        c.id = "x" + c.id;
    auto second = wide;
    for (auto& c : second)
        c.id = "y" + c.id;
    CircuitScene scene;
    scene.build (describe ({ wide, second, third }));
    // 0.942 is too long for one row: the first two sections stay in row 0 and the third opens row
    // 1, whose label lies 0.27 lower in z, at -0.18.
    EXPECT_EQ (scene.rowCount, 2);
    ASSERT_EQ (scene.labels.size(), 3u);
    EXPECT_NEAR (scene.labels[0].anchor.z, 0.09f, 1e-6f);
    EXPECT_NEAR (scene.labels[2].anchor.z, 0.09f - 0.27f, 1e-6f);
    EXPECT_NEAR (scene.labels[2].anchor.x, 0.314f / 2.0f, 1e-5f) << "the third section starts row 1 at x 0";
    // The camera's reach grows with the rows. One row allows -0.13, as the framing test checks,
    // and the second adds its 0.27.
    EXPECT_NEAR (scene.getCameraLimits().minTarget.z, -0.40f, 1e-6f);

    // Short circuits stay in one row however many sections they have.
    std::vector<std::vector<schematic::Component>> many (7); // 7 x 0.08 = 0.56
    CircuitScene one;
    one.build (describe (many));
    // An empty section still takes 0.08 of the board. Seven of them fit one row where three wide
    // ones did not, so the total width decides, not the number of sections.
    EXPECT_EQ (one.rowCount, 1);
    EXPECT_EQ (one.glows.size(), 6u) << "one signal wire into each later section";
}

TEST (CircuitScene, TubesRectifiersAndTransformersFindTheirPlaces)
{
    auto power = part ("V5", PartKind::powerTube);
    power.count = 4;
    // A rectifier's value is an index into its choices: 1 picks Silicon and 0 picks GZ34. The copy
    // below keeps the same choices, so the value alone turns it from a diode into a tube.
    auto silicon = part ("rect1", PartKind::rectifier, PartPlace::none, 1.0);
    silicon.choices = { "GZ34", "Silicon" };
    auto gz34 = silicon;
    gz34.id = "rect2";
    gz34.value = 0.0;
    CircuitScene scene;
    scene.build (describe (
        { { power }, { silicon, gz34 }, { part ("OT", PartKind::transformer), part ("OT2", PartKind::transformer) } }));
    EXPECT_EQ (spotCount (scene, "V5"), 4);
    EXPECT_NEAR (scene.labels[0].anchor.x, 0.21f / 2.0f, 1e-5f) << "0.01 + 0.05 x 4 wide";
    EXPECT_FLOAT_EQ (
        std::find_if (scene.spots.begin(), scene.spots.end(), [] (auto& s) { return s.id == "rect1"; })->radius, 0.008f)
        << "a silicon rectifier is a diode on the board";
    EXPECT_FLOAT_EQ (
        std::find_if (scene.spots.begin(), scene.spots.end(), [] (auto& s) { return s.id == "rect2"; })->radius, 0.03f)
        << "a GZ34 is a power-size tube";
    // OT and OT2 have the same kind and the same section but get spots of 0.04 and 0.009, so the
    // kind alone does not settle a transformer's place.
    EXPECT_FLOAT_EQ (
        std::find_if (scene.spots.begin(), scene.spots.end(), [] (auto& s) { return s.id == "OT"; })->radius, 0.04f);
    EXPECT_FLOAT_EQ (
        std::find_if (scene.spots.begin(), scene.spots.end(), [] (auto& s) { return s.id == "OT2"; })->radius, 0.009f);
    // Each tube's glow link points at its heater and plates, the model's last two pieces.
    const auto heater = ui3d::cachedMesh ("el-tube-power-heater", [] { return ui3d::MeshData {}; });
    // The lookups come after build, when the keys already hold the real meshes. The empty builder
    // is only there to satisfy the call, and the comparison below is between shared objects, not
    // shapes.
    const auto plates = ui3d::cachedMesh ("el-tube-power-plates", [] { return ui3d::MeshData {}; });
    // Signal wires between sections have a negative heater node and are passed over. The four
    // power tubes and the GZ34 make five links; the silicon rectifier adds none.
    int links = 0;
    for (const auto& link : scene.glows)
        if (link.heaterNode >= 0)
        {
            EXPECT_EQ (scene.scene.nodes[static_cast<size_t> (link.heaterNode)].mesh, heater);
            EXPECT_EQ (scene.scene.nodes[static_cast<size_t> (link.plateNode)].mesh, plates);
            ++links;
        }
    EXPECT_EQ (links, 5);
}

TEST (CircuitScene, TubesWithoutRearLugsGetStubWires)
{
    // The lone tube has no resistors or capacitors whose lugs its pins could reach, while the full
    // stage brings them along.
    CircuitScene bare, wired;
    bare.build (describe ({ { part ("V1", PartKind::tube) } }));
    wired.build (describe ({ stage ("a") }));
    // Bare: chassis 3 + bus + bench, the tube's seven pieces and two stubs.
    EXPECT_EQ (bare.scene.nodes.size(), 5u + 7u + 2u);
    // Wires are picked out by net colour together with a surface scale of 0.12, so a part that
    // merely shares the colour is not counted.
    const auto wires = [] (const CircuitScene& s, Vec3 colour)
    {
        return std::count_if (s.scene.nodes.begin(), s.scene.nodes.end(),
                              [colour] (const auto& n)
                              { return n.material.baseColour == colour && n.material.surfaceScale == 0.12f; });
    };
    // These are the two stubs from the node count above, one on the plate and one on the grid.
    EXPECT_EQ (wires (bare, CircuitScene::netColour (CircuitScene::Net::plate)), 1);
    EXPECT_EQ (wires (bare, CircuitScene::netColour (CircuitScene::Net::grid)), 1);
    // Wired: pins to the plate and cathode lugs (two plate lugs daisy-chained).
    EXPECT_EQ (wires (wired, CircuitScene::netColour (CircuitScene::Net::plate)), 2);
    EXPECT_EQ (wires (wired, CircuitScene::netColour (CircuitScene::Net::cathode)), 2);
}

TEST (CircuitScene, BuildingTwiceGivesTheSameNodes)
{
    const auto description = describe ({ stage ("a"), stage ("b"), { part ("Vol", PartKind::potentiometer) } });
    CircuitScene first, second;
    first.build (description);
    second.build (description);
    // The repeated build must start from nothing. If it appended, this scene would hold twice the
    // nodes, and the size check would end the test before the loop indexes both lists.
    second.build (description);
    ASSERT_EQ (first.scene.nodes.size(), second.scene.nodes.size());
    for (size_t i = 0; i < first.scene.nodes.size(); ++i)
    {
        // Comparing the bytes is stricter than comparing floats within a tolerance: even 0.0
        // against -0.0 would count as a difference.
        EXPECT_EQ (std::memcmp (first.scene.nodes[i].world.m, second.scene.nodes[i].world.m, sizeof (float) * 16), 0)
            << i;
        EXPECT_EQ (first.scene.nodes[i].material.baseColour, second.scene.nodes[i].material.baseColour) << i;
    }
}

TEST (CircuitScene, SelectionTintsOpaqueNodesAndReportsChanges)
{
    CircuitScene scene;
    scene.build (describe ({ stage ("a") }));
    // An empty id means no selection, which is how a fresh scene starts, so nothing changes.
    // Naming aV twice gives false the second time for the same reason.
    EXPECT_FALSE (scene.setSelected ({}));
    EXPECT_TRUE (scene.setSelected ("aV"));
    EXPECT_FALSE (scene.setSelected ("aV"));
    // This refers into the scene's spots, so it may be used only until the rebuild further down. A
    // spot covers the nodes from firstNode up to firstNode + nodeCount.
    const auto& spot = *std::find_if (scene.spots.begin(), scene.spots.end(), [] (auto& s) { return s.id == "aV"; });
    // The highlight is added to whatever a piece already emits. A heater at rest has 1.2 in x, so
    // the loop asks for at least 0.55 and not for exactly that.
    int tinted = 0, glass = 0;
    for (int i = spot.firstNode; i < spot.firstNode + spot.nodeCount; ++i)
    {
        const auto& m = scene.scene.nodes[static_cast<size_t> (i)].material;
        if (m.opacity < 0.999f)
        {
            EXPECT_EQ (m.emissive, Vec3 {}) << "glass is never tinted";
            ++glass;
        }
        else if (m.emissive.x >= 0.55f)
            ++tinted;
    }
    EXPECT_EQ (glass, 1);
    EXPECT_EQ (tinted, spot.nodeCount - 1);
    EXPECT_TRUE (scene.setSelected ({}));
    // The last two nodes are the heater and the plates. They are left out because the heater glows
    // at rest and would not return to zero.
    for (int i = spot.firstNode; i < spot.firstNode + spot.nodeCount - 2; ++i)
        EXPECT_NEAR (ui3d::length (scene.scene.nodes[static_cast<size_t> (i)].material.emissive), 0.0f, 1e-6f) << i;

    // A rebuild keeps the selection.
    scene.setSelected ("aRa");
    scene.build (describe ({ stage ("a") }));
    EXPECT_EQ (scene.selectedId, "aRa");
    // The spot is searched for again because the rebuild made new ones. A resistor emits nothing
    // of its own, so its x is exactly the highlight's 0.55.
    const auto& ra = *std::find_if (scene.spots.begin(), scene.spots.end(), [] (auto& s) { return s.id == "aRa"; });
    EXPECT_NEAR (scene.scene.nodes[static_cast<size_t> (ra.firstNode)].material.emissive.x, 0.55f, 1e-6f);
}

TEST (CircuitScene, ActivityStepsAndASelectedTubeNeverGlowsNegative)
{
    CircuitScene scene;
    scene.build (describe ({ stage ("a"), stage ("b") }));
    // The second stage lies in section s1, so this is the glow link of tube bV. The two lambdas
    // read through the reference on each call and must not be called after the rebuild near the
    // end.
    const auto& link = *std::find_if (scene.glows.begin(), scene.glows.end(),
                                      [] (auto& g) { return g.heaterNode >= 0 && g.sectionId == "s1"; });
    const auto heater = [&] { return scene.scene.nodes[static_cast<size_t> (link.heaterNode)].material.emissive; };
    const auto plate = [&] { return scene.scene.nodes[static_cast<size_t> (link.plateNode)].material.emissive; };

    CircuitActivity activity;
    // A section that is absent from the activity counts as being at rest, so an empty activity
    // changes nothing.
    EXPECT_FALSE (scene.setActivity (activity)) << "all at rest after a build";
    struct Case
    {
        float level, drive;
        float heaterX, plateX;
    };
    // The heater shows 1.2 + 4 x level and the plates 1.6 x drive, after clamping to 0..1 and
    // stepping. Level 1.7 clamps to 1 and gives 5.2; level 0.35 steps to 0.4 and gives 2.8. Drive
    // 0.5 steps to 0.4, and 0.1 steps to 0.
    for (const auto& c : { Case { 1.7f, 0.5f, 5.2f, 1.6f * 0.4f }, Case { -0.2f, 1.2f, 1.2f, 1.6f },
                           Case { 0.35f, 0.1f, 1.2f + 1.6f, 0.0f } })
    {
        activity.sections["s1"] = { c.level, c.drive };
        EXPECT_TRUE (scene.setActivity (activity));
        EXPECT_NEAR (heater().x, c.heaterX, 1e-5f) << c.level;
        EXPECT_NEAR (plate().x, c.plateX, 1e-5f) << c.drive;
        EXPECT_FALSE (scene.setActivity (activity)) << "the same steps again";
    }

    // Select the tube, let its activity move a step, deselect: the plates hold exactly the
    // activity's value, never the highlight's negative.
    EXPECT_TRUE (scene.setSelected ("bV"));
    activity.sections["s1"] = { 0.5f, 0.6f };
    EXPECT_TRUE (scene.setActivity (activity));
    // The activity writes its own 0.96 and the highlight comes on top, 1.51 in all. Without that
    // addition, deselecting would take off 0.55 that was never put on.
    EXPECT_NEAR (plate().x, 1.6f * 0.6f + 0.55f, 1e-5f) << "the selected tube keeps its highlight";
    EXPECT_TRUE (scene.setSelected ({}));
    EXPECT_NEAR (plate().x, 1.6f * 0.6f, 1e-5f);
    // The plates' colour has the proportions 1.6 : 0.16 : 0.032, so the small y and z channels
    // would show a leftover of the highlight first.
    EXPECT_NEAR (plate().y, 0.16f * 0.6f, 1e-5f);
    EXPECT_NEAR (plate().z, 0.032f * 0.6f, 1e-5f);
    EXPECT_NEAR (heater().x, 1.2f + 4.0f * 0.5f, 1e-5f);

    // Active at the first activity after a build, which re-applies the selection: a weak drive
    // is written below the highlight and must not go negative when deselected.
    scene.setSelected ("bV");
    scene.build (describe ({ stage ("a"), stage ("b") }));
    // Drive 0.2 gives 1.6 x 0.2 = 0.32, less than the highlight's 0.55. Taking the highlight off a
    // bare 0.32 would leave -0.23.
    activity.sections["s1"] = { 0.5f, 0.2f };
    EXPECT_TRUE (scene.setActivity (activity));
    EXPECT_TRUE (scene.setSelected ({}));
    // The links are searched afresh because the rebuild replaced them.
    for (const auto& g : scene.glows)
        if (g.plateNode >= 0 && g.sectionId == "s1")
        {
            const auto e = scene.scene.nodes[static_cast<size_t> (g.plateNode)].material.emissive;
            EXPECT_NEAR (e.x, 1.6f * 0.2f, 1e-5f);
            EXPECT_GE (std::min ({ e.x, e.y, e.z }), 0.0f);
        }
}

TEST (CircuitScene, FramingLimitsAndPicking)
{
    CircuitScene scene;
    // No build runs here: the board width and later the spots are set by hand, so the numbers
    // depend on nothing else. Both the framing width and the camera's right limit are the board
    // plus 0.05.
    scene.boardWidth = 0.3f;
    const auto whole = scene.getFraming (false);
    EXPECT_NEAR (whole.centre.x, 0.15f, 1e-6f);
    EXPECT_NEAR (whole.centre.y, 0.015f, 1e-6f);
    EXPECT_NEAR (whole.centre.z, -0.02f, 1e-6f);
    EXPECT_NEAR (whole.width, 0.35f, 1e-6f);
    EXPECT_NEAR (whole.height, 0.2312800f, 1e-6f);
    EXPECT_NEAR (scene.getCameraLimits().minTarget.z, -0.13f, 1e-6f);
    EXPECT_NEAR (scene.getCameraLimits().maxTarget.x, 0.35f, 1e-6f);

    // The ray runs down -z from the origin. It passes through the centre of "far" at distance 1,
    // and 0.009 beside the centre of "near" at 0.5, just inside its 0.01 radius. "tie" differs
    // from "near" only in its id.
    scene.spots = { { "far", { 0, 0, -1.0f }, 0.5f, 0, 0 },
                    { "near", { 0.009f, 0, -0.5f }, 0.01f, 0, 0 },
                    { "tie", { 0.009f, 0, -0.5f }, 0.01f, 0, 0 } };
    EXPECT_EQ (scene.componentAt ({ {}, { 0, 0, -1 } }), "near")
        << "nearer along the ray, though further from it; ties keep the first";
    // Looking along +z the spots are all behind the origin, and a spot behind the ray is not a
    // hit.
    EXPECT_EQ (scene.componentAt ({ {}, { 0, 0, 1 } }), "");
    // The nines are a marker: a failed lookup has to leave the caller's vector as it was.
    Vec3 position { 9, 9, 9 };
    EXPECT_FALSE (scene.getComponentPosition ("none", position));
    EXPECT_EQ (position, (Vec3 { 9, 9, 9 }));
    EXPECT_TRUE (scene.getComponentPosition ("far", position));
    EXPECT_EQ (position, (Vec3 { 0, 0, -1.0f }));
    EXPECT_EQ (scene.getFramingFor ("far").centre, (Vec3 { 0, 0, -1.0f }));
    EXPECT_FLOAT_EQ (scene.getFramingFor ("far").width, 0.16f);
    // An id without a spot falls back to the framing of the whole board.
    EXPECT_EQ (scene.getFramingFor ("unknown").centre, whole.centre);
}

TEST (Electronics, PieceCountsAndSharedMeshes)
{
    struct Case
    {
        const char* name;
        electronics::Pieces pieces;
        size_t count;
    };
    // The capacitor values sit on the borders between types: 0.99 nF is still ceramic, 1 nF is
    // already film and 1 uF already electrolytic, so the lower limits are inclusive.
    const Case cases[] = {
        { "resistor", electronics::resistor (4700), 7 },
        { "ceramic", electronics::capacitor (9.9e-10), 3 },
        { "film", electronics::capacitor (1e-9), 3 },
        { "elko", electronics::capacitor (1e-6), 4 },
        { "inductor", electronics::inductor(), 3 },
        { "diode", electronics::diode(), 4 },
        { "transistor", electronics::transistor(), 4 },
        { "opamp", electronics::opAmp(), 2 },
        { "switch", electronics::miniSwitch (true), 2 },
        { "terminal", electronics::supplyTerminal(), 2 },
        { "tag", electronics::valueTag(), 3 },
        { "pot", electronics::potentiometer(), 8 },
        { "transformer", electronics::transformer(), 4 },
        { "power tube", electronics::tube (true), 8 },
        { "small tube", electronics::tube (false), 7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.pieces.size(), c.count) << c.name;

    // Two resistors share every mesh; only the band materials differ.
    const auto a = electronics::resistor (4700), b = electronics::resistor (100);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ (a[i].mesh, b[i].mesh) << i;
    // A resistor's seven pieces are the body at 0, four bands at 1 to 4 and two leads, hence the
    // offset of 1.
    const auto band = [] (const electronics::Pieces& r, int k)
    { return r[static_cast<size_t> (1 + k)].material.baseColour; };
    const auto linear = [] (juce::uint32 argb) { return ui3d::linearFromSrgb (argb & 0xffffffu); };
    // 4700 is 47 x 10^2, so the bands read 4, 7 and 2, followed by the gold tolerance band.
    EXPECT_EQ (band (a, 0), linear (0xfff2d21b)) << "yellow";
    EXPECT_EQ (band (a, 1), linear (0xff8a3fc0)) << "violet";
    EXPECT_EQ (band (a, 2), linear (0xffd0312d)) << "red";
    EXPECT_EQ (band (a, 3), linear (0xffc9a227)) << "gold";
    // 995 rounds to two digits as 99.5, which becomes 100 and has to carry: the bands show 10 x
    // 10^2, not a first digit of ten.
    const auto r995 = electronics::resistor (995);
    EXPECT_EQ (band (r995, 0), linear (0xff7a4a1e)) << "brown";
    EXPECT_EQ (band (r995, 1), linear (0xff1a1a1a)) << "black";
    EXPECT_EQ (band (r995, 2), linear (0xffd0312d)) << "red";

    // Electrolytics by radius key; tubes end with heater then plates.
    for (const auto& [farads, key] : { std::pair { 1e-6, "el-elko-449" },
                                       { 100e-6, "el-elko-799" },
                                       { 1e-3, "el-elko-949" },
                                       { 1.0, "el-elko-949" } })
        EXPECT_EQ (electronics::capacitor (farads)[0].mesh, ui3d::cachedMesh (key, [] { return ui3d::MeshData {}; }))
            << key;
    // The keys above also show a ceiling: 1 mF and 1 F share the mesh 949, so the can stops
    // growing.
    EXPECT_NEAR (electronics::capacitor (1e-6)[0].placement.translationPart().y, 0.0053f, 1e-6f);
    const auto elko = electronics::capacitor (100e-6);
    ui3d::Vec3 leadLo, leadHi;
    elko[2].mesh->bounds (leadLo, leadHi);
    EXPECT_NEAR (leadHi.z, -0.015f, 5e-4f) << "lead a ends at the sleeve's end";
    for (const bool power : { true, false })
    {
        const auto tube = electronics::tube (power);
        const std::string name = power ? "el-tube-power" : "el-tube-small";
        EXPECT_EQ (tube[tube.size() - 2].mesh, ui3d::cachedMesh (name + "-heater", [] { return ui3d::MeshData {}; }));
        EXPECT_EQ (tube.back().mesh, ui3d::cachedMesh (name + "-plates", [] { return ui3d::MeshData {}; }));
        // A power tube has one more piece ahead of these two, which shifts the indices by one.
        // Both places use one mesh, so only the height tells lower from upper.
        const auto lower = tube[power ? 2u : 1u], upper = tube[power ? 3u : 2u];
        EXPECT_EQ (lower.mesh, upper.mesh);
        EXPECT_NEAR (lower.placement.translationPart().y, power ? 0.028f : 0.012f, 1e-6f);
        EXPECT_NEAR (upper.placement.translationPart().y, power ? 0.0655f : 0.0395f, 1e-6f);
    }
    // Every two-lead part's leads end on the turret tops.
    for (const auto& pieces :
         { electronics::resistor (1), electronics::capacitor (1e-12), electronics::capacitor (1e-8),
           electronics::capacitor (47e-6), electronics::inductor(), electronics::diode() })
    {
        // Leads are the last two pieces, first the one towards -z and then the one towards +z.
        // They end 0.056 apart whatever the part, so parts can be swapped on the same pair of
        // turrets.
        ui3d::Vec3 lo, hi;
        pieces[pieces.size() - 2].mesh->bounds (lo, hi);
        EXPECT_NEAR (lo.z, -0.028f, 1e-3f);
        pieces.back().mesh->bounds (lo, hi);
        EXPECT_NEAR (hi.z, 0.028f, 1e-3f);
    }
}
} // namespace
