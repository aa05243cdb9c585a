/*
 * Runs placeInsideUserArea over a table of wanted window rectangles and compares the results. The
 * asked and expected rectangles are the client area without the frame, so the frame has to fit
 * around them inside the user area.
 */
#include "nq/ui/window/WindowPlacement.h"

#include <gtest/gtest.h>

using nq::ui::placeInsideUserArea;

TEST (WindowPlacement, TheWholeWindowWithItsFrameLiesInsideTheUserAreaTitleBarFirst)
{
    const juce::Rectangle<int> fullHd { 0, 0, 1920, 1080 }, laptopBelowPanel { 0, 27, 1366, 741 },
        rightMonitor { 1920, 0, 1280, 1024 };
    // The order is top, left, bottom, right. On the 1920 x 1080 display this leaves the client
    // area x from 2 to 1918 and y from 48 to 1078, so at most 1030 in height.
    const juce::BorderSize<int> frame { 48, 2, 2, 2 }, none;
    struct Case
    {
        const char* what;
        juce::Rectangle<int> userArea;
        juce::BorderSize<int> frame;
        juce::Rectangle<int> asked, expected;
    };
    // Moving comes before shrinking: 800 x 500 asked for at 1500, 900 keeps its size and lands at
    // 1918 - 800 = 1118 and 1078 - 500 = 578. On the laptop the top is 27 + 48 = 75, and 768 - 2 -
    // 75 leaves a height of 691.
    const Case cases[] {
        { "fits: stays where it was asked for", fullHd, frame, { 300, 200, 900, 600 }, { 300, 200, 900, 600 } },
        { "centred but as tall as the display: shrinks below the title bar",
          fullHd,
          frame,
          { 370, -48, 1180, 1176 },
          { 370, 48, 1180, 1030 } },
        { "above the edge: moved down until the title bar shows",
          fullHd,
          frame,
          { 100, 10, 800, 500 },
          { 100, 48, 800, 500 } },
        { "past the bottom right: moved back in", fullHd, frame, { 1500, 900, 800, 500 }, { 1118, 578, 800, 500 } },
        { "below a panel on a small screen", laptopBelowPanel, frame, { 93, -40, 1180, 1064 }, { 93, 75, 1180, 691 } },
        { "wider than the screen: as wide as it leaves",
          laptopBelowPanel,
          frame,
          { -100, 100, 1500, 400 },
          { 2, 100, 1362, 400 } },
        { "on a second monitor it stays there", rightMonitor, frame, { 2000, -20, 600, 400 }, { 2000, 48, 600, 400 } },
        { "no frame: the client area alone fits", fullHd, none, { 0, -10, 1920, 1200 }, { 0, 0, 1920, 1080 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (placeInsideUserArea (c.userArea, c.frame, c.asked), c.expected) << c.what;
}
