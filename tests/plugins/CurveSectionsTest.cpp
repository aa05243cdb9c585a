/*
 * Checks the transfer curves that several effect panels draw by comparing points of the curve with
 * expected numbers. A plugin is created by id and its knobs are set; curveViewOf() then takes the
 * view out of the first panel section and gives it a size, after which curvePoints() can be
 * compared in pixels with xFor() and yFor(). The last test goes through the real editor instead
 * and looks for the curve's colour in a rendered image. Plugins are declared before their view or
 * editor, so they are destroyed after it.
 */
#include "EffectTesting.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/ui/TransferView.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

using namespace nq::test::effects;

namespace
{
/** The panel's first section must be "Curve" with a transfer view; returns it laid out. */
std::unique_ptr<nq::plugins::ui::TransferView> curveViewOf (nq::plugins::InternalPlugin& plugin, int expectedHeight)
{
    const auto panel = plugin.describePanel();
    if (panel.sections.empty() || panel.sections.front().title != "Curve" ||
        panel.sections.front().customView == nullptr)
        return nullptr;

    // A wrong height is reported but does not stop the helper; a null result is left to the
    // caller's ASSERT_NE.
    EXPECT_EQ (panel.sections.front().customViewHeight, expectedHeight);
    auto component = panel.sections.front().customView();
    auto* view = dynamic_cast<nq::plugins::ui::TransferView*> (component.get());
    if (view == nullptr)
        return nullptr;

    // Ownership moves from the base pointer to the typed one returned below. Releasing only after
    // the cast succeeded lets the early return above still delete a component of another type.
    component.release();
    view->setBounds (0, 0, 300, expectedHeight);
    return std::unique_ptr<nq::plugins::ui::TransferView> (view);
}
} // namespace

TEST (CurveSections, TheDynamicsPanelsDrawTheirTransferCurves)
{
    struct Case
    {
        juce::int32 uniqueId;
        std::vector<std::pair<const char*, float>> settings;
        int height;
        float lastInput; // the right edge of the horizontal axis
        float expectedOutput; // the curve there
    };
    // Rows 1 and 2: automakeup gives back half of the 13.5 dB lost at 0 dB in. Row 3: the ceiling
    // of -6 dB is 0.501187, and the output knob at -12 dB does not move the curve. Row 4: -6 dB of
    // input gain brings 1.0 to 0.501187, under the ceiling. Row 5: -20 + 20 / 4 = -15 dB, plus 3
    // dB of output gives -12 dB.
    const Case cases[] = {
        { 0x4E510003, {}, 200, 0.0f, -13.5f },
        { 0x4E510003, { { "automakeup", 1.0f } }, 200, 0.0f, -6.75f },
        { 0x4E510009, { { "ceiling", -6.0f }, { "softness", 0.0f }, { "output", -12.0f } }, 180, 1.0f, 0.501187f },
        { 0x4E510009, { { "ceiling", 0.0f }, { "softness", 0.0f }, { "input", -6.0f } }, 180, 1.0f, 0.501187f },
        { 0x4E51000A, { { "threshold", -20.0f }, { "ratio", 4.0f }, { "output", 3.0f } }, 200, 0.0f, -12.0f },
    };

    for (const auto& c : cases)
    {
        auto plugin = create (c.uniqueId);
        ASSERT_NE (plugin, nullptr);
        SCOPED_TRACE (plugin->getName());
        for (const auto& [id, value] : c.settings)
            setPlain (*plugin, id, value);

        auto view = curveViewOf (*plugin, c.height);
        ASSERT_NE (view, nullptr);
        const auto points = view->curvePoints();
        ASSERT_GE (points.size(), 3u);
        EXPECT_NEAR (points.back().x, view->xFor (c.lastInput), 1.0e-3f);
        EXPECT_NEAR (points.back().y, view->yFor (c.expectedOutput), 0.05f);
    }
}

TEST (CurveSections, TheDistortionCurveFollowsDriveShapeAndOutput)
{
    auto plugin = create (0x4E510005);
    ASSERT_NE (plugin, nullptr);
    // One view for every setting: it reads the knobs again at each repaint.
    auto view = curveViewOf (*plugin, 180);
    ASSERT_NE (view, nullptr);
    const auto plot = view->plotArea();

    struct Case
    {
        const char* name;
        float drive, shape, output;
        float atMinusOne, atOne; // the curve at the left and right edges of the input axis
    };
    // In "hard, driven" 20 dB multiplies the input by 10, the shape limits it to 1, and -12 dB of
    // output leaves 0.25119. The tube row has different sizes at the two ends, so a curve mirrored
    // around zero would fail there.
    const Case cases[] = {
        { "defaults", 12.0f, 0.0f, -6.0f, -0.50084f, 0.50084f }, // tanh(3.98) x 0.501
        { "hard, 0 dB", 0.0f, 1.0f, 0.0f, -1.0f, 1.0f },
        { "hard, driven", 20.0f, 1.0f, -12.0f, -0.25119f, 0.25119f },
        { "tube is lower below", 0.0f, 2.0f, 0.0f, -0.60343f, 0.76159f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain (*plugin, "drive", c.drive);
        setPlain (*plugin, "shape", c.shape);
        setPlain (*plugin, "output", c.output);

        const auto points = view->curvePoints();
        // One point per pixel column plus the closing one at the right edge: a plot 280 px wide
        // gives 281 points.
        ASSERT_EQ (points.size(), (size_t)juce::roundToInt (plot.getWidth()) + 1);
        EXPECT_NEAR (points.front().x, plot.getX(), 1.0e-3f);
        EXPECT_NEAR (points.back().x, plot.getRight(), 1.0e-3f);
        EXPECT_NEAR (points.front().y, view->yFor (c.atMinusOne), 0.01f);
        EXPECT_NEAR (points.back().y, view->yFor (c.atOne), 0.01f);
    }

    // "Hard" at 0 dB in and out is the unity line itself, corner to corner.
    setPlain (*plugin, "drive", 0.0f);
    setPlain (*plugin, "shape", 1.0f);
    setPlain (*plugin, "output", 0.0f);
    const auto points = view->curvePoints();
    EXPECT_NEAR (points.front().y, plot.getBottom(), 1.0e-3f);
    EXPECT_NEAR (points.back().y, plot.getY(), 1.0e-3f);
    for (const auto& point : points)
    {
        // Pixel y grows downwards, so the line starts at the bottom: halfway across the plot it is
        // half the height above it.
        const auto onUnity = plot.getBottom() - (point.x - plot.getX()) / plot.getWidth() * plot.getHeight();
        EXPECT_NEAR (point.y, onUnity, 1.0e-3f) << point.toString();
    }
}

TEST (CurveSections, TheDistortionPanelShowsItsCurveFirst)
{
    auto plugin = create (0x4E510005);
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, "drive", 24.0f);
    setPlain (*plugin, "shape", 2.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
    ASSERT_NE (editor, nullptr);
    nq::plugins::ui::TransferView* view = nullptr;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* found = dynamic_cast<nq::plugins::ui::TransferView*> (&c))
            view = found;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*editor);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getHeight(), 180);

    auto image = nq::test::makeBackdrop (editor->getWidth(), editor->getHeight(), juce::Colours::black);
    {
        // The inner scope ends the Graphics, and with it the drawing, before the image is saved
        // and searched.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    EXPECT_TRUE (nq::test::saveSnapshot (image, "distortion-panel"));

    // The curve is drawn in the view.
    const auto area = editor->getLocalArea (view, view->getLocalBounds());
    EXPECT_TRUE (nq::test::hasColourNear (image, area, nq::plugins::ui::theme::accent));
}
