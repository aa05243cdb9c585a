/*
 * Checks the rig icons through one table of path builders: their bounds, the symmetry of undo and
 * redo, and a drawn sheet of the whole set. The table's order decides which cell of the sheet an
 * icon occupies, and the sheet is both saved as a snapshot and examined pixel by pixel.
 */
#include "nq/ampsim/editor/RigIcons.h"

#include "nq/plugins/ui/Theme.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace rigiconstest
{
namespace rigicons = nq::ampsim::rigicons;

// Holds the builder rather than a path, so that a test gets a fresh path it may transform. The
// name serves failure messages.
struct Icon
{
    const char* name;
    juce::Path (*make)();
};

// An icon is covered by the bounds and sheet tests once it is listed here. The sheet has 8 x 4 =
// 32 cells and the 31 entries leave one free, so a set of more than 32 needs a taller sheet and a
// longer loop over the cells.
const Icon icons[] = {
    { "amp", rigicons::amp },
    { "cab", rigicons::cab },
    { "pedal", rigicons::pedal },
    { "rack", rigicons::rack },
    { "routing", rigicons::routing },
    { "microphone", rigicons::microphone },
    { "room", rigicons::room },
    { "speaker", rigicons::speaker },
    { "overview", rigicons::overview },
    { "board", rigicons::board },
    { "fromAbove", rigicons::fromAbove },
    { "tag", rigicons::tag },
    { "inside", rigicons::inside },
    { "quality", rigicons::quality },
    { "cube", rigicons::cube },
    { "row", rigicons::row },
    { "twoAmps", rigicons::twoAmps },
    { "parallel", rigicons::parallel },
    { "vector", rigicons::vector },
    { "undo", rigicons::undo },
    { "redo", rigicons::redo },
    { "remove", rigicons::remove },
    { "repair", rigicons::repair },
    { "record", rigicons::record },
    { "play", rigicons::play },
    { "stop", rigicons::stop },
    { "loop", rigicons::loop },
    { "metronome", rigicons::metronome },
    { "cassette", rigicons::cassette },
    { "save", rigicons::save },
    { "mute", rigicons::mute },
};

TEST (RigIcons, EveryIconLiesInTheUnitSquare)
{
    for (const auto& icon : icons)
    {
        const auto bounds = icon.make().getBounds();
        // Bounds without width or height count as empty too, so an icon made of one straight
        // horizontal or vertical line would fail.
        EXPECT_FALSE (bounds.isEmpty()) << icon.name;
        // Allows 0.001 beyond the square on each side for rounding in the path's coordinates.
        EXPECT_TRUE (juce::Rectangle<float> (-0.001f, -0.001f, 1.002f, 1.002f).contains (bounds))
            << icon.name << ": " << bounds.toString();
    }
}

TEST (RigIcons, RedoIsUndoMirroredAboutTheMiddle)
{
    const auto undo = rigicons::undo();
    const auto redo = rigicons::redo();
    // The two paths are walked in step, so redo must have the same elements in the same order and
    // not merely the same outline.
    juce::Path::Iterator a (undo), b (redo);
    int elements = 0;
    while (a.next())
    {
        ASSERT_TRUE (b.next());
        ASSERT_EQ (a.elementType, b.elementType);
        // Compares just the coordinates the element type defines; the iterator's other fields hold
        // nothing meaningful for it. Starting a sub-path and drawing a line have one point each.
        const auto points = a.elementType == juce::Path::Iterator::cubicTo       ? 3
                            : a.elementType == juce::Path::Iterator::quadraticTo ? 2
                            : a.elementType == juce::Path::Iterator::closePath   ? 0
                                                                                 : 1;
        const float ax[] = { a.x1, a.x2, a.x3 }, ay[] = { a.y1, a.y2, a.y3 };
        const float bx[] = { b.x1, b.x2, b.x3 }, by[] = { b.y1, b.y2, b.y3 };
        for (int k = 0; k < points; ++k)
        {
            // Mirroring about x = 0.5 turns x into 1 - x and leaves y alone: 0.2 becomes 0.8.
            EXPECT_NEAR (bx[k], 1.0f - ax[k], 1e-6f) << elements << "/" << k;
            EXPECT_NEAR (by[k], ay[k], 1e-6f) << elements << "/" << k;
        }
        ++elements;
    }
    // Catches extra elements at the end of redo, which the loop over undo would not reach.
    EXPECT_FALSE (b.next());
    // Keeps the test from passing on two empty or nearly empty paths.
    EXPECT_GE (elements, 7);
    EXPECT_NEAR (redo.getBounds().getX(), 1.0f - undo.getBounds().getRight(), 1e-5f);
}

TEST (RigIcons, SnapshotOfTheSet)
{
    constexpr int cell = 48;
    auto image = nq::test::makeBackdrop (cell * 8, cell * 4, nq::plugins::ui::theme::backgroundPanel);
    {
        // The enclosing block ends the Graphics before the image is saved and read, so that the
        // drawing is complete by then.
        juce::Graphics g (image);
        g.setColour (nq::plugins::ui::theme::textPrimary);
        int i = 0;
        for (const auto& icon : icons)
        {
            auto path = icon.make();
            // Scaling has to come before the shift, or the cell offset would be multiplied as
            // well. Icon 19 lands at x = 3 x 48 + 8 = 152 and y = 2 x 48 + 8 = 104, and its 32
            // pixels leave 8 free on either side of the cell.
            path.applyTransform (juce::AffineTransform::scale (32.0f).translated (
                static_cast<float> ((i % 8) * cell + 8), static_cast<float> ((i / 8) * cell + 8)));
            // The stroke is applied after the transform, so its width is 1.3 pixels, reaching
            // about 0.65 beyond the path.
            g.strokePath (path,
                          juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            ++i;
        }
    }
    EXPECT_TRUE (nq::test::saveSnapshot (image, "RigIcons"));

    // Every icon inks its own cell, inside the cell's margin, and the cells after the set stay empty.
    const auto ground = nq::plugins::ui::theme::backgroundPanel;
    const int count = static_cast<int> (std::size (icons));
    for (int i = 0; i < 32; ++i)
    {
        const juce::Rectangle<int> cellArea ((i % 8) * cell, (i / 8) * cell, cell, cell);
        // Pixels that differ from the ground are sorted into the inner 40 x 40 of the cell and its
        // 4 pixel border. Icon and stroke should end about 7 pixels from the edge, so ink in the
        // border means a path left its square.
        int inked = 0, outside = 0;
        for (int y = cellArea.getY(); y < cellArea.getBottom(); ++y)
            for (int x = cellArea.getX(); x < cellArea.getRight(); ++x)
                if (image.getPixelAt (x, y) != ground)
                    (cellArea.reduced (4).contains (x, y) ? inked : outside) += 1;
        if (i < count)
            EXPECT_GT (inked, 20) << "icon " << i << " draws nothing";
        else
            EXPECT_EQ (inked, 0) << "cell " << i;
        EXPECT_EQ (outside, 0) << "icon " << i << " runs into its neighbours";
    }
}
} // namespace rigiconstest
