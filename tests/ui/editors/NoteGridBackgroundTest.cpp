/*
 * Checks NoteGridBackground in two ways: its static functions are called with hand-built layouts
 * and keys, and the component is painted into an image whose pixels are compared with theme
 * colours. Rows are 12 pixels high with pitch 127 at the top, so a pitch starts at y = 12 * (127 -
 * pitch) and 128 rows make the height of 1536. Without a call to setLayout the component has no
 * clip and paints no vertical lines.
 */
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/editors/NoteGridBackground.h"

#include <gtest/gtest.h>

using nq::ui::NoteGridBackground;
using Kind = NoteGridBackground::LineKind;
using Shade = NoteGridBackground::RowShade;
namespace theme = nq::plugins::ui::theme;

namespace
{
// Fixes the row height at 12 and the rows at 128. The length is in beats, so length * ppb is the
// clip's end.
NoteGridBackground::Layout layout (double grid, double ppb, double beatsPerBar, double length)
{
    return { 12, 128, grid, ppb, beatsPerBar, length };
}

nq::services::KeyPointInfo keyOf (int root) { return { 0, 0.0, 0.0, root, nq::services::ScaleKind::Major, {} }; }
} // namespace

TEST (NoteGridBackgroundTest, LinesAreThinnedToFourPixelsApartAndEndAtTheClip)
{
    // 1/32 grid at 8 px a beat: one pixel a step, so every 4th line.
    const auto thin = layout (0.125, 8.0, 4.0, 4.0);
    EXPECT_EQ (NoteGridBackground::lineStep (thin), 4);
    std::vector<int> xs;
    for (const auto& line : NoteGridBackground::gridLines (thin, 0, 1000))
        xs.push_back (line.x);
    // The clip is 4 beats * 8 px = 32 px wide, and the line on its end counts, so there are nine
    // lines, not eight.
    EXPECT_EQ (xs, (std::vector<int> { 0, 4, 8, 12, 16, 20, 24, 28, 32 }));

    // Started mid-way, the first index is lowered to a multiple of the step.
    EXPECT_EQ (NoteGridBackground::gridLines (thin, 6, 13).front().x, 4);
    EXPECT_EQ (NoteGridBackground::gridLines (thin, 6, 13).back().x, 12);

    const auto wide = layout (0.125, 64.0, 4.0, 2.0);
    EXPECT_EQ (NoteGridBackground::lineStep (wide), 1);
    // Eight pixels a step need no thinning: 2 / 0.125 = 16 steps, plus the line at the end.
    EXPECT_EQ (NoteGridBackground::gridLines (wide, 0, 10000).size(), 17u);

    EXPECT_TRUE (NoteGridBackground::gridLines (layout (0.25, 64.0, 4.0, 0.0), 0, 1000).empty());
    EXPECT_TRUE (NoteGridBackground::gridLines (layout (0.0, 64.0, 4.0, 4.0), 0, 1000).empty());
}

TEST (NoteGridBackgroundTest, BarBeatAndStepLinesIn68)
{
    const auto lines = NoteGridBackground::gridLines (layout (0.5, 20.0, 3.0, 7.0), 0, 1000);
    std::vector<double> bars, beats;
    for (const auto& line : lines)
    {
        if (line.kind == Kind::bar)
            bars.push_back (line.beat);
        else if (line.kind == Kind::beat)
            beats.push_back (line.beat);
    }
    EXPECT_EQ (bars, (std::vector<double> { 0.0, 3.0, 6.0 }));
    // A line has one kind and bar wins over beat, so 3.0 and 6.0 are missing here. The other seven
    // of the 15 lines are the half-beat steps.
    EXPECT_EQ (beats, (std::vector<double> { 1.0, 2.0, 4.0, 5.0, 7.0 }));
    EXPECT_EQ (lines.size(), 15u);
}

TEST (NoteGridBackgroundTest, RowsAreShadedByKeyAndScaleInThePaintedImage)
{
    NoteGridBackground background;
    background.setSize (100, 1536);
    const auto dimmed = theme::backgroundBase.darker (0.35f);

    struct Case
    {
        int root;
        // Pitch classes, with 0 for C. A black key outside the scale belongs in dimmedClasses
        // alone, since out of scale wins over black.
        std::vector<int> dimmedClasses, blackInScale;
    };
    // In C major the black keys are all out of scale. D major contains C sharp (1) and F sharp (6)
    // and leaves out the white keys C (0) and F (5).
    const Case cases[] = {
        { 0, { 1, 3, 6, 8, 10 }, {} },
        { 2, { 0, 3, 5, 8, 10 }, { 1, 6 } },
    };

    for (const auto& c : cases)
    {
        background.setKey (keyOf (c.root));
        const auto image = nq::test::paintComponent (background);

        for (int pitch = 48; pitch < 60; ++pitch)
        {
            const int pc = pitch % 12;
            const auto expected = std::ranges::count (c.dimmedClasses, pc)  ? dimmed
                                  : std::ranges::count (c.blackInScale, pc) ? theme::backgroundBase
                                                                            : theme::backgroundInput;
            const auto shade = std::ranges::count (c.dimmedClasses, pc)  ? Shade::outOfScale
                               : std::ranges::count (c.blackInScale, pc) ? Shade::blackKey
                                                                         : Shade::none;
            EXPECT_EQ (NoteGridBackground::rowShade (pitch, keyOf (c.root)), shade) << c.root << " " << pitch;
            EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (50, 12 * (127 - pitch) + 5), expected))
                << "root " << c.root << " pitch " << pitch;
        }
    }

    // The line under each C lies on the C row's bottom pixel row; no clip, no vertical lines.
    background.setKey (keyOf (2));
    const auto image = nq::test::paintComponent (background);
    const int cBottom = 12 * (127 - 60) + 11;
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (50, cBottom), theme::gridBar));
    EXPECT_FALSE (nq::test::nearlySame (image.getPixelAt (50, cBottom - 1), theme::gridBar));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (0, 12 * (127 - 62) + 5), theme::backgroundInput));
}

TEST (NoteGridBackgroundTest, PaintsLinesAndClipEndOnlyWithAClip)
{
    NoteGridBackground background;
    bool clicks = true, childClicks = true;
    background.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    background.setSize (400, 1536);
    background.setLayout (layout (0.25, 64.0, 4.0, 5.0));
    const auto image = nq::test::paintComponent (background);
    const int y = 12 * (127 - 62) + 5; // a white key in C major
    // At 64 px a beat, x 0 is a bar line, 64 a beat line and 16 a step line. The colour names are
    // one off from the line kinds: a beat line takes gridBar and a step line gridBeat.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (0, y), theme::gridBar.brighter (0.4f)));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (64, y), theme::gridBar));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (16, y), theme::gridBeat));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (8, y), theme::backgroundInput));
    // The clip ends at 5 * 64 = 320, where its own colour replaces the beat line's. The next step
    // would lie at 336, and no line is drawn there.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (320, y), theme::borderStrong));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (336, y), theme::backgroundInput));

    EXPECT_TRUE (
        nq::test::saveSnapshot (image.getClippedImage ({ 0, 12 * (127 - 84), 400, 12 * 36 }), "NoteGridBackground"));
}
