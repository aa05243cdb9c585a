/*
 * Tests the row of chain tiles and the adapter that adds an icon painter to each device. A
 * recording model takes the chain's place: it hands out the items a test has set and writes down
 * each edit as text. It does not carry the edits out, so a test that needs a changed row sets the
 * items itself. The view reads its items from the model, so these are filled in before the view is
 * built, and later changes show once the message loop has rebuilt the row.
 */
#include "EditorTestSupport.h"

#include "nq/ampsim/editor/ChainRowModel.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/plugins/ui/ChainView.h"

#include "nq/test/Snapshots.h"
#include "nq/test/WaitUntil.h"

#include <gtest/gtest.h>

namespace chainviewtest
{
using namespace nq::plugins::ui;
using nq::ampsim::editortest::mouseAt;

/** A model that records the calls it gets. */
struct RecordingModel : ChainModel
{
    // Set by the test and returned as they are; no edit below alters them.
    std::vector<ChainItem> items;
    std::vector<ChainOption> options { { "delay", "Delay" }, { "reverb", "Reverb" } };
    // One string per edit in the order of arrival, such as "move a 2", so a test can compare both
    // the calls and their order.
    juce::StringArray calls;

    std::vector<ChainItem> getChainItems() const override { return items; }
    // Gives the same options for any slot, since the argument is ignored.
    std::vector<ChainOption> getChainOptions (const juce::String&) const override { return options; }
    void addChainItem (const juce::String& slot, const juce::String& id) override
    {
        calls.add ("add " + slot + " " + id);
    }
    void removeChainItem (const juce::String& id) override { calls.add ("remove " + id); }
    void moveChainItem (const juce::String& id, int index) override
    {
        calls.add ("move " + id + " " + juce::String (index));
    }
    void selectChainItem (const juce::String& id) override { calls.add ("select " + id); }
};

// Builds a removable device whose name is its id. No bypass parameter is set, so its tile gets no
// power button unless a test adds one.
ChainItem device (const juce::String& id, bool movable = true)
{
    ChainItem item;
    item.id = id;
    item.name = id;
    item.movable = movable;
    item.removable = true;
    return item;
}

// The slot flag makes this an insert position; the "+" in the ids used here is part of the name
// and nothing in this helper depends on it.
ChainItem slot (const juce::String& id)
{
    ChainItem item;
    item.id = id;
    item.slot = true;
    return item;
}

/** Presses the tile, drags it by dx screen pixels and releases it. */
void drag (ChainView& view, ChainView::Tile& tile, int dx)
{
    const juce::Point<float> at (40.0f, 20.0f);
    // The press comes first because it selects the tile and gives the drag its starting point. The
    // release uses the same position as the last drag, so it adds no movement of its own.
    view.tileMouseDown (tile, mouseAt (tile, at));
    const auto moved = mouseAt (tile, at + juce::Point<float> ((float)dx, 0.0f));
    // The view reads screen positions: an unplaced tile's screen x equals its local x.
    view.tileMouseDrag (tile, moved);
    view.tileMouseUp (tile, moved);
}

TEST (ChainRowModel, DrawsEveryDeviceTileWithTheEditorsIconAndPassesEditsOn)
{
    RecordingModel chain;
    chain.items = { device ("gate"), device ("amp", false) };
    // This local hides the slot() helper inside the test, so the item is filled in by hand.
    ChainItem slot;
    slot.id = "+stomps";
    slot.slot = true;
    chain.items.insert (chain.items.begin() + 1, slot);

    juce::StringArray painted;
    // The painter draws nothing: it notes which device was asked for and where, so the icons can
    // be checked as text.
    nq::ampsim::ChainRowModel row (chain, [&] (const juce::String& id, juce::Graphics&, juce::Rectangle<float> area)
                                   { painted.add (id + " " + area.toString()); });
    const auto items = row.getChainItems();
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[1].paintIcon, nullptr) << "a slot has no icon";
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    // The painters are called in reverse order, amp before gate. The text below then shows that
    // each one kept its own id and passes its area on unchanged.
    items[2].paintIcon (g, { 1.0f, 2.0f, 3.0f, 4.0f });
    items[0].paintIcon (g, { 0.0f, 0.0f, 8.0f, 8.0f });
    EXPECT_EQ (painted.joinIntoString (", "), "amp 1 2 3 4, gate 0 0 8 8");

    row.addChainItem ("+stomps", "delay");
    row.removeChainItem ("gate");
    row.moveChainItem ("gate", 2);
    row.selectChainItem ("amp");
    EXPECT_EQ (chain.calls.joinIntoString (", "), "add +stomps delay, remove gate, move gate 2, select amp");
    EXPECT_EQ (row.getChainOptions ("+stomps").size(), chain.options.size());

    // Without a painter the tiles stay as the chain gave them.
    nq::ampsim::ChainRowModel plain (chain, {});
    for (const auto& item : plain.getChainItems())
        EXPECT_EQ (item.paintIcon, nullptr) << item.id;
}

TEST (ChainView, LaysDevicesAndSlotsOutInOneRow)
{
    RecordingModel model;
    model.items = { device ("a"), slot ("+stomps"), device ("b") };
    ChainView view (model);
    view.setSize (400, 100);
    ASSERT_EQ (view.getNumTiles(), 3);
    // The row starts at 8, a device is 92 wide, a slot 36, and 4 pixels lie between tiles: 8 + 92
    // + 4 = 104, then 104 + 36 + 4 = 144.
    const int xs[] = { 8, 104, 144 }, widths[] = { 92, 36, 92 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (view.getTileAt (i)->getX(), xs[i]) << i;
        EXPECT_EQ (view.getTileAt (i)->getWidth(), widths[i]) << i;
        EXPECT_EQ (view.getTileAt (i)->getY(), 8) << i;
    }
    view.setSize (400, 60);
    // In a row 60 high the top margin of 8 is gone and the tiles start at the upper edge.
    EXPECT_EQ (view.getTileAt (0)->getY(), 0);
    // Lookups that find nothing return an empty id, a null tile or -1, so callers have to check
    // for these.
    EXPECT_EQ (view.getTileId (5), "");
    EXPECT_EQ (view.getTile ("nothing"), nullptr);
    EXPECT_EQ (view.indexOf (nullptr), -1);
    // Only the slot gets the insert button; a device without bypass has no power button.
    EXPECT_NE (view.getTileAt (1)->getInsertButton(), nullptr);
    EXPECT_EQ (view.getTileAt (0)->getPowerButton(), nullptr);
    EXPECT_FALSE (view.getTileAt (0)->isDimmed());
}

TEST (ChainView, DragsATileToItsDropIndex)
{
    struct Case
    {
        int dx;
        bool movable;
        // The edits expected, in order. The selection heads each list because it comes from the
        // press, before it is known whether a drag follows.
        juce::StringArray calls;
    };
    // Past the third tile's centre (x 200 + 46) the first of four lands on index 2; a few pixels move nothing.
    const Case cases[] = { { 200, true, { "select a", "move a 2" } },
                           { 5, true, { "select a" } },
                           { 200, false, { "select a" } } };
    for (const auto& c : cases)
    {
        RecordingModel model;
        model.items = { device ("a", c.movable), device ("b"), device ("c"), device ("d") };
        ChainView view (model);
        view.setSize (500, 100);
        // Tiles start at 8, 104, 200 and 296. Moving 200 pixels would carry the first one's centre
        // from 54 to 254, past the third's at 246 but short of the fourth's at 342.
        drag (view, *view.getTileAt (0), c.dx);
        EXPECT_EQ (model.calls, c.calls) << c.dx;
        // After the release no drag is in progress, which the view reports as -1.
        EXPECT_EQ (view.getDragIndex(), -1);
        if (!c.movable)
            continue;
        // Every release of a dragged tile rebuilds the row at the next turn of the message loop.
        model.items = { device ("z") };
        // Going from four tiles to one shows that the row was read again. The 5 pixel drag has to
        // cause this too, although it moved nothing.
        EXPECT_TRUE (nq::test::waitUntil ([&] { return view.getNumTiles() == 1; })) << c.dx;
    }
}

TEST (ChainView, InsertsTheChosenOptionAtTheSlot)
{
    RecordingModel model;
    model.items = { device ("a"), slot ("+post") };
    ChainView view (model);
    // Choices count from 1, as in a JUCE popup menu, where 0 means it was dismissed. So 0 adds
    // nothing and 2 picks the second option, "reverb".
    view.addChosenOption ("+post", model.options, 0);
    view.addChosenOption ("+post", model.options, 2);
    EXPECT_EQ (model.calls, juce::StringArray { "add +post reverb" });
}

TEST (ChainView, PowerButtonFollowsBypassAndDimsTheTile)
{
    // Declared before the item and the view that point to it, so it is destroyed after them.
    juce::AudioParameterBool bypass ({ "x.bypass", 1 }, "Bypass", false);
    RecordingModel model;
    auto item = device ("x");
    item.bypass = &bypass;
    item.selected = true;
    // A plain white fill makes the picture's strength readable from a single pixel.
    item.paintIcon = [] (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (r);
    };
    model.items = { item, device ("y") };
    ChainView view (model);
    view.setSize (300, 100);
    auto* power = view.getTileAt (0)->getPowerButton();
    ASSERT_NE (power, nullptr);
    // The button is on when the device is active, the opposite of the bypass parameter, which
    // starts as false.
    EXPECT_TRUE (power->getToggleState());
    auto image = nq::ampsim::editortest::paintImage (view);
    nq::test::saveSnapshot (image, "chain-view");
    // The selected tile is outlined in the accent colour; its picture is drawn at full strength.
    EXPECT_TRUE (nq::ampsim::editortest::near (image.getPixelAt (8, 50), theme::accent, 40));
    // The first tile spans x 8 to 100, so the pixel at x 8 lies on its outline and the one at x 50
    // inside its picture.
    EXPECT_TRUE (nq::ampsim::editortest::near (image.getPixelAt (50, 40), juce::Colours::white));

    power->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    // The click is posted, so the parameter is polled until it has changed. The result is checked
    // on the next line.
    nq::test::waitUntil ([&] { return bypass.get(); });
    EXPECT_TRUE (bypass.get());
    EXPECT_TRUE (view.getTileAt (0)->isDimmed());
    image = nq::ampsim::editortest::paintImage (view);
    // The same pixel was close to white before; a brightness under 0.6 shows that the picture
    // itself is dimmed, not just the flag set.
    EXPECT_LT (image.getPixelAt (50, 40).getBrightness(), 0.6f);
}
} // namespace chainviewtest
