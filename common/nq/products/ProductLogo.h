#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::products
{
/** A product's clickable logo for an editor's header; the editor decides what a click does. */
class ProductLogo
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    explicit ProductLogo (const juce::String& productId);

    /** Runs when the mouse button is released inside the logo. */
    std::function<void()> onClick;

    const juce::Image& getImage() const noexcept { return image; }

    /** Where the image goes: a band 2 pixels in from top and bottom, left-aligned, shrunk to fit, never enlarged. */
    juce::Rectangle<float> imageArea() const;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductLogo)
};
} // namespace nq::products
