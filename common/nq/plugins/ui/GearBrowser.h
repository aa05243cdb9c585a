#pragma once

#include "nq/plugins/ui/IconTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace nq::plugins::ui
{
/** A strip of picture cards under a 3D view, with category tabs on its left: the owner fills it
    per category, renders the previews it asks for and hears which card was chosen. A card dragged
    upwards out of the strip becomes a drag-and-drop into the owner's view; a sideways drag scrolls.
    Message thread only. */
class GearBrowser
    : public juce::Component
    , private juce::Timer
{
public:
    /** One card. */
    struct Entry
    {
        juce::String key; ///< tokens separated by "|"; also the preview's key and the drag payload
        juce::String title; ///< caption under the preview
        bool current = false; ///< what the owner uses now; drawn highlighted
    };

    GearBrowser();
    ~GearBrowser() override;

    std::function<void (int)> onCategoryChanged;
    std::function<void (const Entry&)> onChoose;
    /** Asked once per key in the browser's life; answered later through setThumbnail. */
    std::function<void (const Entry&)> onThumbnailNeeded;

    void setCategories (const juce::StringArray& names, const std::vector<juce::Path>& icons);
    /** Selects the tab; a new index puts the row back to its start and is reported. */
    void setCategory (int index);
    int getCategory() const noexcept { return category; }
    void setEntries (std::vector<Entry> newEntries);
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The process-wide preview store: shared by every browser of the loaded module, never trimmed. */
    static juce::Image getThumbnail (const juce::String& key);
    /** Stores a valid image under the key. An invalid one answers that no picture can be made:
        the card shows a drawn still instead of waiting (for the life of this browser). */
    void setThumbnail (const juce::String& key, const juce::Image& image);
    /** True while the card of the key has neither a picture nor the answer that none comes. */
    bool isWaitingFor (const juce::String& key) const;

    void requestVisibleThumbnails();
    /** Clamped to the content; updates the scroll buttons. */
    void setScroll (float value);
    float getScroll() const noexcept { return scroll; }
    float getTargetScroll() const noexcept { return targetScroll; }

    juce::Rectangle<int> stripBounds() const noexcept;
    juce::Rectangle<int> cardBounds (int index) const noexcept;
    int cardAt (juce::Point<int> point) const noexcept;
    juce::TextButton& getScrollLeftButton() noexcept { return scrollLeftButton; }
    juce::TextButton& getScrollRightButton() noexcept { return scrollRightButton; }
    int getNumTabs() const noexcept { return static_cast<int> (tabs.size()); }
    IconTextButton& getTab (int index) noexcept { return *tabs[static_cast<std::size_t> (index)]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    /** The drag state a browser with its own drag handling reads and sets. */
    float scroll = 0.0f;
    float targetScroll = 0.0f;
    float dragStartScroll = 0.0f; ///< scroll at the press
    int pressedIndex = -1;
    bool dragStarted = false; ///< the press became a drag-and-drop, so it scrolls nothing
    bool scrolling = false; ///< the press drags the row sideways

private:
    void timerCallback() override;
    bool isCardVisible (int index) const noexcept;
    bool anyVisibleWithoutImage() const;
    void startCardDrag (int index);
    void paintDrawnStill (juce::Graphics&, juce::Rectangle<float> box, const Entry&) const;

    std::vector<std::unique_ptr<IconTextButton>> tabs;
    juce::TextButton scrollLeftButton { "<" };
    juce::TextButton scrollRightButton { ">" };
    std::vector<Entry> entries;
    juce::StringArray requested;
    juce::StringArray unavailable; ///< keys answered with no picture
    int category = 0;
    int hoverIndex = -1;
    float spinnerPhase = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GearBrowser)
};
} // namespace nq::plugins::ui
