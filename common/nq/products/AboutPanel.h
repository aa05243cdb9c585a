#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::products
{
class ProductProcessor;

/** The About text of a product (version, maker, credits, trademarks) with a link to the maker's website. */
class AboutPanel : public juce::Component
{
public:
    explicit AboutPanel (const ProductProcessor& processor);

    /** The panel's text: name, version, rights, the framework credit, the product's credits, trademarks. */
    static juce::String text (const ProductProcessor& processor);

    /** Opens a panel in a call-out box pointing at the target; the box owns the panel. */
    static void show (const ProductProcessor& processor, juce::Component& target);

    juce::TextEditor& getTextView() noexcept { return textView; }
    juce::HyperlinkButton& getWebsiteLink() noexcept { return websiteLink; }

    void resized() override;

private:
    /** Opens its address without a shell. */
    class WebsiteLink : public juce::HyperlinkButton
    {
    public:
        WebsiteLink();
        void clicked() override;
    };

    juce::TextEditor textView;
    WebsiteLink websiteLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace nq::products
