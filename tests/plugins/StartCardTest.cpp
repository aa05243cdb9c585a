/*
 * Drives the start card by hand: rectangles are read back after a layout, time passes by calling
 * the timer callback, and the pointer is played with mouse events built here. content() makes the
 * data, and CardFixture holds a laid-out card that records link addresses. The tests from there on
 * follow the card from open through loading and fading to closed, with the pointer holding it, a
 * link click pinning it and a click elsewhere closing it.
 */
#include "nq/plugins/ui/StartCard.h"

#include <gtest/gtest.h>

#include <functional>

using nq::plugins::ui::StartCard;
using nq::plugins::ui::StartCardInfo;

namespace
{

// The first member has no address and only the second can carry an image. Three members therefore
// cover a tile that is no link, tiles that are, and, with memberImages, a row that mixes tiles
// with and without an image.
StartCardInfo content (int links, int members, bool memberImages)
{
    StartCardInfo info;
    info.accentColour = juce::Colours::orange;
    info.title = "Tolvane";
    info.subtitle = "Music production";
    info.versionLine = "1.0";
    for (int i = 0; i < links; ++i)
        info.links.push_back ({ "Link " + juce::String (i), "https://example.org/" + juce::String (i) });
    info.membersHeading = "The suite";
    for (int i = 0; i < members; ++i)
    {
        StartCardInfo::Member member {
            "Product " + juce::String (i), "What it does", i == 0 ? "" : "https://example.org/p" + juce::String (i), {}
        };
        if (memberImages && i == 1)
            member.image = juce::Image (juce::Image::ARGB, 40, 40, true);
        info.members.push_back (member);
    }
    info.footer = "(c) Ulmora";
    info.loadingText = "Loading";
    info.hint = "Click to continue";
    return info;
}

// The position counts from the component's own top left corner, like the card's rectangles. No
// button is set, because the tests call mouseMove, mouseDown or mouseExit directly and so choose
// the kind of event themselves.
juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> position)
{
    const auto now = juce::Time::getCurrentTime();
    const auto p = position.toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             p,
             {},
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             now,
             p,
             now,
             1,
             false };
}

/** A card in a window-sized area whose links are recorded instead of opened. */
struct CardFixture : testing::Test
{
    StartCard card { content (3, 3, false) };
    juce::StringArray clicked;

    void SetUp() override
    {
        card.onLinkClicked = [this] (const juce::String& url) { clicked.add (url); };
        card.setBounds (0, 0, 1280, 720);
    }

    /** As the message loop would: a tick comes only while the timer runs. */
    void tick (int count)
    {
        // The count is an upper limit: once the card stops its own timer, the remaining ticks are
        // dropped. A change seen after tick() therefore also shows that the timer was running.
        for (int i = 0; i < count && card.isTimerRunning(); ++i)
            card.timerCallback();
    }
};

} // namespace

TEST (StartCardLayout, CardIsCentredAndSizedByContent)
{
    struct Case
    {
        int w, h;
        bool images;
        juce::Rectangle<int> expected;
    };
    // A card of 620 by 380 is centred at (1280 - 620) / 2 = 330 and (720 - 380) / 2 = 170. One
    // image among the members raises the height by 52 to 432. A margin of 8 is kept on each side:
    // 432 does not fit into 400, so the height becomes 400 - 16 = 384.
    const Case cases[] = {
        { 1280, 720, false, { 330, 170, 620, 380 } }, { 1280, 720, true, { 330, 144, 620, 432 } },
        { 1280, 400, false, { 330, 10, 620, 380 } },  { 1280, 400, true, { 330, 8, 620, 384 } },
        { 300, 200, false, { 8, 8, 284, 184 } },
    };
    for (const auto& c : cases)
    {
        StartCard card (content (2, 3, c.images));
        card.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (card.getCardBounds(), c.expected) << c.w << "x" << c.h << " " << c.images;
    }
}

TEST (StartCardLayout, LinksFillTheTopAreaRowByRow)
{
    StartCard card (content (6, 0, false));
    card.setBounds (0, 0, 1280, 720);
    const auto top = card.getCardBounds().getY();
    const auto& links = card.getLinkBounds();
    ASSERT_EQ (links.size(), 6u);

    // Rows are 21 high from 84 down, and their area ends at 172. Four rows reach 84 + 4 * 21 =
    // 168, so the fifth is cut to 4 and the sixth gets height 0. It stays in the list, which keeps
    // the rectangles in step with the links.
    const int expectedY[] = { 84, 105, 126, 147, 168, 172 };
    const int expectedHeight[] = { 21, 21, 21, 21, 4, 0 };
    for (size_t i = 0; i < links.size(); ++i)
    {
        EXPECT_EQ (links[i].getY() - top, expectedY[i]) << i;
        EXPECT_EQ (links[i].getHeight(), expectedHeight[i]) << i;
        EXPECT_EQ (links[i].getX(), 330 + 26 + 230 + 18);
    }
    EXPECT_EQ (card.urlAt (links[1].getCentre()), "https://example.org/1");
}

TEST (StartCardLayout, TilesShareTheInnerWidth)
{
    StartCard card (content (0, 5, false));
    card.setBounds (0, 0, 1280, 720);
    const auto& tiles = card.getTileBounds();
    ASSERT_EQ (tiles.size(), 5u);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        // Between side margins of 26 there are 620 - 52 = 568 pixels. Four gaps of 8 leave 536,
        // and 536 / 5 is cut to 107, so the tiles start 107 + 8 = 115 apart.
        EXPECT_EQ (tiles[i].getWidth(), 107);
        EXPECT_EQ (tiles[i].getX(), 356 + static_cast<int> (i) * 115);
        EXPECT_EQ (tiles[i].getY(), 170 + 22 + 150 + 32);
        EXPECT_EQ (tiles[i].getHeight(), 64);
    }

    // The first product has no address yet: not clickable. The others are.
    EXPECT_EQ (card.urlAt (tiles[0].getCentre()), "");
    EXPECT_EQ (card.urlAt (tiles[2].getCentre()), "https://example.org/p2");
}

TEST_F (CardFixture, AnimatedCardLoadsThenFadesAndCloses)
{
    card.open (true);
    EXPECT_TRUE (card.isOpen());
    EXPECT_TRUE (card.isTimerRunning());
    EXPECT_FLOAT_EQ (card.getProgress(), 0.0f);

    // Loading takes 72 ticks, and the tick that fills the bar also starts the fade. The fade needs
    // 11 more, so an untouched card closes on tick 83.
    tick (71);
    EXPECT_LT (card.getProgress(), 1.0f);
    EXPECT_FALSE (card.isFading());
    tick (1);
    EXPECT_FLOAT_EQ (card.getProgress(), 1.0f);
    EXPECT_TRUE (card.isFading());

    tick (10);
    EXPECT_TRUE (card.isOpen());
    EXPECT_GT (card.getOpacity(), 0.0f);
    tick (1);
    EXPECT_FALSE (card.isOpen());
    EXPECT_FALSE (card.isTimerRunning());
}

TEST_F (CardFixture, PointerOnTheCardHoldsItUntilItLeaves)
{
    card.open (true);
    card.mouseMove (eventAt (card, card.getCardBounds().getCentre()));
    // The pointer does not hold up the loading, only the fade that would follow it.
    tick (200);
    EXPECT_FLOAT_EQ (card.getProgress(), 1.0f);
    EXPECT_FALSE (card.isFading());
    EXPECT_TRUE (card.isOpen());

    card.mouseMove (eventAt (card, { 5, 5 })); // on the dimmed area, off the card
    tick (1);
    EXPECT_TRUE (card.isFading());
}

TEST_F (CardFixture, ACardHeldByThePointerStandsStillUntilThePointerLeaves)
{
    const auto centre = card.getCardBounds().getCentre();
    // Either way of leaving must wake the stopped timer. Both rounds use the same card, so the
    // second also shows that open() starts afresh after a finished fade.
    const std::function<void()> leaves[] = {
        [&] {
            card.mouseExit (eventAt (card, { 0, 0 }));
        },
        [&] {
            card.mouseMove (eventAt (card, { 5, 5 }));
        }, // onto the dimmed area
    };
    for (const auto& leave : leaves)
    {
        card.open (true);
        card.mouseMove (eventAt (card, centre));
        tick (100);
        EXPECT_TRUE (card.isOpen());
        EXPECT_FALSE (card.isFading());
        EXPECT_FLOAT_EQ (card.getProgress(), 1.0f);
        EXPECT_FALSE (card.isTimerRunning()) << "nothing changes, so nothing ticks and nothing repaints";

        // A move over the card wakes it for one tick, which holds it again.
        card.mouseMove (eventAt (card, centre.translated (20, 10)));
        EXPECT_TRUE (card.isTimerRunning());
        tick (1);
        EXPECT_FALSE (card.isTimerRunning());
        EXPECT_FALSE (card.isFading());
        EXPECT_FLOAT_EQ (card.getProgress(), 1.0f);

        leave();
        EXPECT_TRUE (card.isTimerRunning());
        tick (1);
        EXPECT_TRUE (card.isFading());
        tick (11);
        EXPECT_FALSE (card.isOpen());
    }
}

TEST_F (CardFixture, PointerMovingOverTheCardKeepsTheLoadingPhase)
{
    card.open (true);
    // One tick short of full. Neither the move nor the exit may complete the bar; the next tick
    // does, and it starts the fade because the pointer has gone.
    tick (71);
    card.mouseMove (eventAt (card, card.getCardBounds().getCentre()));
    EXPECT_LE (card.getProgress(), 0.999f);
    card.mouseExit (eventAt (card, { 0, 0 }));
    tick (1);
    EXPECT_TRUE (card.isFading());
}

TEST_F (CardFixture, LinkClickOpensTheLinkAndPinsTheCard)
{
    card.open (true);
    tick (10);
    const auto link = card.getLinkBounds().at (2);

    card.mouseMove (eventAt (card, link.getCentre()));
    EXPECT_EQ (card.getHoveredArea(), 2);

    card.mouseDown (eventAt (card, link.getCentre()));
    EXPECT_EQ (clicked, juce::StringArray { "https://example.org/2" });
    EXPECT_TRUE (card.isOpen());
    EXPECT_FALSE (card.isAnimated());
    EXPECT_FALSE (card.isTimerRunning());
    EXPECT_FLOAT_EQ (card.getProgress(), 1.0f);

    // A tile with an address is a link too.
    card.mouseDown (eventAt (card, card.getTileBounds().at (1).getCentre()));
    EXPECT_EQ (clicked.size(), 2);
    EXPECT_TRUE (card.isOpen());
}

TEST_F (CardFixture, ClickElsewhereClosesEvenWhileLoading)
{
    // Tile 0 has no address, so a click on it closes the card just like one on the dimmed area.
    for (auto where :
         { juce::Point<int> { 5, 5 }, card.getCardBounds().getCentre(), card.getTileBounds().at (0).getCentre() })
    {
        card.open (true);
        tick (5);
        card.mouseDown (eventAt (card, where));
        EXPECT_FALSE (card.isOpen()) << where.toString();
    }
    EXPECT_TRUE (clicked.isEmpty());
}

TEST_F (CardFixture, StillCardShowsTheHintAndWaits)
{
    card.open (false);
    EXPECT_FLOAT_EQ (card.getProgress(), 1.0f);
    EXPECT_FALSE (card.isTimerRunning());
    EXPECT_TRUE (card.isOpen());

    // New content on an open card is laid out at once, without another setBounds().
    card.setInfo (content (1, 0, false));
    EXPECT_EQ (card.getLinkBounds().size(), 1u);
    EXPECT_TRUE (card.getTileBounds().empty());

    juce::Image image (juce::Image::ARGB, 1280, 720, true);
    {
        juce::Graphics g (image);
        card.paintEntireComponent (g, false);
    }
    // The image starts out transparent, so the alpha read here comes from the card's own painting.
    EXPECT_NEAR (image.getPixelAt (5, 5).getFloatAlpha(), 0.74f, 0.01f);

    // The progress bar is full: the accent colour at both ends of the inner width.
    const auto card_ = card.getCardBounds();
    const auto barY = card_.getBottom() - 16 - 34 + 1;
    // Comparing hues leaves brightness and opacity out of the check. An inset of 30 lies 4 pixels
    // inside the margin of 26.
    EXPECT_EQ (image.getPixelAt (card_.getX() + 30, barY).getHue(), juce::Colours::orange.getHue());
    EXPECT_EQ (image.getPixelAt (card_.getRight() - 30, barY).getHue(), juce::Colours::orange.getHue());

    card.close();
    EXPECT_FALSE (card.isOpen());
}
