/*
 * Renders the device, studio and circuit scenes with real GL and checks the pixels, then shows the
 * matching panels in windows. The still tests build a scene, derive a camera from its framing and
 * limits, draw through the shared host and save a snapshot. Brightness spread tells a real picture
 * from an empty one, and comparing two stills from one camera shows where a change became visible.
 * The panel test instead waits for each view's own rendering, and it sends a click through the
 * circuit panel's picking and callbacks.
 */
#include "DeviceFixtures.h"

#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/ui3d/CircuitPanel.h"
#include "nq/ampsim/ui3d/DevicePanel.h"
#include "nq/ampsim/ui3d/StudioPanel.h"

#include "nq/test/Snapshots.h"
#include "GlHost.h"
#include "nq/test/WaitUntil.h"

#include <cmath>

namespace
{
using namespace nq::ampsim::devices3d::test;
using nq::ampsim::ui3d::CircuitPanel;
using nq::ampsim::ui3d::CircuitScene;
using nq::ampsim::ui3d::DevicePanel;
using nq::ampsim::ui3d::DeviceScene;
using nq::ampsim::ui3d::StudioPanel;
using nq::ampsim::ui3d::StudioScene;
namespace schematic = nq::ampsim::schematic;

// Camera, render target and projection all use this one size. If they differed, projected points
// would miss the pixels they stand for.
constexpr int stillWidth = 960, stillHeight = 540;

/** Renders scenes on the shared GL host with the camera a view of the still's size would take. */
class DeviceViewsGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // an unset host.
        ASSERT_TRUE (ui3d::test::GlHost::available());
        host = ui3d::test::GlHost::get();
    }

    ui3d::OrbitCamera cameraFor (const ui3d::Framing& framing, const ui3d::CameraLimits& limits)
    {
        // This view is never shown. It is sized like the still because the camera distance that
        // fits a framing depends on the picture's shape, and it gets the scene's limits so
        // applyLimits can hold the camera to them.
        ui3d::SceneView sizer;
        sizer.setSize (stillWidth, stillHeight);
        sizer.setCameraLimits (limits);
        auto camera = sizer.cameraFor (framing);
        sizer.applyLimits (camera);
        return camera;
    }

    juce::Image render (const ui3d::Scene& scene, const ui3d::OrbitCamera& camera)
    {
        juce::Image image;
        // Each draw in a test passes a new revision, so a scene changed between two stills is
        // never presented under a number already used for the earlier one.
        EXPECT_TRUE (host->draw (scene, ++revision, camera, stillWidth, stillHeight, ui3d::Quality::medium, image));
        return image;
    }

    /** Where a scene point lands in a still of this camera. */
    static juce::Point<float> project (const ui3d::OrbitCamera& camera, ui3d::Vec3 point)
    {
        return ui3d::test::projectToImage (camera, point, stillWidth, stillHeight);
    }

    // Borrowed from GlHost::get(); the fixture doesn't delete it.
    ui3d::test::GlHost* host = nullptr;
    std::uint64_t revision = 100;
};

/** Mean absolute difference of the two images' brightness inside and outside the box. */
std::pair<double, double> meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> box)
{
    // Both images must have the same size, since b is read at a's coordinates.
    double inside = 0.0, outside = 0.0;
    int insideCount = 0, outsideCount = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto d =
                std::abs (a.getPixelAt (x, y).getPerceivedBrightness() - b.getPixelAt (x, y).getPerceivedBrightness());
            if (box.contains (x, y))
            {
                inside += d;
                ++insideCount;
            }
            else
            {
                outside += d;
                ++outsideCount;
            }
        }
    // If the box lies outside the picture or covers all of it, one count is 0. Dividing by at
    // least 1 then gives a mean of 0 instead of NaN.
    return { inside / std::max (1, insideCount), outside / std::max (1, outsideCount) };
}

/** Spread of brightness: 0 for a uniform picture. */
double brightnessSpread (const juce::Image& image)
{
    double sum = 0.0, squares = 0.0;
    const auto n = static_cast<double> (image.getWidth() * image.getHeight());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const double v = image.getPixelAt (x, y).getPerceivedBrightness();
            sum += v;
            squares += v * v;
        }
    // The standard deviation as the mean of squares less the square of the mean. Half black and
    // half white gives sqrt (0.5 - 0.25) = 0.5. Rounding can push a uniform picture slightly below
    // zero, which max keeps out of the root.
    return std::sqrt (std::max (0.0, squares / n - (sum / n) * (sum / n)));
}

juce::Rectangle<int> boxAround (juce::Point<float> centre, float halfSize)
{
    return juce::Rectangle<float> (centre.x - halfSize, centre.y - halfSize, 2.0f * halfSize, 2.0f * halfSize)
        .toNearestInt();
}

/** An amplifier channel as the circuit view would describe it: input, three stages, tone stack,
    power amp with transformer and rectifier. */
schematic::Description sampleChassis()
{
    using K = schematic::Kind;
    using P = schematic::Place;
    schematic::Description d;
    // Appends a component and links it to the section opened last, so section() must be called
    // first. The section argument is only stored in the component and doesn't choose where the
    // index goes. The returned pointer leads into d.components and may dangle after the next add,
    // so it has to be used at once.
    const auto add = [&d] (const juce::String& section, const juce::String& id, K kind, P place, double value)
    {
        schematic::Component c;
        c.id = id;
        c.name = id;
        c.kind = kind;
        c.place = place;
        c.value = value;
        // The size before the push is the index the new component will get, so this line must come
        // before d.components.push_back.
        d.sections.back().components.push_back (static_cast<int> (d.components.size()));
        c.section = section;
        d.components.push_back (c);
        return &d.components.back();
    };
    const auto section = [&d] (const juce::String& id, const juce::String& title)
    {
        schematic::Section s;
        s.id = id;
        s.title = title;
        d.sections.push_back (s);
    };
    for (int i = 1; i <= 3; ++i)
    {
        // Gives ids such as "v1.Ra" and "v2.Ra", which the tests use to select, frame and click
        // parts.
        const auto id = "v" + juce::String (i);
        section (id, "Stage " + juce::String (i));
        add (id, id + ".tube", K::tube, P::tube, 0);
        add (id, id + ".Rg", K::resistor, P::gridStopper, 68e3);
        add (id, id + ".Ra", K::resistor, P::plateResistor, 100e3);
        add (id, id + ".Rk", K::resistor, P::cathodeResistor, 1.5e3);
        add (id, id + ".Ck", K::capacitor, P::cathodeCapacitor, 22e-6);
        add (id, id + ".Cc", K::capacitor, P::couplingCapacitor, 22e-9);
        add (id, id + ".Rl", K::resistor, P::gridLeak, 1e6);
    }
    section ("tone", "Tone stack");
    add ("tone", "bass", K::potentiometer, P::none, 0.5);
    add ("tone", "mid", K::potentiometer, P::none, 0.5);
    add ("tone", "treble", K::potentiometer, P::none, 0.5);
    add ("tone", "Ct", K::capacitor, P::seriesCapacitor, 250e-12);
    add ("tone", "Cm", K::capacitor, P::shuntCapacitor, 22e-9);
    section ("power", "Power amp");
    auto* tubes = add ("power", "power.tubes", K::powerTube, P::tube, 0);
    // Set through the pointer before the next add can move the components.
    tubes->count = 2;
    add ("power", "power.screen", K::resistor, P::screen, 1e3);
    add ("power", "power.supply", K::supply, P::supply, 450);
    add ("power", "OT", K::transformer, P::none, 0);
    auto* rectifier = add ("power", "rectifier", K::rectifier, P::none, 0);
    rectifier->choices = { "GZ34", "Silicon" };
    return d;
}

TEST_F (DeviceViewsGl, DeviceStillsShowAmpsPedalsAndRackUnits)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    DeviceScene device (rig.parameters, assets);
    const auto& models = rig.amp().getModels();
    for (const char* id : { "british-800", "blackface-lantern", "class-a-30" })
    {
        // Looked up by id, so the order of the built-in models can change without breaking the
        // test.
        const auto model = std::find_if (models.begin(), models.end(), [id] (const auto& m) { return m.id == id; });
        ASSERT_NE (model, models.end()) << id;
        // The same DeviceScene is rebuilt for each model, so framing and limits must be asked for
        // again after every build.
        device.buildAmp (*model, nq::ampsim::ampFace (*model, "amp"));
        const auto image = render (device.getScene(),
                                   cameraFor (device.getFraming (DeviceScene::View::whole), device.getCameraLimits()));
        nq::test::saveSnapshot (image, juce::String ("device-amp-") + id);
        EXPECT_GT (brightnessSpread (image), 0.03) << id;
    }

    // The first effect with face artwork, as a pedal and as a rack unit.
    nq::plugins::ui::FaceDescription pedal;
    for (const auto& module : rig.processor.getChain()->getModules())
        if (module->getInfo().type == nq::ampsim::ModuleInfo::Type::effect)
        {
            // Overwritten for each effect until one has artwork. If none does, the last face has
            // an empty asset id and the assertion after the loop stops the test.
            pedal = nq::ampsim::pedalFace (assets, *module, rig.parameters);
            if (pedal.assetId.isNotEmpty())
                break;
        }
    ASSERT_TRUE (pedal.assetId.isNotEmpty());
    ASSERT_TRUE (device.buildPedal (pedal));
    auto image =
        render (device.getScene(), cameraFor (device.getFraming (DeviceScene::View::whole), device.getCameraLimits()));
    nq::test::saveSnapshot (image, "device-pedal");
    EXPECT_GT (brightnessSpread (image), 0.03);
    // The same face description now goes into a rack unit, so the two stills differ in housing and
    // view but not in artwork.
    ASSERT_TRUE (device.buildRack (pedal));
    image =
        render (device.getScene(), cameraFor (device.getFraming (DeviceScene::View::angled), device.getCameraLimits()));
    nq::test::saveSnapshot (image, "device-rack");
    EXPECT_GT (brightnessSpread (image), 0.03);
}

TEST_F (DeviceViewsGl, TurningAKnobChangesThePictureWhereTheKnobIs)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    DeviceScene device (rig.parameters, assets);
    const auto& model = rig.amp().getModels().front();
    device.buildAmp (model, nq::ampsim::ampFace (model, "amp"));
    int knob = -1;
    // Stops at the first knob with a parameter. The null check matters because the parameter is
    // dereferenced right after the loop.
    for (int i = 0; i < device.getNumControls() && knob < 0; ++i)
        if (device.getControl (i).control.kind == Kind::knob && device.getControl (i).parameter != nullptr)
            knob = i;
    ASSERT_GE (knob, 0);
    auto& parameter = *device.getControl (knob).parameter;
    // One camera serves both stills, so the knob is the only thing that can move between them.
    const auto camera = cameraFor (device.getFraming (DeviceScene::View::panel), device.getCameraLimits());

    setNormalised (parameter, 0.0f);
    const auto low = render (device.getScene(), camera);
    setNormalised (parameter, 1.0f);
    const auto high = render (device.getScene(), camera);
    nq::test::saveSnapshot (high, "device-knob-turned");

    const auto centre = device.getControlCentre (knob);
    const auto radius = device.getControl (knob).pickRadius;
    const auto middle = project (camera, centre);
    // A second point one pick radius to the side, projected as well, turns the scene radius into
    // pixels. The box gets a half size of at least 4 pixels so that a tiny knob still covers
    // enough of them.
    const auto edge = project (camera, centre + ui3d::Vec3 { radius, 0, 0 });
    const auto [inside, outside] =
        meanDifference (low, high, boxAround (middle, std::max (4.0f, middle.getDistanceFrom (edge))));
    EXPECT_GT (inside, 0.01);
    // A change of the whole picture, such as different lighting, would pass the first check but
    // not this one.
    EXPECT_GT (inside, 10.0 * outside);
}

TEST_F (DeviceViewsGl, StudioStillAndTheGrilleClothOverTheSpeakers)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    auto& cab = *dynamic_cast<nq::ampsim::CabModule*> (rig.processor.getChain()->findModule ("cab"));
    setPlain (rig, "cab.room", 2.0f);
    // The -1 means no override, so the cabinet comes from cab.model.
    auto state = nq::ampsim::ui3d::readStudioState (rig.parameters, cab, assets, -1);
    StudioScene studio;
    studio.build (state);
    const auto roomCamera = cameraFor (studio.getFraming (StudioScene::View::room), studio.getCameraLimits());
    const auto room = render (studio.scene, roomCamera);
    nq::test::saveSnapshot (room, "studio-room");
    EXPECT_GT (brightnessSpread (room), 0.03);

    // Taken once and kept across the rebuild, so the covered and open stills line up pixel by
    // pixel.
    const auto camera = cameraFor (studio.getFraming (StudioScene::View::cab), studio.getCameraLimits());
    const auto covered = render (studio.scene, camera);
    state.grille = false;
    // The scene doesn't watch the state: the changed grille flag has no effect until build runs
    // again.
    studio.build (state);
    const auto open = render (studio.scene, camera);
    nq::test::saveSnapshot (open, "studio-speakers");
    // Speaker centres are relative to the cabinet's middle, so its height is added to get a point
    // in the scene, moved slightly forward.
    const auto centre = studio.speakerCentres.front() + ui3d::Vec3 { 0, studio.cabCentreY, 0.01f };
    const auto middle = project (camera, centre);
    // At 0.8 of the radius the box reaches less far than the cone's edge on each side.
    const auto edge = project (camera, centre + ui3d::Vec3 { 0.8f * studio.speakerRadius, 0, 0 });
    const auto [inside, outside] = meanDifference (covered, open, boxAround (middle, middle.getDistanceFrom (edge)));
    EXPECT_GT (inside, 0.02);
    // The factor is only 2, where the knob test asks for 10, because the cloth extends beyond this
    // box and taking it away changes those pixels too.
    EXPECT_GT (inside, 2.0 * outside);
}

TEST_F (DeviceViewsGl, OpenChassisStill)
{
    CircuitScene chassis;
    chassis.build (sampleChassis());
    // Selection and activity refer to part and section ids, so they are set after the build that
    // creates those parts.
    chassis.setSelected ("v2.Ra");
    nq::ampsim::CircuitActivity activity;
    activity.sections["v1"] = { 0.8f, 0.6f };
    activity.sections["power"] = { 0.6f, 1.0f };
    chassis.setActivity (activity);
    const auto image = render (chassis.scene, cameraFor (chassis.getFraming (false), chassis.getCameraLimits()));
    nq::test::saveSnapshot (image, "circuit-chassis");
    EXPECT_GT (brightnessSpread (image), 0.03);
    const auto close =
        render (chassis.scene, cameraFor (chassis.getFramingFor ("power.tubes"), chassis.getCameraLimits()));
    nq::test::saveSnapshot (close, "circuit-power-tubes");
    EXPECT_GT (brightnessSpread (close), 0.03);

    // A built-in amplifier's first channel as the circuit view describes it.
    Rig rig;
    const auto& model = rig.amp().getModels()[1];
    const auto description = schematic::describe (model, 0, true);
    // Without sections there would be nothing to build or frame, so the test ends here instead of
    // judging an empty picture.
    ASSERT_FALSE (description.sections.empty());
    chassis.build (description);
    EXPECT_FALSE (chassis.spots.empty());
    const auto real = render (chassis.scene, cameraFor (chassis.getFraming (false), chassis.getCameraLimits()));
    nq::test::saveSnapshot (real, "circuit-" + model.id);
    EXPECT_GT (brightnessSpread (real), 0.03);
}

/** Puts a panel on screen and waits until its view is ready or has failed. */
template <typename Panel>
bool showUntilSettled (Panel& panel, int& statusCalls)
{
    // Set before the panel reaches the desktop, so that the first state change is already counted.
    // The lambda holds a reference, so the counter must outlive the panel.
    panel.onViewStateChanged = [&statusCalls] { ++statusCalls; };
    panel.setSize (1000, 360);
    // Gives the panel a native window, which its GL view needs before it can start rendering.
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& view = panel.getView();
    // Failure ends this wait too, so a broken view doesn't use up the whole timeout. Its result is
    // ignored because the return line decides.
    nq::test::waitUntil ([&view] { return view.isReady() || view.hasFailed(); });
    // Ready alone is not enough: the owner must have been told and at least one frame drawn, or
    // the image read afterwards could be empty.
    return nq::test::waitUntil ([&] { return statusCalls > 0 && view.getFrameCount() > 0; }) && view.isReady();
}

TEST_F (DeviceViewsGl, PanelsInAWindowBecomeReady)
{
    Rig rig;
    const nq::ampsim::RigAssetStore assets;
    const auto& model = rig.amp().getModels().front();
    // Declared before the panels, whose callbacks refer to these counters, and so destroyed after
    // them.
    int deviceCalls = 0, studioCalls = 0, circuitCalls = 0;

    DevicePanel device (rig.parameters, assets, &model, nq::ampsim::ampFace (model, "amp"));
    ASSERT_TRUE (showUntilSettled (device, deviceCalls)) << device.getView().getFailureMessage();
    nq::test::saveSnapshot (device.getView().getImage(), "panel-device");
    EXPECT_GT (brightnessSpread (device.getView().getImage()), 0.03);
    EXPECT_GT (device.getView().getLastFrameMilliseconds(), 0.0);

    auto& cab = *dynamic_cast<nq::ampsim::CabModule*> (rig.processor.getChain()->findModule ("cab"));
    StudioPanel studio (rig.parameters, assets, cab);
    ASSERT_TRUE (showUntilSettled (studio, studioCalls)) << studio.getView().getFailureMessage();
    nq::test::saveSnapshot (studio.getView().getImage(), "panel-studio");

    CircuitPanel circuit;
    circuit.setDescription (sampleChassis());
    ASSERT_TRUE (showUntilSettled (circuit, circuitCalls)) << circuit.getView().getFailureMessage();
    // A click on a part's projection selects it through the owner's callback.
    juce::String clicked;
    circuit.onPartClicked = [&clicked] (const juce::String& id) { clicked = id; };
    ui3d::Vec3 position;
    // Follows a click backwards: the part's scene position is projected to the screen, and the ray
    // through that point must pick a part again. A negative index would mean the ray hit nothing.
    ASSERT_TRUE (circuit.getScene().getComponentPosition ("v1.Ra", position));
    juce::Point<float> onScreen;
    ASSERT_TRUE (circuit.getView().project (position, onScreen));
    const auto index = circuit.controlAt (circuit.getView().rayAt (onScreen));
    ASSERT_GE (index, 0);
    // The press and current positions are the same, with one click and no drag, so the panel sees
    // a plain click and not a camera movement.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), onScreen, {}, 0, 0, 0, 0, 0,
                                  &circuit.getView(), &circuit.getView(), juce::Time::getCurrentTime(), onScreen,
                                  juce::Time::getCurrentTime(), 1, false);
    // Press and release are handed to the panel directly, with no real mouse input. The callback
    // is checked only after both.
    circuit.controlPressed (index, click);
    circuit.controlReleased (index, click);
    EXPECT_EQ (clicked, "v1.Ra");
    // The callback only recorded the id, so the selection is made here, as the panel's owner would
    // do it.
    circuit.setSelected (clicked);
    // Waits for a frame beyond this count, because the image held by now may still show the part
    // unselected.
    const auto frames = circuit.getView().getFrameCount();
    nq::test::waitUntil ([&] { return circuit.getView().getFrameCount() > frames; });
    // The view's image holds only the 3D picture. The labels are painted over it at the panel's
    // size of 1000 by 360 so the snapshot shows both.
    juce::Image overlay (juce::Image::ARGB, 1000, 360, true);
    {
        juce::Graphics g (overlay);
        g.drawImageAt (circuit.getView().getImage(), 0, 0);
        circuit.paintLabels (g);
    }
    nq::test::saveSnapshot (overlay, "panel-circuit");
}
} // namespace
