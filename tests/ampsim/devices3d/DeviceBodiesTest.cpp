/*
 * Checks how amp looks are chosen and how amps, pedals and rack units are built as 3D devices,
 * from body sizes and trim to controls, printed faces and camera framings. A test makes a rig and
 * an asset library, hands both to a DeviceScene and calls one of its build methods, which replaces
 * the device that was there. Later builds on the same scene are used on purpose, to show that
 * nothing of the earlier device stays. Parts with a cache key are found by their shared mesh,
 * others by position, size or material. Lengths are in metres, while controls use the face's own
 * units.
 */
#include "DeviceFixtures.h"

#include "nq/ampsim/BundledContent.h"
#include "nq/ampsim/ui3d/AmpLook.h"

#include "nq/plugins/ui3d/MeshCache.h"
#include "nq/plugins/ui3d/Textures.h"

#include <set>

namespace
{
using namespace nq::ampsim::devices3d::test;
using nq::ampsim::AmpModel;
using nq::ampsim::ui3d::AmpLook;
using nq::ampsim::ui3d::DeviceScene;

// Only the id is filled in, which is what picks the look's row; the layout fallback comes from the
// face passed alongside.
AmpModel modelWithId (const juce::String& id)
{
    AmpModel model;
    model.id = id;
    return model;
}

/** Nodes whose mesh is the cached one under the key (the same shared object). */
int countMesh (const DeviceScene& device, const std::string& key)
{
    // Nodes match by sharing the object, not by having an equal shape, so a key that no node uses
    // gives 0.
    const auto mesh = ui3d::cachedMesh (key, [] { return ui3d::MeshData {}; });
    int count = 0;
    for (const auto& node : device.getScene().nodes)
        count += node.mesh == mesh ? 1 : 0;
    return count;
}

TEST (AmpLooks, RowsOfTheTableAndTheDefaults)
{
    // The combo flag is an input and the fields after it are expected results. A height of 0 means
    // the look sets none, and a piping colour of 0 is fully transparent, meaning no piping.
    struct Case
    {
        const char* id;
        bool combo;
        int layout;
        const char* front;
        const char* corners;
        float height;
        juce::uint32 piping;
    };
    // The flag matters only for an id without a row: "no-such-amp" becomes a head or a combo-front
    // by it. A row's layout wins over the flag, so "nq-brit-hot-50" stays a head with the flag set
    // and "nq-studio-clean-40" a combo-front without it.
    for (const auto& c :
         { Case { "no-such-amp", false, AmpLook::head, "tolex", "plastic", 0.0f, 0 },
           Case { "no-such-amp", true, AmpLook::comboFront, "cloth", "plastic", 0.0f, 0 },
           Case { "nq-brit-hot-50", true, AmpLook::head, "tolex", "plastic", 0.0f, 0xffc9a54a },
           Case { "nq-doom-80", false, AmpLook::head, "cloth", "metal", 0.0f, 0xff8a9a6a },
           Case { "nq-studio-clean-40", false, AmpLook::comboFront, "cloth", "none", 0.46f, 0xffb08d57 },
           Case { "nq-tight-modern-100", false, AmpLook::head, "mesh", "metal", 0.0f, 0 },
           Case { "tweed-59", true, AmpLook::comboTop, "cloth", "none", 0.58f, 0 } })
    {
        SCOPED_TRACE (c.id);
        const auto look = AmpLook::forModel (c.id, c.combo);
        EXPECT_EQ (look.layout, c.layout);
        EXPECT_EQ (look.front, c.front);
        EXPECT_EQ (look.corners, c.corners);
        EXPECT_FLOAT_EQ (look.height, c.height);
        EXPECT_EQ (look.piping.getARGB(), c.piping);
    }
    EXPECT_EQ (AmpLook::forModel ("nq-doom-80", false).frontColour.getARGB(), 0xff1c261fu);
}

TEST (AmpLooks, EveryBuiltInModelHasItsOwnRowAndCombosGoToComboFaces)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    const auto table = juce::JSON::parse (nq::ampsim::bundledText ("looks_amps_json").value_or (""));
    // This has to stop the test when the text is missing or does not parse, because the next line
    // follows the object pointer, which is null for anything but an object.
    ASSERT_TRUE (table["amps"].isObject());
    EXPECT_EQ (table["amps"].getDynamicObject()->getProperties().size(), 24);
    int withRow = 0;
    for (const auto& model : rig.amp().getModels())
    {
        // The "custom" model is not one of the table's amps and is left out of the count.
        if (model.id == "custom")
            continue;
        SCOPED_TRACE (model.id.toStdString());
        EXPECT_TRUE (table["amps"].hasProperty (model.id));
        withRow += table["amps"].hasProperty (model.id) ? 1 : 0;
        // The form stated by the face asset is compared with the layout from the table, two
        // separate sources that have to agree. Combo-front and combo-top both count as combo.
        const bool comboFace = assets.getAssetInfo ("amp-face/" + model.id)["style"]["form"].toString() == "combo";
        EXPECT_EQ (AmpLook::forModel (model.id, comboFace).layout != AmpLook::head, comboFace);
    }
    // The table has 24 rows and 24 models find theirs, so no row is left over under an id that no
    // model uses.
    EXPECT_EQ (withRow, 24);
}

TEST (AmpBodies, ComboAndHeadHeightsFollowTheLook)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);

    // "blackface-lantern" is a combo-front 0.40 high.
    device.buildAmp (modelWithId ("blackface-lantern"), face ("amp-face/combo", {}));
    ASSERT_EQ (device.getLook().layout, AmpLook::comboFront);
    // The cabinet stands 0.012 above the ground, which puts its centre at 0.2 + 0.012 = 0.212 and
    // its top at 0.412.
    EXPECT_FLOAT_EQ (device.getBodySize().y, 0.4f);
    EXPECT_NEAR (device.getBodyCentre().y, 0.212f, 1e-6f);
    EXPECT_NEAR (device.getPanelCentre().y, 0.243f + 0.0735f, 1e-6f) << "panel from 0.243 to 0.39";
    EXPECT_NEAR (device.getFraming (DeviceScene::View::whole).pitch, 0.16f, 1e-6f);
    // The cabinet's top (0.412) carries the handle; the front slab spans 0.034 to 0.229.
    const auto handle = ui3d::cachedMesh ("amp-handle", [] { return ui3d::MeshData {}; });
    // The handle can be found by its cached mesh, but the front slab is recognised by its centre:
    // y = (0.034 + 0.229) / 2 = 0.1315 and z = 0.1275 - 0.0115 = 0.116.
    bool foundHandle = false, foundFront = false;
    for (const auto& node : device.getScene().nodes)
    {
        if (node.mesh == handle)
        {
            foundHandle = true;
            EXPECT_NEAR (node.world.translationPart().y, 0.412f + 0.011f, 1e-6f);
        }
        if (std::abs (node.world.translationPart().y - (0.034f + 0.229f) / 2.0f) < 1e-5f &&
            std::abs (node.world.translationPart().z - (0.255f / 2.0f - 0.0115f)) < 1e-5f)
        {
            ui3d::Vec3 lo, hi;
            node.mesh->bounds (lo, hi);
            EXPECT_NEAR (hi.y - lo.y, 0.229f - 0.034f, 1e-5f);
            foundFront = true;
        }
    }
    // The checks in the loop run only for nodes that were found, so without these flags a missing
    // handle or front would pass unnoticed.
    EXPECT_TRUE (foundHandle);
    EXPECT_TRUE (foundFront);

    // A head's front area is 0.1 high, from 0.195 to 0.295.
    device.buildAmp (modelWithId ("no-such-amp"), face ("amp-face/head", {}));
    EXPECT_EQ (device.getLook().layout, AmpLook::head);
    EXPECT_FLOAT_EQ (device.getBodySize().y, 0.305f);
    bool headFront = false;
    for (const auto& node : device.getScene().nodes)
        if (std::abs (node.world.translationPart().y - 0.245f) < 1e-5f && node.mesh != nullptr)
        {
            // Several nodes may share the centre height (0.195 + 0.295) / 2 = 0.245, so one of
            // them being 0.1 high is enough and the others are not held against it.
            ui3d::Vec3 lo, hi;
            node.mesh->bounds (lo, hi);
            headFront = headFront || std::abs ((hi.y - lo.y) - 0.1f) < 1e-5f;
        }
    EXPECT_TRUE (headFront);

    // A combo face without a row: combo-front 0.52 high with a cloth front.
    device.buildAmp (modelWithId ("no-such-amp"), face ("amp-face/combo", {}));
    EXPECT_EQ (device.getLook().layout, AmpLook::comboFront);
    // The same unknown id gave a head 0.305 high just before. Only the face has changed, so the
    // fallback layout and its default height come from there.
    EXPECT_FLOAT_EQ (device.getBodySize().y, 0.52f);
    EXPECT_EQ (device.getLook().front, "cloth");
}

TEST (AmpBodies, CornersAndPipingFollowTheLook)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    // Piping is recognised by its looks: fully metallic, roughness 0.35, about 0.7 wide and less
    // than 0.003 high. The width and height tests keep other metal parts out of the count.
    const auto pipingCount = [&device]
    {
        int count = 0;
        for (const auto& node : device.getScene().nodes)
            if (node.material.metallic == 1.0f && std::abs (node.material.roughness - 0.35f) < 1e-6f &&
                node.mesh != nullptr && node.mesh->vertices.size() > 0)
            {
                ui3d::Vec3 lo, hi;
                node.mesh->bounds (lo, hi);
                count += std::abs ((hi.x - lo.x) - 0.7f) < 0.01f && (hi.y - lo.y) < 0.003f ? 1 : 0;
            }
        return count;
    };
    // Corners and piping vary independently in the cases, so neither can be derived from the
    // other. The nickel flag stands for metal corners, and british-800 has plastic ones with
    // piping.
    struct Case
    {
        const char* model;
        int corners;
        bool nickel;
        int piping;
    };
    // quartz-100: no corners, piping; british-custom-100: metal; nq-tight-modern-100: metal, no piping.
    for (const auto& c : { Case { "quartz-100", 0, false, 4 }, Case { "british-custom-100", 8, true, 4 },
                           Case { "nq-tight-modern-100", 8, true, 0 }, Case { "british-800", 8, false, 4 } })
    {
        SCOPED_TRACE (c.model);
        device.buildAmp (modelWithId (c.model), face ("amp-face/head", {}));
        const auto corners = countMesh (device, "amp-corner");
        EXPECT_EQ (corners, c.corners);
        // The condition below reads as "if this node is a corner, its metallic value is 1 for
        // metal and 0 for plastic". Other nodes pass by the first half, as do all nodes of
        // quartz-100, which has no corners.
        const auto corner = ui3d::cachedMesh ("amp-corner", [] { return ui3d::MeshData {}; });
        for (const auto& node : device.getScene().nodes)
            EXPECT_TRUE (node.mesh != corner || node.material.metallic == (c.nickel ? 1.0f : 0.0f));
        EXPECT_EQ (pipingCount(), c.piping);
    }
    // This looks at the last amp built, british-800.
    EXPECT_EQ (countMesh (device, "amp-foot"), 4);
}

TEST (AmpBodies, EveryBuiltInModelBuildsOnItsOwnFace)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    DeviceScene device (rig.parameters, assets);
    for (const auto& model : rig.amp().getModels())
    {
        SCOPED_TRACE (model.id.toStdString());
        const auto ampFace = nq::ampsim::ampFace (model, "amp");
        // Counts the face's controls whose parameter exists in the rig. The scene has to bind
        // exactly these, so a control with an unknown parameter is neither bound nor counted.
        int bindable = 0;
        for (const auto& c : ampFace.controls)
            bindable += rig.parameters.getParameter (c.parameterId) != nullptr ? 1 : 0;
        device.buildAmp (model, ampFace);
        // Without a lower limit, a face with no usable controls would satisfy the next check with
        // 0 == 0.
        EXPECT_GE (bindable, 3);
        EXPECT_EQ (device.getNumBoundControls(), bindable);
        EXPECT_FALSE (device.isFlat());
        // The index must be known to be non-negative before the cast, since -1 would turn into a
        // huge size_t and read far outside the nodes.
        ASSERT_GE (device.getPrintNode(), 0);
        EXPECT_EQ (device.getScene().nodes[static_cast<size_t> (device.getPrintNode())].material.image,
                   device.getPrintImage());
        ASSERT_NE (device.getPrintImage(), nullptr);
        EXPECT_EQ (device.getPrintImage()->width, 3600);
        EXPECT_EQ (device.getPrintImage()->height, 900);
        // Half the body's diagonal is the radius that just reaches its corners, so 0.65 of the
        // diagonal leaves some room around it.
        EXPECT_NEAR (device.getScene().shadowRadius, 0.65f * ui3d::length (device.getBodySize()), 1e-5f);
    }
}

TEST (PedalBodies, SizesFormsAndTint)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    for (const auto& [asset, radius] :
         { std::pair { "pedal-face/plain", 0.0021f }, { "pedal-face/compact", 0.00504f } })
    {
        ASSERT_TRUE (device.buildPedal (face (asset, {})));
        // Face units times the scale give metres: 300 units at 0.00035 make the 0.105 width. The
        // body is slightly smaller than the face, 0.1008 by 0.1358.
        EXPECT_NEAR (device.getFaceWidth() * device.getFaceScale(), 0.105f, 1e-6f);
        EXPECT_NEAR (device.getFaceHeight() * device.getFaceScale(), 0.14f, 1e-6f);
        EXPECT_NEAR (device.getBodySize().x, 0.1008f, 1e-6f);
        EXPECT_NEAR (device.getBodySize().z, 0.1358f, 1e-6f);
        EXPECT_TRUE (device.isFlat());
        EXPECT_FALSE (device.isRack());
        // The enclosure is the first node: its flat top ends where the rounded edge begins.
        const auto& enclosure = *device.getScene().nodes[0].mesh;
        ui3d::Vec3 lo, hi;
        enclosure.bounds (lo, hi);
        EXPECT_NEAR (hi.x - lo.x, 0.1008f, 1e-5f);
        // Collects the largest x among the vertices at the very top. The distance from there to
        // the outer side is the edge radius, so the rounding is measured on the mesh itself.
        float flatEdge = 0.0f;
        for (const auto& v : enclosure.vertices)
            if (v.position.y > hi.y - 1e-7f)
                flatEdge = std::max (flatEdge, v.position.x);
        EXPECT_NEAR (hi.x - flatEdge, radius, 2e-5f) << asset;
    }

    // Reads the first node anew on each call, so it stays correct after a rebuild has replaced the
    // nodes.
    const auto bodyColour = [&device] { return device.getScene().nodes[0].material.baseColour; };
    auto tinted = face ("pedal-face/plain", {});
    ASSERT_TRUE (device.buildPedal (tinted));
    const auto plain = bodyColour();
    // The tint's alpha is its strength. At 0.5 the red channel goes from 0x20 halfway to 0xff,
    // about 0x8f.
    tinted.tint = juce::Colour (0xffff0000).withAlpha (0.5f);
    ASSERT_TRUE (device.buildPedal (tinted));
    // The mix is made on the sRGB values and converted to linear afterwards. Mixing in linear
    // space would give a different colour.
    const auto half = ui3d::linearFromSrgb (
        juce::Colour (0xff204080).interpolatedWith (juce::Colour (0xffff0000), 0.5f).getARGB() & 0xffffffu);
    EXPECT_NEAR (bodyColour().x, half.x, 1e-3f);
    EXPECT_NEAR (bodyColour().z, half.z, 1e-3f);
    EXPECT_NE (bodyColour().x, plain.x);
    // With an alpha of 0 the tint has no strength, so the body must return to exactly the plain
    // colour and not be darkened towards black.
    tinted.tint = juce::Colours::transparentBlack;
    ASSERT_TRUE (device.buildPedal (tinted));
    EXPECT_EQ (bodyColour(), plain);
}

TEST (PedalBodies, WithoutLogicalSizeNothingIsBuiltAndTheOldDeviceStays)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    // The pedal gets one control so that the surviving device can be told from an empty one by its
    // control count as well as its nodes.
    ASSERT_TRUE (device.buildPedal (face ("pedal-face/plain", { control (Kind::knob, "amp.gain", 150, 150, 60) })));
    const auto nodes = device.getScene().nodes.size();
    // A failed build has to find out that the face has no usable size before it clears anything.
    // Both a known asset without a size and an unknown asset are tried, one as a pedal and one as
    // a rack unit.
    EXPECT_FALSE (device.buildPedal (face ("unsized/face", {})));
    EXPECT_FALSE (device.buildRack (face ("no-such/face", {})));
    EXPECT_EQ (device.getScene().nodes.size(), nodes);
    EXPECT_EQ (device.getNumControls(), 1);
    EXPECT_EQ (device.getFace().assetId, "pedal-face/plain");
}

TEST (RackBodies, PedalControlsAreReLaidOntoATwoUnitPanel)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    // A treadle is described by its bounds, not by a size, which is why the size is 0 and the
    // rectangle is set separately.
    auto treadle = control (Kind::treadle, "amp.treble", 150, 200, 0);
    treadle.bounds = { 40, 40, 220, 300 };
    ASSERT_TRUE (device.buildRack (face (
        "pedal-face/plain",
        { control (Kind::knob, "amp.gain", 60, 60, 60), control (Kind::knob, "amp.bass", 120, 60, 200),
          control (Kind::knob, "amp.mid", 180, 60, 10), control (Kind::knob, "amp.master", 240, 60, 60),
          control (Kind::toggle, "amp.bright", 150, 120, 24), control (Kind::footswitch, "amp.bypass", 150, 330, 56),
          control (Kind::led, "amp.bright", 150, 20, 16) })));
    EXPECT_TRUE (device.isRack());
    // At 0.0004021667 m per unit this comes to 0.0889 m, the height of two rack units.
    EXPECT_NEAR (device.getFaceHeight(), 221.05263f, 1e-3f);
    ASSERT_EQ (device.getNumControls(), 7);
    // The four knobs and the toggle share one row with a pitch of 134, centred on 705. The toggle
    // comes last by its place in the list, although its x of 150 lies between the knobs on the
    // pedal.
    const float xs[] = { 437, 571, 705, 839, 973 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (device.getControl (i).control.x, xs[i], 1e-3f) << i;
        EXPECT_FLOAT_EQ (device.getControl (i).control.y, 96.0f);
    }
    // The factor keeps the physical size: a pedal unit is 0.00035 m and a rack unit of measure
    // 0.0004021667 m, so 60 becomes about 52.2.
    EXPECT_NEAR (device.getControl (0).control.size, 60.0f * 0.00035f / 0.0004021667f, 1e-3f);
    EXPECT_NEAR (device.getControl (1).control.size, 76.0f, 1e-4f) << "clamped to 76, below 0.72 x 134";
    // The small knob would shrink to 10 x 0.87 = 8.7 and is raised to the lower limit of 30.
    EXPECT_NEAR (device.getControl (2).control.size, 30.0f, 1e-4f);
    // The footswitch and the LED leave the row for a column of their own at x = 1118, the LED 60
    // units above. Both references point into the device and are done with before the next build.
    const auto& footswitch = device.getControl (5).control;
    EXPECT_EQ (juce::Point<float> (footswitch.x, footswitch.y), juce::Point<float> (1118, 118));
    EXPECT_FLOAT_EQ (footswitch.size, 46.0f);
    const auto& led = device.getControl (6).control;
    EXPECT_EQ (juce::Point<float> (led.x, led.y), juce::Point<float> (1118, 58));
    ASSERT_NE (device.getPrintImage(), nullptr);
    EXPECT_EQ (device.getPrintImage()->width, 3600);
    // The print has three pixels per face unit: 221.05 x 3 is 663.2, stored as 663.
    EXPECT_EQ (device.getPrintImage()->height, 663);

    ASSERT_TRUE (device.buildRack (face ("pedal-face/plain", { treadle })));
    ASSERT_EQ (device.getNumControls(), 1);
    // A rack panel has no room for a pedal to step on, so the treadle becomes a knob for the same
    // parameter. Its size equals 72 pedal units: 72 x 0.87 = 62.66.
    EXPECT_EQ (device.getControl (0).control.kind, Kind::knob);
    EXPECT_NEAR (device.getControl (0).control.size, 62.66f, 0.01f);
}

TEST (DeviceFramings, SmallDevicesAndAmpsFrameTheirViews)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    ASSERT_TRUE (device.buildPedal (face ("pedal-face/plain", {})));
    const auto rear = device.getFraming (DeviceScene::View::rear);
    // This is pi - 0.4: the camera goes round to the back but stays a little to one side. Amps use
    // pi - 0.25 further down.
    EXPECT_FLOAT_EQ (rear.yaw, 2.7415926f);
    EXPECT_FLOAT_EQ (rear.pitch, 0.45f);
    EXPECT_FLOAT_EQ (rear.margin, 1.12f);
    // The height is the body as seen from a pitch of 0.45: its thickness 0.034 shortened by the
    // cosine, plus its depth by the sine, plus 0.02 of room. That is about 0.031 + 0.059 + 0.02 =
    // 0.110.
    EXPECT_NEAR (rear.height, 0.034f * std::cos (0.45f) + device.getBodySize().z * std::sin (0.45f) + 0.02f, 1e-6f);
    const auto panel = device.getFraming (DeviceScene::View::panel);
    EXPECT_NEAR (panel.height, device.getBodySize().z / 2.0f, 1e-6f);
    // The panel view covers half the depth and moves towards -z, away from the pedal's middle.
    EXPECT_NEAR (panel.centre.z, -0.22f * device.getBodySize().z, 1e-6f);
    const auto small = device.getCameraLimits();
    EXPECT_FLOAT_EQ (small.minDistance, 0.07f);
    // 1.553343 is 89 degrees. Stopping short of 90 keeps the view direction from becoming parallel
    // to the up axis.
    EXPECT_FLOAT_EQ (small.maxPitch, 1.553343f);
    EXPECT_FLOAT_EQ (small.maxTarget.z, 0.12f);

    struct View
    {
        DeviceScene::View view;
        float yaw, pitch, margin;
    };
    for (const auto& v :
         { View { DeviceScene::View::whole, 0.18f, 1.0f, 1.12f }, View { DeviceScene::View::front, 0.0f, 1.5f, 1.12f },
           View { DeviceScene::View::angled, 0.6f, 0.6f, 1.3f }, View { DeviceScene::View::panel, 0.0f, 1.2f, 1.12f } })
    {
        const auto f = device.getFraming (v.view);
        EXPECT_FLOAT_EQ (f.yaw, v.yaw);
        EXPECT_FLOAT_EQ (f.pitch, v.pitch);
        EXPECT_FLOAT_EQ (f.margin, v.margin);
        // The width does not depend on the view: 0.1008 + 0.02 = 0.1208 in these four. The field
        // of view below is 30 degrees.
        EXPECT_NEAR (f.width, device.getBodySize().x + 0.02f, 1e-6f);
        EXPECT_FLOAT_EQ (f.fieldOfView, 0.5235988f);
    }

    device.buildAmp (modelWithId ("british-800"), face ("amp-face/head", {}));
    // An amp's controls are on its upright front, so its panel view is nearly level at 0.1, where
    // the flat pedal needed 1.2.
    for (const auto& v :
         { View { DeviceScene::View::whole, 0.2f, 0.16f, 1.14f }, View { DeviceScene::View::front, 0.0f, 0.02f, 1.06f },
           View { DeviceScene::View::angled, 0.62f, 0.33f, 1.2f }, View { DeviceScene::View::panel, 0.0f, 0.1f, 1.0f },
           View { DeviceScene::View::rear, 2.8915927f, 0.14f, 1.14f } })
    {
        const auto f = device.getFraming (v.view);
        EXPECT_FLOAT_EQ (f.yaw, v.yaw);
        EXPECT_FLOAT_EQ (f.pitch, v.pitch);
        EXPECT_FLOAT_EQ (f.margin, v.margin);
    }
    const auto headPanel = device.getFraming (DeviceScene::View::panel);
    EXPECT_EQ (headPanel.centre, device.getPanelCentre());
    EXPECT_NEAR (headPanel.width, 0.7f * 0.62f, 1e-5f);
    EXPECT_NEAR (headPanel.height, 0.167f, 1e-6f);
    // The whole view aims at the front surface and the rear view at the back one, half the depth
    // either side of the middle.
    EXPECT_NEAR (device.getFraming (DeviceScene::View::whole).centre.z, device.getBodySize().z / 2.0f, 1e-6f);
    EXPECT_NEAR (device.getFraming (DeviceScene::View::rear).centre.z, -device.getBodySize().z / 2.0f, 1e-6f);

    device.buildAmp (modelWithId ("tweed-59"), face ("amp-face/combo", {}));
    ASSERT_EQ (device.getLook().layout, AmpLook::comboTop);
    const float H = device.getBodySize().y, D = device.getBodySize().z;
    const auto whole = device.getFraming (DeviceScene::View::whole);
    // A combo-top has its panel on the upper side, so even the whole view looks down steeply, at
    // 0.72 where other amps have 0.16.
    EXPECT_FLOAT_EQ (whole.pitch, 0.72f);
    // The two factors are the cosine and sine of 0.72, so this is the same projection as for the
    // pedal: the body's height by the cosine plus its depth by the sine, with 0.04 of room.
    EXPECT_NEAR (whole.height, H * 0.7518057f + D * 0.6593847f + 0.04f, 1e-6f);
    EXPECT_NEAR (whole.centre.y, device.getBodyCentre().y + 0.2f * H, 1e-6f);
    EXPECT_FLOAT_EQ (device.getFraming (DeviceScene::View::panel).pitch, 1.2f);
    EXPECT_FLOAT_EQ (device.getFraming (DeviceScene::View::rear).yaw, 2.8915927f);
    const auto limits = device.getCameraLimits();
    EXPECT_FLOAT_EQ (limits.maxDistance, 3.5f);
    // The camera's target may rise 0.6 of the body height above the centre, which takes it
    // slightly past the top at 0.5.
    EXPECT_NEAR (limits.maxTarget.y, device.getBodyCentre().y + 0.6f * H, 1e-6f);
    EXPECT_NEAR (limits.minTarget.x, -0.6f * 0.744f, 1e-6f);
}
} // namespace
