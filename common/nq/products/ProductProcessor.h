#pragma once

#include "nq/products/SharedLanguage.h"

#include "nq/core/Error.h"
#include "nq/plugins/InternalPlugin.h"

namespace nq::products
{
/**
    The base of the four product processors: a single-program plug-in that knows its product id and,
    once it follows the shared settings, re-installs the suite-wide language each time its window opens.
*/
class ProductProcessor : public plugins::InternalPlugin
{
public:
    ProductProcessor (Info info, juce::String productId, juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~ProductProcessor() override;

    /** "brasko", "ondrel", "kettavo" or "sostavo". */
    const juce::String& getProductId() const noexcept { return productId; }

    /** Keeps the full table list and re-applies the shared language with it before every new editor. */
    void followSharedSettings (TranslationTables tables);

    bool followsSharedSettings() const noexcept { return following; }
    const TranslationTables& getTranslationTables() const noexcept { return translationTables; }

    /** Re-applies the shared language when following, then asks the product for its window. */
    juce::AudioProcessorEditor* createEditor() override;

    /** Stores the language for every program of the suite and, when following, installs it here at once. */
    core::Result<void> chooseLanguage (plugins::i18n::Language language);

    /** Installs a state this product wrote; another product's state (all share the
        root) and damaged data are refused and change nothing, as their presets are. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Lines a product adds to its About text. */
    virtual juce::StringArray getCredits() const;

    /** The product's window; by default the generic ProductEditor. */
    virtual juce::AudioProcessorEditor* createProductEditor();

private:
    juce::String productId;
    TranslationTables translationTables;
    bool following = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductProcessor)
};
} // namespace nq::products
