/*
 * Checks the strip of cards from which gear is picked, first alone and then inside a 3D view.
 * Alone, it reports through callbacks: cards that come into sight ask for their thumbnail by key,
 * and a press and release on one card chooses it. In the view, the selected piece and the category
 * decide the entries, and the key of a chosen entry leads back to the parameter to set. Thumbnails
 * are looked up by key through a static method, so the strip tests use different key stems to stay
 * apart.
 */
#include "Kit3DFixtures.h"

#include "nq/drums/kit/Catalogs.h"
#include "nq/plugins/ui/Theme.h"

namespace
{
using namespace nq::drums;
using nq::drums::test::mouseAt;
using nq::plugins::ui::GearBrowser;
using Browser = nq::drums::test::Kit3DViewTest;

// Makes cards with the keys stem0, stem1 and so on. Card 1 alone is marked as the current one, so
// a single card would have no mark.
std::vector<GearBrowser::Entry> cards (int count, const juce::String& stem)
{
    std::vector<GearBrowser::Entry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back ({ stem + juce::String (i), "Card " + juce::String (i), i == 1 });
    return entries;
}

TEST (GearBrowserStrip, AsksOncePerVisibleCardAndChoosesOnARelease)
{
    GearBrowser browser;
    browser.setSize (900, 112);
    juce::StringArray asked;
    std::vector<juce::String> chosen;
    browser.onThumbnailNeeded = [&asked] (const GearBrowser::Entry& entry) { asked.add (entry.key); };
    browser.onChoose = [&chosen] (const GearBrowser::Entry& entry) { chosen.push_back (entry.key); };

    // No entries: nothing asked, both scroll buttons off.
    browser.setEntries ({});
    EXPECT_TRUE (asked.isEmpty());
    EXPECT_FALSE (browser.getScrollLeftButton().isEnabled());
    EXPECT_FALSE (browser.getScrollRightButton().isEnabled());

    // Twenty cards in a strip of 900 - 96 - 54 = 750 px: six visible (the sixth in part).
    browser.setEntries (cards (20, "gear-test|a|"));
    EXPECT_EQ (browser.stripBounds(), juce::Rectangle<int> (126, 4, 750, 104));
    // Cards start 144 px apart, so the sixth begins at 5 * 144 = 720, still inside the 750 px, and
    // the seventh at 864, outside.
    EXPECT_EQ (asked.size(), 6);
    EXPECT_FALSE (browser.getScrollLeftButton().isEnabled());
    EXPECT_TRUE (browser.getScrollRightButton().isEnabled());
    browser.setEntries (cards (20, "gear-test|a|"));
    EXPECT_EQ (asked.size(), 6) << "a key is asked for once";
    browser.setThumbnail ("gear-test|a|0", juce::Image (juce::Image::RGB, 4, 4, true));
    EXPECT_TRUE (GearBrowser::getThumbnail ("gear-test|a|0").isValid());
    // An invalid image is an accepted answer too, but leaves no picture to look up.
    browser.setThumbnail ("gear-test|a|1", juce::Image());
    EXPECT_FALSE (GearBrowser::getThumbnail ("gear-test|a|1").isValid());

    // Press and release on one card chooses it; a release elsewhere chooses nothing.
    const auto card2 = browser.cardBounds (2).getCentre().toFloat();
    browser.mouseDown (mouseAt (browser, card2));
    browser.mouseUp (mouseAt (browser, card2));
    browser.mouseDown (mouseAt (browser, card2));
    browser.mouseUp (mouseAt (browser, browser.cardBounds (3).getCentre().toFloat()));
    EXPECT_EQ (chosen, (std::vector<juce::String> { "gear-test|a|2" }));

    // The wheel scrolls without easing, clamped to the content.
    juce::MouseWheelDetails wheel {};
    // Far more than the content is wide, so the result is the limit alone, whatever distance one
    // wheel unit stands for.
    wheel.deltaY = -100.0f;
    browser.mouseWheelMove (mouseAt (browser, card2), wheel);
    // Twenty cards at 144 px less the gap of 8 after the last, minus the visible 750, leave 2122
    // px to scroll.
    EXPECT_FLOAT_EQ (browser.getScroll(), 144.0f * 20 - 8 - 750);
    EXPECT_FALSE (browser.getScrollRightButton().isEnabled());
    EXPECT_GT (asked.size(), 6);

    // A new category puts the row back to its start and is reported once.
    std::vector<int> categories;
    browser.onCategoryChanged = [&categories] (int c) { categories.push_back (c); };
    browser.setCategories ({ "A", "B" }, {});
    browser.setCategory (1);
    // The same category again must stay silent, hence the single entry expected below.
    browser.setCategory (1);
    EXPECT_EQ (categories, std::vector<int> { 1 });
    EXPECT_EQ (browser.getScroll(), 0.0f);
    EXPECT_TRUE (browser.getTab (1).getToggleState());
    EXPECT_FALSE (browser.getTab (0).getToggleState());
}

TEST (GearBrowserStrip, ACardAnsweredWithoutPictureStopsWaitingAndShowsADrawnStill)
{
    GearBrowser browser;
    juce::Path icon;
    icon.addEllipse (0.1f, 0.1f, 0.8f, 0.8f);
    browser.setCategories ({ "Things" }, { icon });
    browser.setSize (900, 112);
    juce::StringArray asked;
    browser.onThumbnailNeeded = [&asked] (const GearBrowser::Entry& entry) { asked.add (entry.key); };
    browser.setEntries (cards (3, "gear-still|"));
    // Three cards take 3 * 144 - 8 = 424 px, so they fit into the strip together and are asked for
    // without scrolling.
    ASSERT_EQ (asked.size(), 3);
    EXPECT_TRUE (browser.isWaitingFor ("gear-still|0"));

    // Paints the browser into an image and counts the pixels near the accent colour in the picture
    // part of the three cards, which tells whether a spinner is drawn without looking into the
    // browser.
    const auto accentPixels = [&browser]
    {
        const auto image = browser.createComponentSnapshot (browser.getLocalBounds());
        int count = 0;
        for (const int i : { 0, 1, 2 })
        {
            const auto box = browser.cardBounds (i).withTrimmedBottom (24).reduced (8); // inside the border
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    const juce::Colour accent (nq::plugins::ui::theme::accent);
                    // The three channel differences are summed: 10, 10 and 10 give 30 and count,
                    // 20, 10 and 10 give 40 and do not. The conditional applies to the whole
                    // comparison, so count grows by 1 or 0.
                    count += std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen()) +
                                         std::abs (c.getBlue() - accent.getBlue()) <
                                     40
                                 ? 1
                                 : 0;
                }
        }
        return count;
    };
    EXPECT_GT (accentPixels(), 0) << "waiting cards turn the spinner";

    for (const auto& key : asked)
        browser.setThumbnail (key, juce::Image());
    for (const auto& key : asked)
        EXPECT_FALSE (browser.isWaitingFor (key)) << key;
    // Zero also means that the drawn stills and the mark of the current card put no accent colour
    // inside these boxes.
    EXPECT_EQ (accentPixels(), 0) << "no spinner once every card is answered";
    browser.setEntries (cards (3, "gear-still|"));
    EXPECT_EQ (asked.size(), 3) << "not asked again";
}

TEST (GearBrowserStrip, SideDragsOfMoreThanFivePixelsScrollTheKitBrowser)
{
    ui3d::KitBrowser browser;
    browser.setSize (900, 112);
    int chosen = 0;
    browser.onChoose = [&chosen] (const GearBrowser::Entry&) { ++chosen; };
    browser.setEntries (cards (20, "gear-test|b|"));
    browser.setScroll (300.0f);
    const auto at = browser.cardBounds (4).getCentre().toFloat();
    // Beyond 5 px the content follows the pointer, so the scroll becomes 300 - dx: 6 gives 294 and
    // -40 gives 340, while exactly 5 leaves it at 300.
    for (const auto& [dx, scroll] :
         { std::pair { 5.0f, 300.0f }, std::pair { 6.0f, 294.0f }, std::pair { -40.0f, 340.0f } })
    {
        browser.mouseDown (mouseAt (browser, at));
        // The 30 px upwards are the same in the three cases, so the sideways part alone decides
        // between a click and a scroll.
        browser.mouseDrag (nq::drums::test::dragFrom (browser, at, at + juce::Point<float> (dx, -30.0f)));
        EXPECT_FLOAT_EQ (browser.getScroll(), scroll) << dx;
        if (std::abs (dx) > 5.0f)
        {
            EXPECT_FLOAT_EQ (browser.getTargetScroll(), browser.getScroll()) << "no easing while dragging";
        }
        browser.mouseUp (mouseAt (browser, at + juce::Point<float> (dx, -30.0f)));
        // The press point was taken at scroll 300; the strip has to be back there for the next
        // press to meet card 4 again.
        browser.setScroll (300.0f);
    }
    // Only the 5-pixel press stayed a click, though it pulled upwards: no card leaves this strip.
    EXPECT_EQ (chosen, 1);
}

TEST_F (Browser, CardsFollowTheSelectedPieceAndChoosingSetsItsParameter)
{
    auto& browser = view->browser;
    browser.setSize (1000, 112);
    ASSERT_EQ (browser.getNumTabs(), 4);
    EXPECT_EQ (browser.getCategory(), 0);
    // The snare's models, the current one marked; keys carry the piece so pictures never mix.
    const auto snareModels = browser.getEntries();
    EXPECT_EQ (static_cast<int> (snareModels.size()), processor->getParameterState()
                                                          .getParameter (parameterIds::piece (Piece::snare, "model"))
                                                          ->getAllValueStrings()
                                                          .size());
    // A model key reads kind, piece, index, parameter ID. The ID comes last, in the room key
    // further down too, which has no piece.
    EXPECT_EQ (snareModels[2].key, "model|snare|2|" + parameterIds::piece (Piece::snare, "model"));
    int current = 0;
    for (const auto& entry : snareModels)
        current += entry.current;
    EXPECT_EQ (current, 1);

    view->setSelected (Piece::tom1);
    view->rebuildBrowser();
    EXPECT_EQ (browser.getEntries()[2].key, "model|tom1|2|" + parameterIds::piece (Piece::tom1, "model"));

    // Choosing card 3 of the five room types sets 0.75 in one gesture; the mark follows.
    browser.setCategory (3);
    const auto rooms = browser.getEntries();
    ASSERT_EQ (rooms.size(), 5u);
    EXPECT_EQ (rooms[0].title, "Small Studio");
    view->choose (rooms[3]);
    // getValue is normalised: index 3 of five choices is 3 / (5 - 1) = 0.75.
    EXPECT_FLOAT_EQ (processor->getParameterState().getParameter ("room.type")->getValue(), 0.75f);
    view->rebuildBrowser();
    EXPECT_TRUE (browser.getEntries()[3].current);
    EXPECT_FALSE (browser.getEntries()[0].current);

    // A key naming no parameter changes nothing.
    view->choose ({ "room|1|no.such.parameter", "x", false });
    EXPECT_FLOAT_EQ (processor->getParameterState().getParameter ("room.type")->getValue(), 0.75f);

    // Thumbnails asked for are queued once each; none is made without a working view.
    EXPECT_FALSE (view->getStills().getThumbnailQueue().isEmpty());
    // Nothing renders here, so requests stay in the queue, and setting the same rooms again must
    // not lengthen it.
    const auto queued = view->getStills().getThumbnailQueue().size();
    browser.setEntries (rooms);
    EXPECT_EQ (view->getStills().getThumbnailQueue().size(), queued);
}
} // namespace
