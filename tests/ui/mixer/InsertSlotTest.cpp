/*
 * Tests a single insert slot without any services: its clicks, its context menu, the bake mark's
 * hit area and how it paints. Mouse releases are sent straight to the slot, and a Recorder notes
 * which callbacks ran and holds back the menu's reply until the test gives an answer. The painting
 * tests render the slot to an image and count pixels close to a theme colour, with a tolerance for
 * blended edges.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/ui/mixer/InsertSlot.h"
#include "nq/ui/window/MenuSeam.h"

#include "MenuOutline.h"
#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::services::InsertInfo;
using nq::ui::InsertSlot;

// Each insert made here has the same id, so the tests tell them apart by name and state. Fields
// not set keep their defaults; the menu test fills in the sidechain ones itself.
InsertInfo insertNamed (juce::String name, bool enabled = true, bool locked = false)
{
    InsertInfo info;
    info.id = "1001";
    info.name = name;
    info.enabled = enabled;
    info.locked = locked;
    return info;
}

// Sends only the release, with no press before it, and gives the same point as both the press and
// release position, so it reads as a click and not as a drag.
void releaseAt (juce::Component& c, int x, int y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at ((float)x, (float)y);
    c.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, now, at, now, 1, false));
}

/** Records which of the slot's callbacks ran, and every menu the slot shows (answered with `answer`). */
struct Recorder
{
    // The callbacks capture `this`, so the recorder has to stay where it was built and must still
    // exist whenever the slot calls back.
    explicit Recorder (InsertSlot& slot)
    {
        slot.onChoosePlugin = [this] { calls.add ("choose"); };
        slot.onOpenEditor = [this] { calls.add ("open"); };
        slot.onSetEnabled = [this] (bool on) { calls.add (on ? "enable" : "bypass"); };
        slot.onRemove = [this] { calls.add ("remove"); };
        slot.onSidechainChosen = [this] (const juce::String& id) { calls.add ("sidechain '" + id + "'"); };
    }

    juce::StringArray calls;
    juce::StringArray menu;
    // The reply of the latest menu. Nothing answers it by itself: a test calls it with an item id,
    // or with 0 for a dismissed menu.
    nq::ui::MenuReply pending;
    // Declared last and so destroyed first: the handler is gone before the members it writes to.
    nq::ui::ScopedMenuHandler handler { [this] (juce::PopupMenu m, const juce::PopupMenu::Options&,
                                                nq::ui::MenuReply reply)
                                        {
                                            menu = nq::test::outlineOf (m);
                                            pending = std::move (reply);
                                        } };
};

TEST (InsertSlot, ClicksGoToTheirCallbacksAndAnEmptySlotHasNoMenu)
{
    InsertSlot slot;
    slot.setSize (120, 20);
    Recorder r (slot);

    // A right click on an empty slot must neither show a menu nor count as choosing a plug-in, so
    // the only call expected below comes from the left click inside.
    releaseAt (slot, 60, 10, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (r.menu.isEmpty());
    releaseAt (slot, 60, 10);
    releaseAt (slot, 130, 10); // released outside: nothing
    EXPECT_EQ (r.calls, juce::StringArray ({ "choose" }));

    slot.setInsert (insertNamed ("Comp"));
    releaseAt (slot, 60, 10);
    EXPECT_EQ (r.calls.joinIntoString (","), "choose,open");

    // the bake mark takes clicks in it and 2 px around it
    slot.onBakeMarkClick = [&r] { r.calls.add ("bake"); };
    // The mark covers x from 2 to 11, and 2 px more make it 0 to 13. The release at 13 therefore
    // hits the mark, while the one at 15 falls through to opening the editor.
    EXPECT_EQ (slot.bakeMarkArea(), juce::Rectangle<int> (2, 2, 10, 16));
    releaseAt (slot, 13, 10);
    releaseAt (slot, 15, 10);
    EXPECT_EQ (r.calls.joinIntoString (","), "choose,open,bake,open");
}

TEST (InsertSlot, BakeMarkAreaNeedsAnInsertAndItsCallbackAndNeverGoesNegative)
{
    InsertSlot slot;
    // Too flat for the 2 px border: the height would be 3 - 4 = -1 and has to stop at 0, while the
    // width is 10 - 4 = 6.
    slot.setSize (10, 3);
    EXPECT_TRUE (slot.bakeMarkArea().isEmpty());
    slot.onBakeMarkClick = [] {};
    EXPECT_TRUE (slot.bakeMarkArea().isEmpty());
    slot.setInsert (insertNamed ("EQ"));
    EXPECT_EQ (slot.bakeMarkArea(), juce::Rectangle<int> (2, 2, 6, 0));
}

TEST (InsertSlot, TheMenuActsOnTheShownInsertAndNothingOnceTheSlotIsGone)
{
    auto slot = std::make_unique<InsertSlot>();
    slot->setSize (120, 20);
    Recorder r (*slot);
    auto info = insertNamed ("Comp");
    info.canSidechain = true;
    info.sidechainSourceId = "7";
    slot->setInsert (info);
    slot->getSidechainSources = []
    {
        juce::Array<nq::services::SidechainSource> sources;
        sources.add ({ "5", "Kick" });
        sources.add ({ "7", "Bass" });
        return sources;
    };

    slot->showContextMenu();
    // Sources are numbered from 101 in list order, with 100 for none. Bass is ticked because its
    // id, 7, is the insert's current source.
    const juce::StringArray expected { "Bypass #1",   "Remove #2",         "---", "> Sidechain source", "  None #100",
                                       "  Kick #101", "  Bass #102 ticked" };
    EXPECT_EQ (r.menu.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Six answers but five calls: 0 means dismissed and does nothing. 150 lies past the two
    // sources and yields an empty id, the same as None. The recorder's callbacks leave the slot
    // unchanged, so each new menu offers the same items.
    for (int answer : { 1, 100, 102, 150, 0, 2 })
    {
        slot->showContextMenu();
        r.pending (answer);
    }
    EXPECT_EQ (r.calls.joinIntoString (","), "bypass,sidechain '',sidechain '7',sidechain '',remove");

    // For a bypassed insert item 1 keeps its id but changes its text, and its callback gets true
    // instead of false.
    slot->setInsert (insertNamed ("Off", false));
    slot->showContextMenu();
    EXPECT_EQ (r.menu[0], "Activate #1");
    r.pending (1);
    EXPECT_EQ (r.calls.strings.getLast(), "enable");

    slot->showContextMenu();
    // The menu is still open when the slot goes, so the reply has to notice that by itself. The
    // recorder outlives the slot and would show a stray "remove".
    slot.reset();
    r.pending (2); // the slot is gone: the answer is dropped
    EXPECT_EQ (r.calls.strings.getLast(), "enable");
}

/** How many pixels of a row are within a few steps of the colour. */
int pixelsLike (const juce::Image& image, int y, juce::Colour colour)
{
    int n = 0;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const auto p = image.getPixelAt (x, y);
        n += std::abs (p.getRed() - colour.getRed()) < 24 && std::abs (p.getGreen() - colour.getGreen()) < 24 &&
             std::abs (p.getBlue() - colour.getBlue()) < 24;
    }
    return n;
}

TEST (InsertSlot, TheGainReductionBarGrowsLeftOnlyOnAnActiveInsert)
{
    struct Case
    {
        bool enabled;
        // No value stands for an insert that has no reading, which is different from a reading of
        // 0 dB.
        std::optional<float> db;
        int minPixels, maxPixels;
    };
    // 120 px wide: the whole bar is 111 px, 4 px in from the right edge
    const Case cases[] = { { true, -30.0f, 108, 112 },
                           { true, -10.0f, 53, 58 },
                           { true, 1.0f, 0, 0 },
                           { false, -30.0f, 0, 0 },
                           { true, std::nullopt, 0, 0 } };
    for (const auto& c : cases)
    {
        InsertSlot slot;
        slot.setSize (120, 20);
        slot.setInsert (insertNamed ("Comp", c.enabled));
        slot.setMeterDb (c.db);
        const auto image = nq::test::paintComponent (slot);
        // Row 17 of the 20 px slot runs through the bar, so the count along it is the bar's
        // length.
        const auto n = pixelsLike (image, 17, theme::meterHigh);
        EXPECT_GE (n, c.minPixels) << c.enabled << " " << c.db.value_or (99.0f);
        EXPECT_LE (n, c.maxPixels) << c.enabled << " " << c.db.value_or (99.0f);
        if (c.enabled && c.db == -30.0f)
        {
            // from 4 px inside the left edge to 4 px inside the right one
            EXPECT_GT (image.getPixelAt (10, 17).getRed(), 200);
            EXPECT_LT (image.getPixelAt (117, 17).getRed(), 150);
        }
    }
}

TEST (InsertSlot, ALockedInsertShowsItsLockAndGreyName)
{
    InsertSlot locked, open, empty;
    for (auto* s : { &locked, &open, &empty })
        s->setSize (120, 20);
    // Locked yet enabled, so the grey name can only come from the lock and not from a bypass.
    locked.setInsert (insertNamed ("Comp", true, true));
    open.setInsert (insertNamed ("Comp"));

    // over the panel they sit on, so that the soft fill does not read as its opaque colour
    auto paintOnPanel = [] (juce::Component& c)
    {
        auto image = nq::test::makeBackdrop (c.getWidth(), c.getHeight(), theme::backgroundPanel);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    };
    const auto lockedImage = paintOnPanel (locked);
    const auto openImage = paintOnPanel (open);
    const auto emptyImage = paintOnPanel (empty);
    nq::test::saveSnapshot (lockedImage, "insert-slot-locked");
    nq::test::saveSnapshot (openImage, "insert-slot-open");
    nq::test::saveSnapshot (emptyImage, "insert-slot-empty");

    // inside the outline, within a few steps of the colour (text is anti-aliased)
    auto count = [] (const juce::Image& image, juce::Colour colour, int x0, int x1)
    {
        int n = 0;
        for (int y = 2; y < image.getHeight() - 2; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                n += std::abs (p.getRed() - colour.getRed()) < 30 && std::abs (p.getGreen() - colour.getGreen()) < 30 &&
                     std::abs (p.getBlue() - colour.getBlue()) < 30;
            }
        return n;
    };
    EXPECT_GT (count (lockedImage, theme::accent, 100, 117), 10); // the lock, right of the name
    EXPECT_EQ (count (openImage, theme::accent, 100, 117), 0);
    // The open slot's name is checked with the same colour and range; without that, a count of 0
    // here could also mean that the range misses the text.
    EXPECT_EQ (count (lockedImage, theme::textPrimary, 0, 100), 0);
    EXPECT_GT (count (openImage, theme::textPrimary, 0, 100), 5);
    EXPECT_GT (count (emptyImage, theme::textDisabled, 0, 30), 2); // the "+"
}
} // namespace
