/*
 * Tests the icons as paths in the unit square, as drawables, and as pixels painted white on
 * transparent images. The painting tests go through paintIcon, then either sum up the image with
 * measure or compare two images by alpha with countDifferentPixels, so colour plays no part in
 * them. The path tests ask for bounds and single points, where no anti-aliasing blurs the answer.
 * makeIconSheet and expectEveryCellInked are a pair built on the same grid arithmetic, and the
 * sheets are also saved as snapshots to look at.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/look/Icons.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using nq::ui::Icon;

// The image starts out transparent, so the alpha read back later is the icon's coverage alone.
// `area` may be smaller than the image or away from its origin.
juce::Image paintIcon (Icon icon, int width, int height, juce::Rectangle<float> area)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    nq::ui::drawIcon (g, icon, area, juce::Colours::white);
    return image;
}

juce::Image paintIcon (Icon icon, int size) { return paintIcon (icon, size, size, { (float)size, (float)size }); }

/** Total coverage (sum of alpha / 255), centroid and widest row / tallest column of what was painted. */
struct Coverage
{
    double total = 0.0;
    juce::Point<double> centroid;
    double widestRow = 0.0, tallestColumn = 0.0;
};

// Counts in pixels: a covered pixel adds 1 and a half-covered one about 0.5, so edges that fall
// between pixels still add up to the true area. For a solid upright rectangle `widestRow` is its
// width and `tallestColumn` its height.
Coverage measure (const juce::Image& image)
{
    Coverage c;
    std::vector<double> columns ((size_t)image.getWidth(), 0.0);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        double row = 0.0;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y).getFloatAlpha();
            row += a;
            columns[(size_t)x] += a;
            c.total += a;
            // Pixel centres lie at +0.5, so a solid block over pixels 0 to 19 has its centroid at
            // 10, not 9.5.
            c.centroid += { (x + 0.5) * a, (y + 0.5) * a };
        }

        c.widestRow = std::max (c.widestRow, row);
    }

    for (auto column : columns)
        c.tallestColumn = std::max (c.tallestColumn, column);

    // Without ink this would divide by zero; the centroid then stays at (0, 0).
    if (c.total > 0.0)
        c.centroid /= c.total;

    return c;
}

/** Pixels whose coverage differs clearly between two images of the same size. */
int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> within)
{
    int count = 0;

    // An alpha difference has to exceed 96 of 255 to count, which leaves out slight changes in
    // anti-aliased edges.
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (std::abs ((int)a.getPixelAt (x, y).getAlpha() - (int)b.getPixelAt (x, y).getAlpha()) > 96)
                ++count;

    return count;
}

/** All icons in rows of twelve on the dark panel colour, each cell `cell` pixels with a margin. */
juce::Image makeIconSheet (int cell)
{
    // A cell of 20 gives a margin of 5 and a pitch of 25, so the sheet is 12 * 25 + 5 = 305 pixels
    // wide. expectEveryCellInked repeats these numbers, so a change of layout has to be made in
    // both.
    const int columns = 12, margin = cell / 4, pitch = cell + margin;
    // Rounds up to make room for a part-filled last row: 13 icons would need (13 + 11) / 12 = 2
    // rows.
    const int rows = (nq::ui::numIcons + columns - 1) / columns;
    auto sheet = nq::test::makeBackdrop (columns * pitch + margin, rows * pitch + margin,
                                         nq::plugins::ui::theme::backgroundPanel);
    juce::Graphics g (sheet);

    for (int i = 0; i < nq::ui::numIcons; ++i)
    {
        const juce::Rectangle<float> area ((float)(margin + (i % columns) * pitch),
                                           (float)(margin + (i / columns) * pitch), (float)cell, (float)cell);
        g.setColour (nq::plugins::ui::theme::backgroundElevated);
        g.fillRect (area);
        nq::ui::drawIcon (g, static_cast<Icon> (i), area, nq::plugins::ui::theme::textPrimary);
    }

    return sheet;
}

/** Whether every icon of a sheet made by makeIconSheet draws inside its own cell. */
void expectEveryCellInked (const juce::Image& sheet, int cell)
{
    const int columns = 12, margin = cell / 4, pitch = cell + margin;
    for (int i = 0; i < nq::ui::numIcons; ++i)
        EXPECT_GT (
            nq::test::inkShare (sheet, { margin + (i % columns) * pitch, margin + (i / columns) * pitch, cell, cell }),
            0.03)
            << "icon " << i << " at " << cell << " px";
}

TEST (Icons, EveryIconDrawsSomethingAndNoTwoLookAlike)
{
    constexpr int size = 48;
    std::vector<juce::Image> images;

    for (int i = 0; i < nq::ui::numIcons; ++i)
    {
        images.push_back (paintIcon (static_cast<Icon> (i), size));
        const auto coverage = measure (images.back());
        // At least a short line's worth of ink, and never the whole square.
        EXPECT_GT (coverage.total, 40.0) << "icon " << i;
        EXPECT_LT (coverage.total, 0.8 * size * size) << "icon " << i;
        EXPECT_FALSE (nq::ui::makeIconPath (static_cast<Icon> (i)).isEmpty()) << "icon " << i;
    }

    // With j starting past i each pair is compared once. More than 12 of the 2304 pixels have to
    // differ clearly, which catches two enum values that share one shape.
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_GT (countDifferentPixels (images[i], images[j], { size, size }), 12)
                << "icons " << i << " and " << j;

    const auto small = makeIconSheet (20);
    EXPECT_TRUE (nq::test::saveSnapshot (small, "icons-20px"));
    expectEveryCellInked (small, 20);
    // The same pixels four times as large, to judge the small size without a magnifier.
    auto magnified = nq::test::makeBackdrop (small.getWidth() * 4, small.getHeight() * 4, juce::Colours::black);
    {
        // The inner scope ends the Graphics, and with it its drawing, before the image is saved
        // and measured.
        juce::Graphics g (magnified);
        // Low quality keeps the enlarged pixels as hard blocks; smoothing would blur what the
        // small size really looks like.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (small, juce::AffineTransform::scale (4.0f));
    }
    EXPECT_TRUE (nq::test::saveSnapshot (magnified, "icons-20px-magnified"));
    expectEveryCellInked (magnified, 4 * 20); // four times the margins and the pitch too
    const auto large = makeIconSheet (64);
    EXPECT_TRUE (nq::test::saveSnapshot (large, "icons-64px"));
    expectEveryCellInked (large, 64);
}

TEST (Icons, ValuesOutsideTheSetDrawNothing)
{
    for (int value : { 84, 85, 200, -1 })
    {
        const auto icon = static_cast<Icon> (value);
        EXPECT_TRUE (nq::ui::makeIconPath (icon).isEmpty()) << value;
        EXPECT_EQ (measure (paintIcon (icon, 32)).total, 0.0) << value;
        // Even for an unknown value a drawable object is expected, only one with empty bounds.
        EXPECT_TRUE (nq::ui::makeIconDrawable (icon, juce::Colours::white)->getDrawableBounds().isEmpty()) << value;
    }
}

TEST (Icons, AreaIsInsetByFifteenPercentOfItsWidthAndStretched)
{
    // The stop square covers the middle half of the unit square, so what it paints shows where the unit
    // square went: inset u = 0.15 x width, scaled to (width - 2u) x (height - 2u).
    struct Case
    {
        juce::Rectangle<float> area;
        double unitWidth, unitHeight;
        juce::Point<double> centre;
    };

    // The second case shows that the inset depends on the width alone: for 40 x 20, u = 6, which
    // leaves 28 x 8. The third moves the area off the origin, so a mapping that ignored its
    // position would miss the centre at (20, 14).
    const Case cases[] = {
        { { 0.0f, 0.0f, 20.0f, 20.0f }, 14.0, 14.0, { 10.0, 10.0 } },
        { { 0.0f, 0.0f, 40.0f, 20.0f }, 28.0, 8.0, { 20.0, 10.0 } },
        { { 10.0f, 4.0f, 20.0f, 20.0f }, 14.0, 14.0, { 20.0, 14.0 } },
        { { 0.0f, 0.0f, 60.0f, 60.0f }, 42.0, 42.0, { 30.0, 30.0 } },
    };

    for (const auto& c : cases)
    {
        const auto coverage = measure (paintIcon (Icon::stop, 64, 64, c.area));
        SCOPED_TRACE (c.area.toString());
        // In the first case the stop square runs from 6.5 to 13.5 both ways, so its border pixels
        // are partly covered and the sums need a tolerance. The 40 x 20 area should give 14 x 4
        // pixels, a total of 56.
        EXPECT_NEAR (coverage.total, c.unitWidth * 0.5 * c.unitHeight * 0.5, 0.5);
        EXPECT_NEAR (coverage.widestRow, c.unitWidth * 0.5, 0.1);
        EXPECT_NEAR (coverage.tallestColumn, c.unitHeight * 0.5, 0.1);
        EXPECT_NEAR (coverage.centroid.x, c.centre.x, 0.05);
        EXPECT_NEAR (coverage.centroid.y, c.centre.y, 0.05);
    }
}

TEST (Icons, FixedGeometryLandsWhereItIsDrawn)
{
    // Bounds in the unit square of the icons whose coordinates are fixed; lines and outlines reach half
    // their thickness (0.045) beyond their centre lines.
    struct Case
    {
        Icon icon;
        juce::Rectangle<float> bounds;
    };

    // Read by that rule, the edges of `save` at 0.105 and 0.895 put its centre lines at 0.15 and
    // 0.85.
    const Case cases[] = {
        { Icon::newDocument, { 0.205f, 0.055f, 0.64f, 0.89f } },
        { Icon::save, { 0.105f, 0.105f, 0.79f, 0.79f } },
        { Icon::settings, { 0.06f, 0.06f, 0.88f, 0.88f } },
        { Icon::play, { 0.28f, 0.2f, 0.5f, 0.6f } },
        { Icon::stop, { 0.25f, 0.25f, 0.5f, 0.5f } },
        { Icon::record, { 0.25f, 0.25f, 0.5f, 0.5f } },
        { Icon::loop, juce::Rectangle<float>::leftTopRightBottom (0.07630697f, 0.16532628f, 0.923693f, 0.8346737f) },
        { Icon::metronome, juce::Rectangle<float>::leftTopRightBottom (0.2f, 0.12f, 0.8f, 0.88f) },
        { Icon::automationWrite, juce::Rectangle<float>::leftTopRightBottom (0.0626f, 0.175f, 0.94f, 0.98f) },
        { Icon::star, juce::Rectangle<float>::leftTopRightBottom (0.0720f, 0.07f, 0.928f, 0.884f) },
    };

    for (const auto& c : cases)
    {
        const auto bounds = nq::ui::makeIconPath (c.icon).getBounds();
        SCOPED_TRACE ((int)c.icon);
        EXPECT_NEAR (bounds.getX(), c.bounds.getX(), 2.0e-3f);
        EXPECT_NEAR (bounds.getY(), c.bounds.getY(), 2.0e-3f);
        EXPECT_NEAR (bounds.getRight(), c.bounds.getRight(), 2.0e-3f);
        EXPECT_NEAR (bounds.getBottom(), c.bounds.getBottom(), 2.0e-3f);
    }

    // Rings stay rings: the centre of the settings wheel and of a save label are empty.
    EXPECT_FALSE (nq::ui::makeIconPath (Icon::settings).contains (0.5f, 0.5f));
    // A filled point is probed along with the hole, since an empty path would pass the first check
    // on its own.
    EXPECT_TRUE (nq::ui::makeIconPath (Icon::settings).contains (0.7f, 0.5f));
    EXPECT_FALSE (nq::ui::makeIconPath (Icon::save).contains (0.5f, 0.72f));
    EXPECT_TRUE (nq::ui::makeIconPath (Icon::save).contains (0.5f, 0.25f));
}

TEST (Icons, DrawableKeepsTheUnitSquarePathInItsColour)
{
    // The expected edges are still unit-square coordinates; a drawable already scaled to pixels
    // would fail here.
    const auto drawable = nq::ui::makeIconDrawable (Icon::stop, juce::Colours::red);
    const auto bounds = drawable->getDrawableBounds();
    EXPECT_NEAR (bounds.getX(), 0.25f, 1.0e-4f);
    EXPECT_NEAR (bounds.getRight(), 0.75f, 1.0e-4f);

    // Bounds say nothing about colour, so the fill is read from the concrete type. The ASSERT
    // stops the test before a null pointer could be used.
    auto* path = dynamic_cast<juce::DrawablePath*> (drawable.get());
    ASSERT_NE (path, nullptr);
    EXPECT_EQ (path->getFill().colour, juce::Colours::red);
}

TEST (Icons, MetronomeArmShowsInTheCutOutAndAsAGapAcrossTheBody)
{
    const auto path = nq::ui::makeIconPath (Icon::metronome);
    // Even-odd filling is what makes the arm visible: a point covered by an even number of shapes
    // stays empty. Body and arm make two at (0.611, 0.5), a gap; body, cut-out and arm make three
    // at (0.522, 0.7), which is ink.
    EXPECT_FALSE (path.isUsingNonZeroWinding());

    struct Probe
    {
        float x, y;
        bool filled;
        const char* where;
    };

    const Probe probes[] = {
        { 0.5f, 0.84f, true, "body below the cut-out" },
        { 0.26f, 0.8f, true, "body left of the cut-out" },
        { 0.44f, 0.6f, false, "cut-out" },
        { 0.522f, 0.7f, true, "arm inside the cut-out" },
        { 0.611f, 0.5f, false, "arm crossing the body" },
        { 0.69f, 0.32f, true, "arm beyond the body" },
        { 0.1f, 0.1f, false, "outside" },
    };

    for (const auto& p : probes)
        EXPECT_EQ (path.contains (p.x, p.y), p.filled) << p.where;

    // The same, painted: the cut-out shows as background in the middle of a 100-pixel icon.
    const auto image = paintIcon (Icon::metronome, 100);
    // Maps unit coordinates to pixels: 15 of the 100 are inset and 70 remain, so (0.44, 0.6) reads
    // pixel (45, 57).
    auto at = [&] (float ux, float uy)
    { return image.getPixelAt ((int)(15.0f + 70.0f * ux), (int)(15.0f + 70.0f * uy)).getAlpha(); };
    EXPECT_EQ (at (0.44f, 0.6f), 0);
    EXPECT_EQ (at (0.5f, 0.84f), 255);
    EXPECT_EQ (at (0.611f, 0.5f), 0);
}

TEST (Icons, AutomationModesDifferOnlyInTheirMarkAtTheLowerRight)
{
    constexpr int size = 100;
    const auto plain = paintIcon (Icon::automation, size);
    const juce::Rectangle<int> all { size, size };
    // The unit square's lower right from (0.66, 0.7) on, as pixels of a 100-pixel icon.
    const juce::Rectangle<int> mark { 15 + 46, 15 + 49, size - 61, size - 64 };

    for (auto mode : { Icon::automationRead, Icon::automationWrite })
    {
        const auto marked = paintIcon (mode, size);
        // Differences in the whole image less those in the mark leave the ones outside it, and
        // there must be none.
        const auto outsideMark = countDifferentPixels (plain, marked, all) - countDifferentPixels (plain, marked, mark);
        EXPECT_EQ (outsideMark, 0);
        EXPECT_GT (countDifferentPixels (plain, marked, mark), 50);
    }

    // That both modes differ from the plain icon does not prove that they differ from each other,
    // so they are compared directly.
    EXPECT_GT (
        countDifferentPixels (paintIcon (Icon::automationRead, size), paintIcon (Icon::automationWrite, size), mark),
        50);
}

} // namespace
