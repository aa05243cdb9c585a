/*
 * Checks how a transfer curve is mapped onto a view's pixels, without opening a window. Each test
 * builds a view from a curve function, two axes and an optional live-point callback, then sets the
 * size, because the plot area and the pixel mapping follow from it. The first test pins the
 * geometry at a convenient size, the second the case with no room left.
 */
#include "Painting.h"

#include "nq/plugins/ui/TransferView.h"

#include <gtest/gtest.h>

using nq::plugins::ui::TransferView;
using nq::test::paintInto;

namespace
{
TransferView::Axis unitAxis (const char* label) { return { -1.0f, 1.0f, label, { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f } }; }

} // namespace

TEST (TransferView, PlotLeavesRoomForLabelsAndAnIdentityCurveLiesOnTheUnityLine)
{
    TransferView view ([] (float v) { return v; }, unitAxis ("Input"), unitAxis ("Output"), {});
    // The margins take 36 left, 6 right, 6 above and 27 below, so 242 x 233 leaves a plot of
    // exactly 200 x 200 and one axis unit is 100 pixels.
    view.setSize (242, 233);
    EXPECT_EQ (view.plotArea(), juce::Rectangle<float> (36.0f, 6.0f, 200.0f, 200.0f));

    EXPECT_FLOAT_EQ (view.xFor (-1.0f), 36.0f);
    EXPECT_FLOAT_EQ (view.xFor (1.0f), 236.0f);
    EXPECT_FLOAT_EQ (view.yFor (-1.0f), 206.0f);
    EXPECT_FLOAT_EQ (view.yFor (1.0f), 6.0f);

    const auto points = view.curvePoints();
    ASSERT_EQ (points.size(), 201u);
    EXPECT_EQ (points.front(), juce::Point<float> (36.0f, 206.0f));
    EXPECT_EQ (points.back(), juce::Point<float> (236.0f, 6.0f));
    for (const auto& p : points)
        ASSERT_NEAR (p.x - 36.0f, 206.0f - p.y, 1.0e-3f) << "on the unity diagonal";

    bool self = true, children = true;
    view.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    paintInto (view);
}

TEST (TransferView, NarrowViewsStillDrawThreePointsAndTicksPrintShort)
{
    bool asked = false;
    TransferView view ([] (float v) { return 2.0f * v; }, unitAxis ("Input"),
                       { -24.0f, 0.0f, "Output dB", { -24.0f, 6.0f } },
                       [&asked]
                       {
                           asked = true;
                           return std::optional<juce::Point<float>> (juce::Point<float> (5.0f, 5.0f));
                       });
    // The margins need 42 x 33 pixels, more than there is, so both plot sizes must stop at zero
    // instead of turning negative.
    view.setSize (40, 30);
    EXPECT_EQ (view.plotArea().getWidth(), 0.0f);
    EXPECT_EQ (view.plotArea().getHeight(), 0.0f);

    const auto points = view.curvePoints();
    ASSERT_EQ (points.size(), 3u);
    for (const auto& p : points)
        EXPECT_EQ (p.x, view.plotArea().getX());

    paintInto (view);
    EXPECT_TRUE (asked) << "the live point is asked for on every paint";

    const std::pair<float, const char*> ticks[] = {
        { -1.0f, "-1" }, { 0.0f, "0" }, { 0.5f, "0.5" }, { -24.0f, "-24" }, { 0.25f, "0.25" }
    };
    for (const auto& [value, text] : ticks)
        EXPECT_EQ (TransferView::tickText (value), text);
}
