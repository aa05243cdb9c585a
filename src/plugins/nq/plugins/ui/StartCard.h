#pragma once

#include "nq/plugins/ui/StartCardInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::plugins::ui
{

/**
    An overlay that dims its window and shows a product card with links and related products.
    Opened animated it is a splash screen: a 2.4-second loading bar, then a fade unless the pointer rests on it;
    held so, it stands still (no timer, no repaints) until the pointer moves.
    Opened still it waits for a click. A link click opens the link and pins the card; any other click closes it.
*/
class StartCard
    : public juce::Component
    , public juce::Timer
{
public:
    explicit StartCard (StartCardInfo info);
    ~StartCard() override;

    /** Called with the address of a clicked link; opens it in the default browser unless replaced. */
    std::function<void (const juce::String& url)> onLinkClicked;

    void setInfo (StartCardInfo newInfo);
    void open (bool animated);
    void close();

    bool isOpen() const { return isVisible(); }
    juce::Rectangle<int> getCardBounds() const noexcept { return card; }

    /** The address of the first link or linked tile under a point; empty when none. */
    juce::String urlAt (juce::Point<int> point) const;

    const std::vector<juce::Rectangle<int>>& getLinkBounds() const noexcept { return linkRects; }
    const std::vector<juce::Rectangle<int>>& getTileBounds() const noexcept { return tileRects; }
    int getHoveredArea() const noexcept { return hoveredArea; }
    float getProgress() const noexcept { return progress; }
    float getOpacity() const noexcept { return opacity; }
    bool isFading() const noexcept { return fading; }
    bool isAnimated() const noexcept { return animated; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    struct ClickableArea
    {
        juce::Rectangle<int> bounds;
        juce::String url;
    };

    void layout();
    void paintCard (juce::Graphics&);
    void paintTexts (juce::Graphics&);
    void paintTiles (juce::Graphics&);
    void paintBottomStrip (juce::Graphics&);
    bool isHovered (juce::Rectangle<int> bounds) const;
    bool pointerOnCard() const;
    void wakeIfHeld();

    StartCardInfo info;
    juce::Rectangle<int> card, inner;
    int topHeight = 0, leftWidth = 0;
    std::vector<ClickableArea> clickableAreas;
    std::vector<juce::Rectangle<int>> linkRects, tileRects;
    int hoveredArea = -1;
    bool fading = false, animated = false, anyMemberImage = false;
    float progress = 0.0f, opacity = 1.0f;
    std::optional<juce::Point<int>> pointer; // where the last mouse move was seen, while over the overlay

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartCard)
};

} // namespace nq::plugins::ui
