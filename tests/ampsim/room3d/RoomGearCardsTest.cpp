#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/test/WaitUntil.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using nq::ampsim::ui3d::RoomPanel;
using nq::plugins::ui::GearBrowser;

TEST (RoomGearCardsGl, TheShownCardsOfTheStripGetTheirPictures)
{
    nq::ampsim::AmpSimProcessor processor;
    nq::ampsim::RigAssetStore store;
    RoomPanel panel (*processor.getChain(), processor.getParameterState(), store);
    panel.setSize (1100, 640);
    panel.addToDesktop (0);
    panel.setVisible (true);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return panel.getView().isReady() || panel.getView().hasFailed(); }));
    ASSERT_FALSE (panel.getView().hasFailed()) << panel.getView().getFailureMessage();

    // Nobody asks for them but the strip itself: each shown amp card gets its rendered preview.
    const auto& entries = panel.getBrowser().getEntries();
    std::vector<int> shown;
    for (int i = 0; i < (int)entries.size(); ++i)
        if (panel.getBrowser().cardBounds (i).intersects (panel.getBrowser().stripBounds()))
            shown.push_back (i);
    ASSERT_GE (shown.size(), 3u);
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            for (const int i : shown)
                if (panel.getBrowser().isWaitingFor (entries[(size_t)i].key))
                    return false;
            return true;
        }));
    for (const int i : shown)
        EXPECT_TRUE (GearBrowser::getThumbnail (entries[(size_t)i].key).isValid()) << entries[(size_t)i].title;
    auto& browser = panel.getBrowser();
    const auto strip = browser.createComponentSnapshot (browser.getLocalBounds());
    nq::test::saveSnapshot (strip, "room3d-gear-strip");
    for (const int i : shown)
        EXPECT_GT (nq::test::inkShare (strip, browser.cardBounds (i).getIntersection (browser.stripBounds())), 0.05)
            << entries[(size_t)i].title << ": the card draws its picture";
    panel.removeFromDesktop();
}
} // namespace
