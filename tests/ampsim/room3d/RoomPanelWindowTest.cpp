#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplaySupport.h"

#include "../../ui/UiSnapshots.h"

#include <gtest/gtest.h>

#include <set>

namespace nq::ampsim::roompanelwindow
{
using nq::ampsim::ui3d::RoomPanel;

/** How many distinct grey levels (of 32) an image holds. */
int levels (const juce::Image& image)
{
    std::set<int> seen;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            seen.insert ((int)(image.getPixelAt (x, y).getPerceivedBrightness() * 31.0f));
    return (int)seen.size();
}

TEST (RoomPanelWindow, TheRoomBecomesReadyAndRendersGearCards)
{
    if (!nq::test::hasXDisplay() || !nq::plugins::ui3d::SceneView::isAllowedByEnvironment())
        GTEST_SKIP() << "needs an X display with the 3D views on";
    AmpSimProcessor processor;
    RigAssetStore store;
    RoomPanel panel (*processor.getChain(), processor.getParameterState(), store);
    panel.setSize (720, 440);
    panel.addToDesktop (0);
    panel.setVisible (true);
    ASSERT_TRUE (nq::test::waitUntil ([&]
                                      { return panel.isReady() || panel.hasFailed(); }));
    ASSERT_FALSE (panel.hasFailed()) << panel.view.getFailureMessage();
    ASSERT_TRUE (nq::test::waitUntil ([&]
                                      { return panel.view.getFrameCount() > 1; }));

    const auto picture = panel.createComponentSnapshot (panel.getLocalBounds());
    nq::test::saveSnapshot (picture, "room3d-panel");
    EXPECT_GT (levels (panel.view.getImage()), 6) << "the room is not one flat colour";

    // The first amp card's preview arrives at the card size.
    panel.browser.setCategory (0);
    ASSERT_FALSE (panel.browser.getEntries().empty());
    const auto entry = panel.browser.getEntries().front();
    panel.makeThumbnail (entry);
    ASSERT_TRUE (nq::test::waitUntil ([&]
                                      { return nq::plugins::ui::GearBrowser::getThumbnail (entry.key).isValid(); }));
    const auto card = nq::plugins::ui::GearBrowser::getThumbnail (entry.key);
    nq::test::saveSnapshot (card, "room3d-amp-card");
    EXPECT_EQ (card.getWidth(), 264);
    EXPECT_EQ (card.getHeight(), 150);
    EXPECT_GT (levels (card), 4);
    panel.removeFromDesktop();
}
} // namespace nq::ampsim::roompanelwindow
