#pragma once

#include "nq/plugins/ui/StartCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::products
{
class ProductProcessor;

/** The start card's content for a product in a language ("en" or "de"): name, links and the other products. */
plugins::ui::StartCardInfo productStartCardInfo (const juce::String& productId, const juce::String& languageCode);

/** The two-letter code of the language resolved from the shared settings file. */
juce::String sharedLanguageCode();

/**
    Puts a product's start card over its editor. The card fades in by itself the first time this editor is
    placed in a window, and opens again whenever the editor asks (for example from a click on its logo).
*/
class ProductStartCard : private juce::ComponentListener
{
public:
    ProductStartCard (juce::Component& editor, const ProductProcessor& processor);
    ~ProductStartCard() override;

    /** Fills the card for the current language, covers the editor and opens the card. */
    void show (bool animated);

    plugins::ui::StartCard& getCard() noexcept { return card; }
    bool hasOpenedByItself() const noexcept { return shownOnce; }

private:
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    juce::Component& editor;
    const ProductProcessor& processor;
    plugins::ui::StartCard card;
    bool shownOnce = false;

    JUCE_DECLARE_NON_COPYABLE (ProductStartCard)
};
} // namespace nq::products
