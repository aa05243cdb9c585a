/*
 * Shows a card with a logo, links, member tiles and a progress bar over a darkened background, and
 * takes it away after a timed run or a click. open resets the state and, if animated, starts a 30
 * Hz timer; timerCallback fills the bar, then fades the card out and closes it, unless the pointer
 * rests on the card. layout computes the rectangles that both the paint methods and the mouse
 * handlers use, so it has to run after each change of size or content. Clicking a link ends the
 * animation and leaves the card open until a click elsewhere.
 */
#include "nq/plugins/ui/StartCard.h"

#include "nq/plugins/ui/BrowserLink.h"
#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

#include <cmath>

namespace nq::plugins::ui
{

namespace
{
const juce::Colour cardFill { 0xFF101216 };
const juce::Colour tileFill { 0xFF181B20 };
const juce::Colour tileHoverFill { 0xFF23272E };
const juce::Colour barBackground { 0xFF23272E };

constexpr float progressPerTick = 1.0f / 72.0f; // 2.4 s at 30 Hz
// Opacity passes 0 on the 11th tick, so the fade lasts about 0.37 s at 30 Hz.
constexpr float fadePerTick = 2.0f / 21.0f;
// Just below 1, so that the next tick completes the bar again and tests the pointer anew.
constexpr float heldProgress = 0.999f;

int labelWidth (const juce::String& text)
{
    return static_cast<int> (std::ceil (makeFont (13.0f).getStringWidthFloat (text)));
}
}

StartCard::StartCard (StartCardInfo content)
    : onLinkClicked ([] (const juce::String& url) { openInBrowser (url); }), info (std::move (content))
{
    setVisible (false);
    setInterceptsMouseClicks (true, false);
}

StartCard::~StartCard() = default;

// The clickable areas hold copies of the URLs, so they are rebuilt with the new content.
// hoveredArea is left as it was, which is why isHovered checks it against the current number of
// areas.
void StartCard::setInfo (StartCardInfo newInfo)
{
    info = std::move (newInfo);
    layout();
    repaint();
}

// Sets progress, opacity and the flags anew, because close leaves the values of the last run
// behind. Without animation the card starts complete and no timer runs to remove it.
void StartCard::open (bool shouldAnimate)
{
    animated = shouldAnimate;
    fading = false;
    hoveredArea = -1;
    progress = shouldAnimate ? 0.0f : 1.0f;
    opacity = 1.0f;

    setVisible (true);
    toFront (false);
    layout();
    repaint();

    if (shouldAnimate)
        startTimerHz (30);
    else
        stopTimer();
}

void StartCard::close()
{
    stopTimer();
    setVisible (false);
}

void StartCard::resized() { layout(); }

void StartCard::layout()
{
    const auto width = getWidth();
    const auto height = getHeight();

    anyMemberImage =
        std::any_of (info.members.begin(), info.members.end(), [] (const auto& m) { return m.image.isValid(); });

    // In a view of 640 x 480 without member images the card is 620 x 380 at (10, 50), and inner is
    // 568 x 336 at (36, 72).
    const auto cardWidth = juce::jmin (620, width - 16);
    const auto cardHeight = juce::jmin (anyMemberImage ? 432 : 380, height - 16);
    card = { (width - cardWidth) / 2, (height - cardHeight) / 2, cardWidth, cardHeight };

    inner = { card.getX() + 26, card.getY() + 22, juce::jmax (0, card.getWidth() - 52),
              juce::jmax (0, card.getHeight() - 44) };
    topHeight = juce::jmin (150, inner.getHeight());
    leftWidth = juce::jmin (230, inner.getWidth());
    const auto textX = inner.getX() + leftWidth + 18;
    const auto textWidth = juce::jmax (0, inner.getWidth() - leftWidth - 18);

    clickableAreas.clear();
    linkRects.clear();
    tileRects.clear();

    // 84 is the 22 pixels down to inner plus 62 for the rows of 30, 17 and 15 that paintTexts
    // draws above the links, so these numbers must change together. A full top part of 150 leaves
    // 88 pixels: four links of 21, a fifth of 4 and nothing for more.
    auto rowY = card.getY() + 84;
    auto available = juce::jmax (0, topHeight - 62);
    for (const auto& link : info.links)
    {
        const auto rowHeight = juce::jmin (21, available);
        const juce::Rectangle<int> rect (textX, rowY, juce::jmin (textWidth, labelWidth (link.label) + 18), rowHeight);
        linkRects.push_back (rect);
        clickableAreas.push_back ({ rect, link.url });
        rowY += rowHeight;
        available -= rowHeight;
    }

    if (info.members.empty())
        return;

    const auto gap = juce::jmin (32, inner.getHeight() - topHeight);
    const auto tileY = inner.getY() + topHeight + gap;
    const auto tileHeight = juce::jmin (anyMemberImage ? 116 : 64, inner.getBottom() - tileY);
    const auto count = static_cast<int> (info.members.size());
    // The return above keeps count from being 0 here. Three members in 568 pixels get (568 - 16) /
    // 3 = 184 each.
    const auto tileWidth = (inner.getWidth() - 8 * (count - 1)) / count;

    auto x = inner.getX();
    for (const auto& member : info.members)
    {
        const juce::Rectangle<int> rect (x, tileY, juce::jmax (0, juce::jmin (tileWidth, inner.getRight() - x)),
                                         tileHeight);
        tileRects.push_back (rect);
        // Only linked members become clickable, so an index into clickableAreas does not match one
        // into tileRects; isHovered compares rectangles for that reason.
        if (member.url.isNotEmpty())
            clickableAreas.push_back ({ rect, member.url });
        x += tileWidth + 8;
    }
}

juce::String StartCard::urlAt (juce::Point<int> point) const
{
    for (const auto& area : clickableAreas)
        if (area.bounds.contains (point))
            return area.url;

    return {};
}

bool StartCard::isHovered (juce::Rectangle<int> bounds) const
{
    return hoveredArea >= 0 && hoveredArea < static_cast<int> (clickableAreas.size()) &&
           clickableAreas[static_cast<size_t> (hoveredArea)].bounds == bounds;
}

bool StartCard::pointerOnCard() const { return pointer.has_value() && card.contains (*pointer); }

void StartCard::timerCallback()
{
    if (fading)
    {
        opacity -= fadePerTick;
        if (opacity <= 0.0f)
        {
            close();
            return;
        }
    }
    else if (progress + progressPerTick >= 1.0f - 1.0e-4f)
    {
        // The small tolerance in the test above absorbs the rounding of 72 float additions, which
        // could otherwise end just short of 1 and need another tick. changed limits the repaint to
        // the tick on which the bar fills.
        const auto changed = progress != 1.0f;
        progress = 1.0f;
        fading = !pointerOnCard();
        if (!fading)
        {
            // Held by the pointer, the card stands still until the pointer moves; repainting it
            // here at every tick would cost a good part of a core for nothing.
            stopTimer();
            if (changed)
                repaint();
            return;
        }
    }
    else
    {
        progress += progressPerTick;
    }

    repaint();
}

void StartCard::mouseMove (const juce::MouseEvent& event)
{
    pointer = event.getPosition();

    int area = -1;
    for (int i = 0; i < static_cast<int> (clickableAreas.size()); ++i)
        if (clickableAreas[static_cast<size_t> (i)].bounds.contains (*pointer))
            area = i;

    // Moving on the card sets a finished bar back to 0.999; the timer woken below completes it on
    // the next tick and asks pointerOnCard again. Movement outside the card leaves progress at 1,
    // and that tick begins the fade. A fade already running is not stopped.
    if (animated && !fading && card.contains (*pointer))
        progress = juce::jmin (progress, heldProgress);
    wakeIfHeld();

    if (area != hoveredArea)
    {
        hoveredArea = area;
        setMouseCursor (area >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void StartCard::mouseExit (const juce::MouseEvent&)
{
    // With no pointer stored, pointerOnCard is false, so the tick that wakeIfHeld brings about
    // starts the fade.
    pointer.reset();
    hoveredArea = -1;
    repaint();
    wakeIfHeld();
}

void StartCard::wakeIfHeld()
{
    // A held card's next tick fades it when the pointer has left, or holds it again.
    if (animated && !fading && isVisible() && !isTimerRunning())
        startTimerHz (30);
}

void StartCard::mouseDown (const juce::MouseEvent& event)
{
    // The URL is a copy, so it stays valid if the handler replaces the content and layout clears
    // the areas.
    const auto url = urlAt (event.getPosition());

    if (url.isEmpty())
    {
        close();
        return;
    }

    if (onLinkClicked != nullptr)
        onLinkClicked (url);

    // This is the state that open (false) sets up: full bar, full opacity, no timer. A link
    // clicked during the fade brings the card back, and with animated cleared wakeIfHeld no longer
    // restarts the timer.
    progress = 1.0f;
    opacity = 1.0f;
    fading = false;
    animated = false;
    stopTimer();
    repaint();
}

void StartCard::paint (juce::Graphics& g)
{
    // The backdrop lies outside the layer and so scales its alpha itself. Inside the layer the
    // parts are first drawn together and then faded as one; faded separately, the card fill would
    // show through the tiles.
    g.fillAll (juce::Colours::black.withAlpha (0.74f * opacity));

    g.beginTransparencyLayer (opacity);
    paintCard (g);
    paintTexts (g);
    paintTiles (g);
    paintBottomStrip (g);
    g.endTransparencyLayer();
}

void StartCard::paintCard (juce::Graphics& g)
{
    const auto area = card.toFloat();
    g.setColour (cardFill);
    g.fillRoundedRectangle (area, 10.0f);

    g.setGradientFill (juce::ColourGradient (info.accentColour.withAlpha (0.2f), area.getTopRight(),
                                             info.accentColour.withAlpha (0.0f),
                                             { area.getCentreX(), area.getCentreY() + 40.0f }, true));
    g.fillRoundedRectangle (area, 10.0f);

    g.setColour (info.accentColour.withAlpha (0.55f));
    g.drawRoundedRectangle (area.reduced (0.5f), 10.0f, 1.0f);
}

void StartCard::paintTexts (juce::Graphics& g)
{
    if (info.logo.isValid())
        g.drawImageWithin (info.logo, inner.getX() + 2, inner.getY() + 2, leftWidth - 4, topHeight - 4,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    const auto textX = inner.getX() + leftWidth + 18;
    const auto textWidth = juce::jmax (0, inner.getWidth() - leftWidth - 18);
    auto y = inner.getY();
    auto left = topHeight;

    // Hands out rows from the top down and uses up the height, so the order of calls is the order
    // on screen. Once topHeight is spent, rows come out with zero height.
    const auto row = [&] (int wanted)
    {
        const auto height = juce::jmin (wanted, left);
        const juce::Rectangle<int> rect (textX, y, textWidth, height);
        y += height;
        left -= height;
        return rect;
    };

    g.setColour (theme::textPrimary);
    g.setFont (makeFont (24.0f, juce::Font::bold));
    g.drawText (info.title, row (30), juce::Justification::centredLeft, true);

    g.setColour (theme::textSecondary);
    g.setFont (makeFont (12.5f));
    g.drawText (info.subtitle, row (17), juce::Justification::centredLeft, true);

    g.setColour (theme::textDisabled);
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.0f, juce::Font::plain));
    g.drawText (info.versionLine, row (15), juce::Justification::centredLeft, true);

    for (size_t i = 0; i < linkRects.size(); ++i)
    {
        const bool hovered = isHovered (linkRects[i]);
        g.setColour (hovered ? juce::Colours::white : info.accentColour);
        g.setFont (makeFont (13.0f, hovered ? juce::Font::bold : juce::Font::plain));
        // fromUTF8 is needed because the prefix bytes are not ASCII. The index fits both lists,
        // since layout adds one rectangle per link.
        g.drawText (juce::String::fromUTF8 ("\xe2\x80\xba ") + info.links[i].label, linkRects[i],
                    juce::Justification::centredLeft, true);
    }
}

void StartCard::paintTiles (juce::Graphics& g)
{
    // The heading fills the gap of 32 that layout leaves above the tiles: 14 pixels down and 18
    // high.
    const auto headingY = inner.getY() + topHeight + juce::jmin (14, inner.getHeight() - topHeight);
    const auto headingHeight = juce::jmin (18, inner.getBottom() - headingY);
    g.setColour (theme::textDisabled);
    g.setFont (makeFont (10.5f, juce::Font::bold));
    g.drawText (info.membersHeading.toUpperCase(), inner.getX(), headingY, inner.getWidth(), headingHeight,
                juce::Justification::centredLeft, false);

    for (size_t i = 0; i < tileRects.size() && i < info.members.size(); ++i)
    {
        const auto& member = info.members[i];
        const auto tile = tileRects[i];
        const bool linked = member.url.isNotEmpty();
        const bool hovered = linked && isHovered (tile);

        g.setColour (hovered ? tileHoverFill : tileFill);
        g.fillRoundedRectangle (tile.toFloat(), 5.0f);
        g.setColour (hovered ? info.accentColour : theme::borderStrong);
        g.drawRoundedRectangle (tile.toFloat().reduced (0.5f), 5.0f, 1.0f);

        auto x = tile.getX() + 8;
        auto y = tile.getY() + 9;
        const auto width = juce::jmax (0, tile.getWidth() - 16);
        auto left = juce::jmax (0, tile.getHeight() - 18);

        if (anyMemberImage)
        {
            // Once one member has an image, each tile reserves this strip, so the names line up. A
            // tile of 116 has 98 inside: 48 for the strip, 4 for the gap, 20 for the name and 26
            // for the description, the same 26 as in a tile of 64 without images.
            const auto strip = juce::jmin (48, left);
            if (member.image.isValid())
            {
                g.setOpacity (linked ? 1.0f : 0.45f);
                g.drawImageWithin (member.image, x, y, width, strip,
                                   juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid |
                                       juce::RectanglePlacement::onlyReduceInSize);
                g.setOpacity (1.0f);
            }
            y += strip;
            left -= strip;
            const auto gap = juce::jmin (4, left);
            y += gap;
            left -= gap;
        }

        const auto nameHeight = juce::jmin (20, left);
        g.setColour (linked ? theme::textPrimary : theme::textDisabled);
        g.setFont (makeFont (13.0f, juce::Font::bold));
        g.drawText (member.name, x, y, width, nameHeight, juce::Justification::centredLeft, true);
        y += nameHeight;
        left -= nameHeight;

        g.setColour (linked ? theme::textSecondary : theme::textDisabled);
        g.setFont (makeFont (10.5f));
        g.drawFittedText (member.description, x, y, width, left, juce::Justification::topLeft, 2);
    }
}

void StartCard::paintBottomStrip (juce::Graphics& g)
{
    // 34 splits into a bar of 3, a gap of 8 and a text row of 23. On a low card the strip shrinks
    // instead of running past the 16 pixels kept free at the top and bottom.
    const auto stripHeight = juce::jmin (34, card.getHeight() - 32);
    auto y = card.getBottom() - 16 - stripHeight;
    const auto barHeight = juce::jmin (3, card.getHeight() - 32);
    const auto bar = juce::Rectangle<int> (inner.getX(), y, inner.getWidth(), barHeight).toFloat();

    g.setColour (barBackground);
    g.fillRoundedRectangle (bar, 1.5f);
    g.setColour (info.accentColour);
    g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * juce::jlimit (0.0f, 1.0f, progress)), 1.5f);

    auto left = stripHeight - barHeight;
    y += barHeight;
    const auto gap = juce::jmin (8, left);
    y += gap;
    left -= gap;

    const juce::Rectangle<int> textRow (inner.getX(), y, inner.getWidth(), juce::jmax (0, left));
    g.setColour (theme::textDisabled);
    g.setFont (makeFont (10.5f));
    g.drawText (info.footer, textRow, juce::Justification::centredLeft, true);
    // The hint replaces the loading text when the bar is full, and shows from the start on a card
    // that is not animated.
    g.drawText (animated && progress < 1.0f ? info.loadingText : info.hint, textRow, juce::Justification::centredRight,
                true);
}

} // namespace nq::plugins::ui
