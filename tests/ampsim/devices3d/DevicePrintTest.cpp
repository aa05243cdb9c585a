/*
 * Checks the flat print on a device's face, with its labels, title and accent line painted into
 * one image, and the panel that shows the device. A scene is built from a face, then its labels,
 * print image and print key are read, with image handles compared to tell a repaint from a reuse.
 * With deferral on, the build leaves the print pending and repeated steps finish it. The panel
 * cases cover heights, button layout, and rays that must come back as control ids of the panel's
 * own view.
 */
#include "DeviceFixtures.h"

#include "nq/ampsim/ui3d/DevicePanel.h"

#include "nq/plugins/ui3d/MeshCache.h"

namespace
{
using namespace nq::ampsim::devices3d::test;
using nq::ampsim::AmpModel;
using nq::ampsim::ui3d::DevicePanel;
using nq::ampsim::ui3d::DeviceScene;

/** Rows of the print (in face units) that hold any painted pixel. */
std::vector<int> paintedRows (const ui3d::ImageData& image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[static_cast<size_t> ((y * image.width + x) * 4 + 3)] != 0)
            {
                // The image holds three rows per face unit: image rows 225 to 227 all give 75.
                rows.push_back (y / 3);
                break;
            }
    return rows;
}

TEST (DevicePrint, ASelectorsSecondLineFollowsItsParameterAndKnobsNeverRepaint)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    auto selector = control (Kind::selector, "amp.rectifier", 100, 150, 24);
    selector.choices = { "Tube", "Diode" };
    selector.label = "Rectifier";
    device.buildAmp (AmpModel {}, face ("amp-face/head", { selector, control (Kind::knob, "amp.gain", 400, 150, 60) }));
    auto labels = device.printedLabels();
    ASSERT_EQ (labels.size(), 2u);
    EXPECT_EQ (labels[0].name, "RECTIFIER");
    EXPECT_EQ (labels[0].value, "TUBE");
    EXPECT_EQ (labels[1].value, "");
    // The label's y is the control's y plus half the drawn size plus 4. The selector is drawn at
    // 24 * 5 / 3 = 40, which gives 174, and the knob at 60, which gives 184.
    EXPECT_FLOAT_EQ (labels[0].y, 150.0f + 20.0f + 4.0f) << "5/3 of a switch's size";
    EXPECT_FLOAT_EQ (labels[1].y, 150.0f + 30.0f + 4.0f);

    // Later comparisons are between handles, not pixels: the same handle means that no new print
    // was made.
    const auto first = device.getPrintImage();
    setNormalised (rig.parameter ("amp.gain"), 0.9f);
    EXPECT_EQ (device.getPrintImage(), first) << "a knob leaves the print alone";
    setNormalised (rig.parameter ("amp.rectifier"), 1.0f);
    EXPECT_NE (device.getPrintImage(), first);
    EXPECT_EQ (device.printedLabels()[0].value, "DIODE");
    EXPECT_TRUE (device.getPrintKey().contains ("RECTIFIER=DIODE"));
    // The node has to take up the new image as well, or the scene would go on showing TUBE.
    EXPECT_EQ (device.getScene().nodes[static_cast<size_t> (device.getPrintNode())].material.image,
               device.getPrintImage());
}

TEST (DevicePrint, LabelsShareTheRowAndShrinkNoFurtherThanSizeEight)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    // This knob and its neighbour are 12 units apart, so the label gets (6 - 3) * 2 = 6 units.
    // That is far too narrow for the text, which drives the font from 13 down to its lower limit
    // of 8.
    auto crowded = control (Kind::knob, "amp.mid", 700, 150, 20);
    crowded.label = "A very long label text that cannot fit";
    auto neighbour = control (Kind::knob, "amp.treble", 712, 150, 20);
    device.buildAmp (AmpModel {},
                     face ("amp-face/head", { control (Kind::knob, "amp.gain", 400, 150, 60),
                                              control (Kind::knob, "amp.bass", 460, 150, 60), crowded, neighbour }));
    const auto labels = device.printedLabels();
    ASSERT_EQ (labels.size(), 4u);
    EXPECT_FLOAT_EQ (labels[0].width, 54.0f) << "half the distance, 30, minus 3, doubled";
    EXPECT_FLOAT_EQ (labels[1].width, 54.0f);
    EXPECT_FLOAT_EQ (labels[0].fontSize, 13.0f);
    EXPECT_FLOAT_EQ (labels[2].width, 6.0f);
    EXPECT_FLOAT_EQ (labels[2].fontSize, 8.0f);
}

TEST (DevicePrint, AFaceWithoutTitleAreaPrintsItsTitleInTheDefaultBand)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    auto titled = face ("amp-face/head", {});
    titled.title = "BAND";
    device.buildAmp (AmpModel {}, titled);
    ASSERT_NE (device.getPrintImage(), nullptr);
    const auto rows = paintedRows (*device.getPrintImage());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (rows.empty());
    // The title (size 24 in the band 36 to 76) and the accent line at 112, nothing else.
    for (const auto row : rows)
        EXPECT_TRUE ((row >= 36 && row < 76) || (row >= 110 && row <= 113)) << row;
    // Counts image rows, three to a unit. The accent line starts at 110 or later, so it cannot
    // make up for a missing title.
    EXPECT_GT (std::count_if (rows.begin(), rows.end(), [] (int r) { return r < 76; }), 10);
}

// A deferred print, drawn band by band, is the print drawn at once, pixel for pixel.
TEST (DevicePrint, APrintDrawnInStepsIsThePrintDrawnAtOnce)
{
    Rig rig;
    const auto library = makeTestLibrary();
    auto selector = control (Kind::selector, "amp.rectifier", 100, 150, 24);
    selector.choices = { "Tube", "Diode" };
    selector.label = "Rectifier";
    auto tinted = face ("pedal-face/plain", { control (Kind::knob, "amp.gain", 150, 200, 60) });
    tinted.title = "STEPS";
    tinted.tint = juce::Colour (0x40FF8000);
    auto amp = face ("amp-face/head", { selector, control (Kind::knob, "amp.gain", 400, 150, 60) });
    amp.title = "BANDS";
    struct Case
    {
        const char* name;
        std::function<bool (DeviceScene&)> build;
    };
    const Case cases[] = {
        { "amp",
          [&] (DeviceScene& d)
          {
              d.buildAmp (AmpModel {}, amp);
              return true;
          } },
        { "pedal", [&] (DeviceScene& d) { return d.buildPedal (tinted); } },
    };
    for (const auto& k : cases)
    {
        DeviceScene direct (rig.parameters, library), stepped (rig.parameters, library);
        ASSERT_TRUE (k.build (direct)) << k.name;
        // Has to be set before the build, which would otherwise paint the print at once as in the
        // direct scene.
        stepped.setDeferPrint (true);
        ASSERT_TRUE (k.build (stepped)) << k.name;
        EXPECT_TRUE (stepped.hasPendingPrint()) << k.name;
        EXPECT_EQ (stepped.getPrintImage(), nullptr) << k.name;
        EXPECT_EQ (stepped.getScene().nodes[static_cast<size_t> (stepped.getPrintNode())].material.image, nullptr)
            << k.name;
        int steps = 0;
        // The cap ends the loop if the print does not finish, and the assertion after it then
        // fails instead of the test hanging.
        while (stepped.hasPendingPrint() && steps < 1000)
        {
            stepped.printStep();
            ++steps;
        }
        ASSERT_FALSE (stepped.hasPendingPrint()) << k.name;
        EXPECT_GT (steps, 3) << k.name << ": the print is spread over several steps";
        ASSERT_NE (stepped.getPrintImage(), nullptr) << k.name;
        EXPECT_EQ (stepped.getScene().nodes[static_cast<size_t> (stepped.getPrintNode())].material.image,
                   stepped.getPrintImage())
            << k.name;
        EXPECT_EQ (stepped.getPrintKey(), direct.getPrintKey()) << k.name;
        EXPECT_EQ (stepped.getPrintImage()->width, direct.getPrintImage()->width) << k.name;
        EXPECT_EQ (stepped.getPrintImage()->height, direct.getPrintImage()->height) << k.name;
        EXPECT_TRUE (stepped.getPrintImage()->pixels == direct.getPrintImage()->pixels) << k.name;
        // Two blank images would also be equal.
        EXPECT_FALSE (paintedRows (*stepped.getPrintImage()).empty()) << k.name;
    }
}

TEST (DevicePrint, FloorAndWallsUnlessOmitted)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DeviceScene device (rig.parameters, library);
    // Only the handle matters. The cache returns one mesh per key, so even the empty mesh made
    // here when the key is new is enough to recognise the floor node.
    const auto floor = ui3d::cachedMesh ("studio-floor", [] { return ui3d::MeshData {}; });
    const auto countFloor = [&device, &floor]
    {
        return std::count_if (device.getScene().nodes.begin(), device.getScene().nodes.end(),
                              [&floor] (const auto& n) { return n.mesh == floor; });
    };
    ASSERT_TRUE (device.buildPedal (face ("pedal-face/plain", {})));
    const auto withFloor = device.getScene().nodes.size();
    EXPECT_EQ (countFloor(), 1);
    EXPECT_EQ (device.getScene().background, (ui3d::Vec3 { 0.012f, 0.012f, 0.014f }));

    device.setOmitFloor (true);
    ASSERT_TRUE (device.buildPedal (face ("pedal-face/plain", {})));
    // The rebuild replaces the old nodes, and the floor accounts for one of the three that go.
    EXPECT_EQ (device.getScene().nodes.size(), withFloor - 3);
    EXPECT_EQ (countFloor(), 0);
    EXPECT_EQ (device.getScene().background, ui3d::Scene {}.background);
}

TEST (DevicePanel, HeightForWidthAndTheButtonRow)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DevicePanel amp (rig.parameters, library, &rig.amp().getModels().front(), face ("amp-face/head", {}));
    EXPECT_TRUE (amp.built);
    struct Case
    {
        int width;
        bool deviceLevel;
        int height;
    };
    // The heights fit 36% of the width within limits: 1250 gives 450, 600 would give 216 and is
    // raised to 280, and 1500 would give 540 and is cut to 480 at device level or 400 otherwise.
    for (const auto& c : { Case { 1000, true, 360 }, Case { 1000, false, 360 }, Case { 1500, true, 480 },
                           Case { 1500, false, 400 }, Case { 600, true, 280 }, Case { 1250, true, 450 } })
        EXPECT_EQ (amp.heightForWidth (c.width, c.deviceLevel), c.height) << c.width << " " << c.deviceLevel;

    DevicePanel pedal (rig.parameters, library, nullptr, face ("pedal-face/plain", {}));
    EXPECT_TRUE (pedal.built);
    for (const auto width : { 300, 2000 })
    {
        EXPECT_EQ (pedal.heightForWidth (width, true), 400);
        EXPECT_EQ (pedal.heightForWidth (width, false), 340);
    }
    // An unknown asset still yields a constructed panel; the failure shows in its built flag.
    DevicePanel broken (rig.parameters, library, nullptr, face ("no-such/face", {}));
    EXPECT_FALSE (broken.built);

    // Buttons 96 and 84 wide with 4 px gaps from x = 8, cut to the width that is left.
    const auto bounds = [&amp] (DeviceScene::View v) { return amp.getButton (v).getBounds(); };
    amp.setSize (800, 300);
    EXPECT_EQ (bounds (DeviceScene::View::whole), juce::Rectangle<int> (8, 270, 96, 22));
    EXPECT_EQ (bounds (DeviceScene::View::rear), juce::Rectangle<int> (8 + 100 + 3 * 88, 270, 84, 22));
    // Margins of 8 leave 204 x 14 pixels. Whole takes 96 and front 84, angled gets the last 16,
    // and the others end at width 0 and not below.
    amp.setSize (220, 30);
    EXPECT_EQ (bounds (DeviceScene::View::whole), juce::Rectangle<int> (8, 8, 96, 14));
    EXPECT_EQ (bounds (DeviceScene::View::front).getWidth(), 84);
    EXPECT_EQ (bounds (DeviceScene::View::angled).getWidth(), 204 - 96 - 4 - 84 - 4);
    EXPECT_EQ (bounds (DeviceScene::View::panel).getWidth(), 0);
    EXPECT_EQ (bounds (DeviceScene::View::rear).getWidth(), 0);
    EXPECT_EQ (amp.getView().getBounds(), amp.getLocalBounds());
}

TEST (DevicePanel, ItsPedalsPicksAreControlIdsOfItsView)
{
    Rig rig;
    const auto library = makeTestLibrary();
    DevicePanel amp (rig.parameters, library, nullptr,
                     face ("pedal-face/plain", { control (Kind::knob, "amp.gain", 100, 150, 60),
                                                 control (Kind::led, "amp.bright", 150, 300, 16),
                                                 control (Kind::knob, "amp.bass", 200, 150, 60) }));
    ASSERT_TRUE (amp.built);
    const auto& device = amp.getDevice();
    const auto& ranges = amp.getView().getController().getPickRanges();
    // Addresses are compared because an id can be turned back into a control index only by the
    // ranges it belongs to.
    ASSERT_EQ (&device.getPickRanges(), &ranges) << "the device decodes through ranges of its own, not the view's";

    int picked = 0;
    for (int i = 0; i < device.getNumControls(); ++i)
    {
        const auto& control = device.getControl (i);
        // Passes over what cannot be picked, such as the LED. It stands between the knobs in the
        // list, so the second knob must decode to 2 and not 1.
        if (control.attachment == nullptr || control.pickRadius <= 0.0f)
            continue;
        // A ray along the face's normal onto the control's pick disc.
        const auto& m = control.placement;
        // The placement's third column is the face's normal in world space. The ray starts half a
        // unit out along it and runs back, so it meets the disc at its centre.
        const auto n = ui3d::normalise ({ m (0, 2), m (1, 2), m (2, 2) });
        const auto c = m.transformPoint ({ 0.0f, 0.0f, control.pickDepth / 2.0f });
        const auto id = amp.getDevice().controlAt ({ c + n * 0.5f, n * -1.0f });
        ASSERT_TRUE (ranges.contains ("control", id)) << i;
        EXPECT_EQ (ranges.indexIn (id), i);
        EXPECT_FALSE (amp.getDevice().controlName (id).isEmpty()) << i;
        ++picked;
    }
    // Makes sure the loop did not skip every control.
    EXPECT_GT (picked, 1);
    EXPECT_TRUE (amp.getDevice().controlName (-1).isEmpty());
}
} // namespace
