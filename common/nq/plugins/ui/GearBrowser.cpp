/*
 * Draws a horizontally scrolling row of cards with category tabs at its left and an arrow button
 * at each end. The owner supplies tabs and entries, and setScroll clamps the position, updates the
 * arrows and asks for the previews that have come into view. Answers arrive through setThumbnail
 * and land in a store shared by all instances, while refusals stay with the instance. One timer
 * both eases the row towards targetScroll and turns the loading arcs, and it stops itself once
 * neither is needed. A press becomes a click, a sideways scroll or a card drag, decided in
 * mouseDrag and finished in mouseUp.
 */
#include "nq/plugins/ui/GearBrowser.h"

#include "nq/plugins/ui/Theme.h"

#include <cmath>
#include <map>

namespace nq::plugins::ui
{
namespace
{
constexpr int cardWidth = 136;
// The pitch is the card width plus a gap of 8, which is why the content width in setScroll is the
// pitch times the count minus 8.
constexpr int cardPitch = 144;
// Three card pitches, so one click on an arrow moves the row by three whole cards.
constexpr float buttonStep = 432.0f;

// The map is built on the first call and has no lock, so it relies on calls staying on the message
// thread.
std::map<juce::String, juce::Image>& thumbnails()
{
    static std::map<juce::String, juce::Image> store;
    return store;
}

bool hasThumbnail (const juce::String& key) { return thumbnails().count (key) != 0; }
} // namespace

GearBrowser::GearBrowser()
{
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &scrollLeftButton, "Scroll the previews to the left" },
        { &scrollRightButton, "Scroll the previews to the right" }
    };
    for (const auto& [button, tip] : buttons)
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.35f));
        button->setTooltip (juce::translate (tip));
        // Square edges leave the narrow button room for its arrow instead of an ellipsis.
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        addAndMakeVisible (*button);
    }
    // The arrows set a target that may lie outside the content, and the timer does the moving.
    // From scroll 100 the target is -332: setScroll stops the row at 0, and the next tick sees no
    // movement and drops the rest.
    scrollLeftButton.onClick = [this]
    {
        targetScroll = scroll - buttonStep;
        startTimerHz (40);
    };
    scrollRightButton.onClick = [this]
    {
        targetScroll = scroll + buttonStep;
        startTimerHz (40);
    };
}

GearBrowser::~GearBrowser() { stopTimer(); }

void GearBrowser::setCategories (const juce::StringArray& names, const std::vector<juce::Path>& icons)
{
    // Destroying the old buttons also takes them out of this component, so no tab of the previous
    // set stays visible.
    tabs.clear();
    for (int i = 0; i < names.size(); ++i)
    {
        const auto index = static_cast<std::size_t> (i);
        // There may be fewer icons than names; a tab beyond the icon list gets an empty path and
        // shows its text alone.
        auto tab = std::make_unique<IconTextButton> (names[i], index < icons.size() ? icons[index] : juce::Path());
        // A click must not toggle the tab by itself, because setCategory keeps exactly the tab of
        // the current index lit.
        tab->setClickingTogglesState (false);
        tab->setColour (juce::TextButton::buttonOnColourId, juce::Colour (theme::accent).withAlpha (0.6f));
        tab->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.3f));
        tab->onClick = [this, i] { setCategory (i); };
        addAndMakeVisible (*tab);
        tabs.push_back (std::move (tab));
    }
    // The old index is kept where it still exists: with category 5 and three new tabs it becomes
    // 2. Without tabs it falls back to 0.
    const int clamped = tabs.empty() ? 0 : juce::jlimit (0, static_cast<int> (tabs.size()) - 1, category);
    const bool changed = clamped != category;
    category = clamped;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setToggleState (static_cast<int> (i) == category, juce::dontSendNotification);
    // A moved index counts as a category change and is reported like one, so that the owner can
    // supply matching entries.
    if (changed)
    {
        targetScroll = scroll = 0.0f;
        if (onCategoryChanged)
            onCategoryChanged (category);
    }
    resized();
}

void GearBrowser::setCategory (int index)
{
    const int previous = category;
    category = index;
    // The toggle states are set even when the index is unchanged; just the reset and the report
    // below depend on a change.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setToggleState (static_cast<int> (i) == index, juce::dontSendNotification);
    if (index != previous)
    {
        // Both values are reset together, otherwise a running ease would pull the new row back
        // towards the old target. They are written directly, so the arrows follow when setEntries
        // next goes through setScroll.
        targetScroll = scroll = 0.0f;
        if (onCategoryChanged)
            onCategoryChanged (index);
    }
}

void GearBrowser::setEntries (std::vector<Entry> newEntries)
{
    entries = std::move (newEntries);
    // The position survives a refill as far as the new content allows. In a strip 400 wide, ten
    // cards permit scroll 600, but five cards are 712 wide and bring it back to 312.
    setScroll (scroll);
    requestVisibleThumbnails();
    repaint();
}

juce::Image GearBrowser::getThumbnail (const juce::String& key)
{
    // A lookup with find leaves the map unchanged, whereas indexing would insert an empty image
    // that hasThumbnail then counts as present.
    const auto found = thumbnails().find (key);
    return found != thumbnails().end() ? found->second : juce::Image();
}

void GearBrowser::setThumbnail (const juce::String& key, const juce::Image& image)
{
    // An invalid answer does not erase a picture already stored under the key. Either answer ends
    // the wait, which lets the timer stop.
    if (image.isValid())
        thumbnails()[key] = image;
    else
        unavailable.addIfNotAlreadyThere (key);
    repaint();
}

bool GearBrowser::isWaitingFor (const juce::String& key) const
{
    return !hasThumbnail (key) && !unavailable.contains (key);
}

juce::Rectangle<int> GearBrowser::stripBounds() const noexcept
{
    const int w = getWidth(), h = getHeight();
    // Up to four tabs take one column of 96, more take two. resized uses the same rule, so the two
    // must change together.
    const int side = std::min (tabs.size() <= 4 ? 96 : 192, w);
    // The 54 covers 30 left of the strip and 24 right of it, room for the arrows. With four tabs
    // and width 600 the strip runs from 126 to 576.
    return { side + 30, 4, std::max (0, w - side - 54), std::max (0, h - 8) };
}

juce::Rectangle<int> GearBrowser::cardBounds (int index) const noexcept
{
    const auto strip = stripBounds();
    // The result may lie partly or wholly outside the strip, and the index is not checked. With
    // the strip at 126 and scroll 100, card 2 starts at 126 + 288 - 100 = 314.
    return { strip.getX() + cardPitch * index - juce::roundToInt (scroll), 4, cardWidth,
             std::max (0, getHeight() - 8) };
}

int GearBrowser::cardAt (juce::Point<int> point) const noexcept
{
    // Cards scrolled out keep their bounds beneath the tabs and arrows, so the strip is tested
    // first. The gaps between cards give -1 as well.
    if (!stripBounds().contains (point))
        return -1;
    for (int i = 0; i < static_cast<int> (entries.size()); ++i)
        if (cardBounds (i).contains (point))
            return i;
    return -1;
}

bool GearBrowser::isCardVisible (int index) const noexcept
{
    const auto strip = stripBounds();
    const auto card = cardBounds (index);
    // A card that merely touches an edge of the strip does not count as visible. The size tests
    // keep a browser without layout from requesting previews.
    return getHeight() > 8 && strip.getWidth() > 0 && strip.getX() < card.getX() + cardWidth &&
           card.getX() < strip.getRight();
}

bool GearBrowser::anyVisibleWithoutImage() const
{
    for (int i = 0; i < static_cast<int> (entries.size()); ++i)
        if (isCardVisible (i) && isWaitingFor (entries[static_cast<std::size_t> (i)].key))
            return true;
    return false;
}

void GearBrowser::resized()
{
    const int w = getWidth(), h = getHeight();
    const int count = static_cast<int> (tabs.size());
    const int side = std::min (count <= 4 ? 96 : 192, w);
    // Five or more tabs fill two columns from top to bottom: seven tabs give four rows, so tab 5
    // sits in the second column, second row. At least one row is assumed, which avoids a division
    // by zero without tabs.
    const int rows = count <= 4 ? std::max (1, count) : (count + 1) / 2;
    // Tabs are at most 24 apart and move closer together in a low browser. A height below 8 would
    // give a negative pitch, hence the lower bound.
    const int pitch = std::max (0, std::min (24, (h - 8) / rows));
    for (int j = 0; j < count; ++j)
        tabs[static_cast<std::size_t> (j)]->setBounds ((j / rows) * 96 + 2, 5 + (j % rows) * pitch, 92,
                                                       std::max (0, pitch - 2));

    const int rest = std::max (0, w - side);
    // At width 600 with four tabs the left arrow covers 103 to 123 and the right one 579 to 599,
    // on either side of the strip. In a narrow browser their widths shrink to zero.
    scrollLeftButton.setBounds (side + std::min (rest, 6) + 1, 18, std::max (0, std::min (rest - 6, 22) - 2),
                                std::max (0, h - 36));
    const int u = std::min (rest - 28, 22);
    scrollRightButton.setBounds (w - u + 1, 18, std::max (0, u - 2), std::max (0, h - 36));
    // A new width changes the largest scroll and may reveal more cards, so the position is clamped
    // and previews are requested again.
    setScroll (scroll);
}

// Leaves targetScroll alone. A caller that places the row directly must copy scroll into it
// afterwards, or the timer eases the row back.
void GearBrowser::setScroll (float value)
{
    const float strip = static_cast<float> (stripBounds().getWidth());
    const float content = static_cast<float> (cardPitch * static_cast<int> (entries.size()) - 8);
    // Five cards are 712 wide, so a strip of 450 allows scroll up to 262. Content narrower than
    // the strip, or no entries at all, gives 0.
    const float maxScroll = std::max (0.0f, content - strip);
    if (!(value >= 0.0f)) // NaN lands at the start too
    {
        value = 0.0f;
        scrollLeftButton.setEnabled (false);
    }
    else if (value > maxScroll)
    {
        value = maxScroll;
        scrollLeftButton.setEnabled (maxScroll > 0.5f);
    }
    else
        scrollLeftButton.setEnabled (value > 0.5f);
    scroll = value;
    // The half pixel absorbs rounding, so the arrow goes dark at the end: at 262 the test is 262 <
    // 261.5.
    scrollRightButton.setEnabled (scroll < content - strip - 0.5f);
    requestVisibleThumbnails();
    repaint();
}

void GearBrowser::requestVisibleThumbnails()
{
    if (!onThumbnailNeeded || entries.empty())
        return;
    bool waiting = false;
    // The callback may replace the entries; walk a copy.
    const auto shown = entries;
    for (int i = 0; i < static_cast<int> (shown.size()); ++i)
    {
        const auto& entry = shown[static_cast<std::size_t> (i)];
        if (!isCardVisible (i) || !isWaitingFor (entry.key))
            continue;
        waiting = true;
        if (!requested.contains (entry.key))
        {
            // The key is noted before the call, because the callback may answer at once or set
            // entries and so re-enter this method, which would ask again.
            requested.add (entry.key);
            onThumbnailNeeded (entry);
        }
    }
    // The timer turns the waiting arcs. One that already runs keeps its rate, since it may be
    // easing the row at 40 Hz.
    if (waiting && !isTimerRunning())
        startTimerHz (30);
}

void GearBrowser::timerCallback()
{
    spinnerPhase += 0.22f;
    bool easing = false;
    // While the user drags the row sideways the drag owns the position, so easing pauses.
    if (std::abs (targetScroll - scroll) > 0.5f && !scrolling)
    {
        const float before = scroll;
        // Each tick covers 30 percent of the remaining way: 432 shrinks by 129.6, then by 90.7. A
        // step of 0.2 or less, from nearing the target or from the clamp, ends the motion.
        setScroll (scroll + (targetScroll - scroll) * 0.3f);
        if (std::abs (scroll - before) <= 0.2f)
            targetScroll = scroll;
        else
            easing = true;
    }
    repaint (stripBounds());
    if (!easing && !anyVisibleWithoutImage())
        stopTimer();
}

void GearBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101114));
    const auto strip = stripBounds();
    // Cards at the ends are partly scrolled out and would otherwise paint beyond the strip. The
    // background is filled before this so that it covers the whole component.
    g.reduceClipRegion (strip);
    const juce::Colour accent (theme::accent);
    for (int i = 0; i < static_cast<int> (entries.size()); ++i)
    {
        if (!isCardVisible (i))
            continue;
        const auto& entry = entries[static_cast<std::size_t> (i)];
        const auto card = cardBounds (i).toFloat();
        const bool highlighted = i == hoverIndex || i == pressedIndex;
        g.setColour (juce::Colour (0xff07080a));
        g.fillRoundedRectangle (card, 6.0f);

        // At height 104 the card is 96 high; the picture takes 6 to 78 and the caption 80 to 100.
        const juce::Rectangle<float> box (card.getX() + 2.0f, 6.0f, 132.0f, std::max (0.0f, card.getHeight() - 24.0f));
        const auto image = getThumbnail (entry.key);
        if (image.isValid())
        {
            // The rounded clip must end with this card's picture, or it would cut off the caption,
            // the border and the cards that follow.
            juce::Graphics::ScopedSaveState save (g);
            juce::Path clip;
            clip.addRoundedRectangle (box, 4.0f);
            g.reduceClipRegion (clip);
            g.drawImage (image, box, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        }
        else if (unavailable.contains (entry.key))
            paintDrawnStill (g, box, entry);
        else
        {
            juce::Path arc;
            // The arc spans 4.4 radians, about 252 degrees, and the growing phase rotates it.
            arc.addCentredArc (box.getCentreX(), box.getCentreY(), 9.0f, 9.0f, spinnerPhase, 0.0f, 4.4f, true);
            g.setColour (accent);
            g.strokePath (arc,
                          juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setFont (juce::Font (11.5f, entry.current ? juce::Font::bold : juce::Font::plain));
        g.setColour (entry.current ? accent : highlighted ? juce::Colours::white : juce::Colour (theme::textSecondary));
        g.drawFittedText (
            entry.title,
            juce::Rectangle<float> (card.getX() + 4.0f, card.getBottom() - 20.0f, 128.0f, 20.0f).toNearestInt(),
            juce::Justification::centred, 1);

        const juce::Rectangle<float> border (card.getX() + 0.5f, card.getY() + 0.5f, 135.0f,
                                             std::max (0.0f, card.getHeight() - 1.0f));
        if (entry.current)
            g.setColour (accent);
        else
            g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.55f : 0.10f));
        g.drawRoundedRectangle (border, 6.0f, entry.current || highlighted ? 1.6f : 1.0f);
    }
}

void GearBrowser::paintDrawnStill (juce::Graphics& g, juce::Rectangle<float> box, const Entry& entry) const
{
    // No picture could be made (no 3D, a failed render): the category's icon on a plain ground
    // and the card's initial, so the card reads as finished rather than loading.
    juce::Path ground;
    ground.addRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colour (0xff1a1c21));
    g.fillPath (ground);
    // The square is 55 percent of the shorter side: a box of 132 by 72 gives 39.6.
    const auto iconBox = box.withSizeKeepingCentre (std::min (box.getWidth(), box.getHeight()) * 0.55f,
                                                    std::min (box.getWidth(), box.getHeight()) * 0.55f);
    const auto index = static_cast<std::size_t> (category);
    if (index < tabs.size() && !tabs[index]->getIcon().isEmpty())
    {
        // The path is copied and scaled from the unit square before stroking, so the line stays 2
        // wide at any size.
        auto icon = tabs[index]->getIcon();
        icon.applyTransform (juce::AffineTransform::scale (iconBox.getWidth(), iconBox.getHeight())
                                 .translated (iconBox.getX(), iconBox.getY()));
        g.setColour (juce::Colour (theme::textSecondary).withAlpha (0.7f));
        g.strokePath (icon, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        // The initial is drawn when the category has no tab or its icon is empty.
        g.setColour (juce::Colour (theme::textSecondary).withAlpha (0.7f));
        g.setFont (juce::Font (iconBox.getHeight(), juce::Font::bold));
        g.drawText (entry.title.substring (0, 1).toUpperCase(), iconBox, juce::Justification::centred, false);
    }
}

void GearBrowser::mouseDown (const juce::MouseEvent& event)
{
    pressedIndex = cardAt (event.getPosition());
    dragStarted = scrolling = false;
    dragStartScroll = scroll;
    repaint();
}

void GearBrowser::mouseDrag (const juce::MouseEvent& event)
{
    if (dragStarted)
        return;
    const int dx = event.getDistanceFromDragStartX();
    const int dy = event.getDistanceFromDragStartY();
    if (!scrolling)
    {
        // Moving up by more than 10, or past the top edge, lifts the card if the motion is more
        // vertical than sideways: (4, -12) lifts, (-20, -12) scrolls. Once scrolling has begun,
        // the press can no longer lift a card.
        if (pressedIndex >= 0 && (dy < -10 || event.y < 0) && std::abs (dy) > std::abs (dx))
        {
            startCardDrag (pressedIndex);
            return;
        }
        // Small movements stay undecided, so a slightly shaky click still chooses the card.
        if (std::abs (dx) <= 5)
            return;
    }
    scrolling = true;
    // The offset is measured from the scroll at the press, so rounding does not add up. Dragging
    // left by 20 from 100 gives 120.
    setScroll (dragStartScroll - static_cast<float> (dx));
    targetScroll = scroll;
}

void GearBrowser::startCardDrag (int index)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // The entries may have been replaced since the press, so the index is checked again. Without a
    // drag container the press stays undecided.
    if (container == nullptr || index >= static_cast<int> (entries.size()))
        return;
    dragStarted = true;
    const auto& entry = entries[static_cast<std::size_t> (index)];
    auto preview = getThumbnail (entry.key);
    juce::ScaledImage image;
    if (preview.isValid())
        image = juce::ScaledImage (
            preview.rescaled (cardWidth, std::max (1, juce::roundToInt (cardWidth * preview.getHeight() /
                                                                        static_cast<float> (preview.getWidth())))));
    container->startDragging ("brasko-gear|" + entry.key, this, image, true);
}

void GearBrowser::mouseUp (const juce::MouseEvent& event)
{
    // A click needs press and release on the same card, and the entries may have shrunk in
    // between.
    if (!dragStarted && !scrolling && pressedIndex >= 0 && cardAt (event.getPosition()) == pressedIndex &&
        pressedIndex < static_cast<int> (entries.size()) && onChoose)
    {
        // The callback may replace the entries, so it receives a copy that outlives them.
        const auto chosen = entries[static_cast<std::size_t> (pressedIndex)];
        onChoose (chosen);
    }
    pressedIndex = -1;
    dragStarted = scrolling = false;
    repaint();
}

void GearBrowser::mouseMove (const juce::MouseEvent& event)
{
    const int index = cardAt (event.getPosition());
    if (index == hoverIndex)
        return;
    hoverIndex = index;
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void GearBrowser::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    repaint();
}

void GearBrowser::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The stronger axis wins, so an ordinary vertical wheel moves the row as well. A delta of 0.1
    // scrolls by 42.
    const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    setScroll (scroll - 420.0f * delta);
    targetScroll = scroll;
}
} // namespace nq::plugins::ui
