#include "EffectTesting.h"

#include "nq/plugins/ui/TransferView.h"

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

    EXPECT_EQ (panel.sections.front().customViewHeight, expectedHeight);
    auto component = panel.sections.front().customView();
    auto* view = dynamic_cast<nq::plugins::ui::TransferView*> (component.get());
    if (view == nullptr)
        return nullptr;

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
