/*
 * Opens a real room panel in a desktop window, waits for its 3D view to draw, and judges the
 * result from sampled pixels. The steps share one panel and build on each other: the view must be
 * ready before a card is requested or pictures are compared. Work that finishes later is polled
 * with waitUntil, while the drink's fall is driven by calling the timer callback directly.
 * Snapshots are saved along the way.
 */
#include "RoomSceneProbe.h"
#include "RoomPanelBases.h"
#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/ampsim/artwork/RigAssets.h"
#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/ui3d/room/RoomPanel.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplaySupport.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

#include <set>

using nq::ampsim::ui3d::RoomSceneProbe;

namespace nq::ampsim::roompanelwindow
{
using nq::ampsim::ui3d::RoomGestures;
using nq::ampsim::ui3d::RoomPanel;
using namespace nq::ampsim::ui3d::test;

/** How many distinct grey levels (of 32) an image holds. */
int levels (const juce::Image& image)
{
    // Brightness 0 to 1 becomes a whole step 0 to 31, so 0.5 counts as 15. Sampling every third
    // pixel keeps this quick; an empty image gives 0.
    std::set<int> seen;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            seen.insert ((int)(image.getPixelAt (x, y).getPerceivedBrightness() * 31.0f));
    return (int)seen.size();
}

/** The view's picture once two more frames have been shown. */
juce::Image framesAfter (RoomPanel& panel)
{
    // Two frames, because one already under way when this is called could still show the scene
    // before the change. EXPECT is used since ASSERT cannot return from a function with a result;
    // after a timeout the current image is still returned.
    const auto start = panel.getView().getFrameCount();
    EXPECT_TRUE (nq::test::waitUntil ([&] { return panel.getView().getFrameCount() >= start + 2; }));
    return panel.getView().getImage();
}

TEST (RoomPanelWindowGl, TheRoomBecomesReadyAndRendersGearCards)
{
    ASSERT_TRUE (nq::test::hasXDisplay()) << "needs an X display";
    ASSERT_TRUE (nq::plugins::ui3d::SceneView::isAllowedByEnvironment())
        << "the 3D views are turned off in this environment";
    // Declared before the panel, so that they are destroyed after it.
    AmpSimProcessor processor;
    RigAssetStore store;
    // The size the editor gives the room in its window.
    RoomPanel panel (*processor.getChain(), processor.getParameterState(), store);
    panel.setSize (1100, 640);
    panel.addToDesktop (0);
    panel.setVisible (true);
    // Waiting for either outcome lets a failed view end the test at once with its own message
    // instead of a timeout.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return panel.getView().isReady() || panel.getView().hasFailed(); }));
    ASSERT_FALSE (panel.getView().hasFailed()) << panel.getView().getFailureMessage();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return panel.getView().getFrameCount() > 1; }));

    const auto picture = panel.createComponentSnapshot (panel.getLocalBounds());
    nq::test::saveSnapshot (picture, "room3d-panel");
    EXPECT_GT (levels (panel.getView().getImage()), 6) << "the room is not one flat colour";

    // The first amp card's preview arrives at the card size.
    panel.getBrowser().setCategory (0);
    ASSERT_FALSE (panel.getBrowser().getEntries().empty());
    const auto entry = panel.getBrowser().getEntries().front();
    panel.makeThumbnail (entry);
    ASSERT_TRUE (
        nq::test::waitUntil ([&] { return nq::plugins::ui::GearBrowser::getThumbnail (entry.key).isValid(); }));
    const auto card = nq::plugins::ui::GearBrowser::getThumbnail (entry.key);
    nq::test::saveSnapshot (card, "room3d-amp-card");
    EXPECT_EQ (card.getWidth(), 264);
    EXPECT_EQ (card.getHeight(), 150);
    EXPECT_GT (levels (card), 4);

    // A knocked-over drink shows on the amp's top: spill, sparks and smoke.
    int amp = -1;
    // Without a break the last amp in the list is taken.
    for (int i = 0; i < (int)panel.getScene().getItems().size(); ++i)
        if (panel.getScene().getItems()[(size_t)i]->kind == nq::ampsim::ui3d::RoomScene::Kind::amp)
            amp = i;
    ASSERT_GE (amp, 0);
    // Set before the first picture, so both pictures share one view and differ by the drink.
    panel.showViewOf (2, panel.getScene().getItems()[(size_t)amp]->moduleId, false);
    RoomSceneProbe (panel.getScene()).placeDrink (amp, 2);
    const auto standing = framesAfter (panel);
    panel.knockDrinkOver (amp);
    for (int tick = 0; tick < 45; ++tick)
        timerOf (panel).timerCallback();
    const auto knocked = framesAfter (panel);
    nq::test::saveSnapshot (knocked, "room3d-knocked-over");
    const auto& item = *panel.getScene().getItems()[(size_t)amp];
    juce::Point<float> top;
    ASSERT_TRUE (
        panel.getView().project (item.placement().transformPoint ({ 0.0f, item.boundsMax.y + 0.05f, 0.0f }), top));
    double difference = 0.0;
    int n = 0;
    // The window is 160 by 60 pixels around the projected point. Pixels outside the picture add no
    // difference but still count in n, so the mean 0.01 needs a sum above 96 over 9600.
    for (int y = (int)top.y - 40; y < (int)top.y + 20; ++y)
        for (int x = (int)top.x - 80; x < (int)top.x + 80; ++x, ++n)
            if (x >= 0 && y >= 0 && x < knocked.getWidth() && y < knocked.getHeight())
                difference += std::abs (knocked.getPixelAt (x, y).getPerceivedBrightness() -
                                        standing.getPixelAt (x, y).getPerceivedBrightness());
    EXPECT_GT (difference / juce::jmax (n, 1), 0.01) << "the amp's top looks as before";
    panel.repairAmps();
    panel.removeFromDesktop();
}
} // namespace nq::ampsim::roompanelwindow
