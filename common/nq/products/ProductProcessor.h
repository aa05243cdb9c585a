#pragma once

#include "nq/products/SharedLanguage.h"

#include "nq/core/Error.h"
#include "nq/plugins/InternalPlugin.h"

#include <mutex>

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
        root) and damaged data are refused and change nothing, as their presets are; of a state
        cut short, the settings that arrived whole are loaded and the rest take their defaults. A refusal,
        and a state with entries this version does not know or values outside their ranges
        (a newer version's), leave a notice for the window and a line in the log. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** What the window tells about the last state the host handed in; empty when it loaded
        whole. `serial` grows with every new notice, so a window can tell it has shown one.
        Any thread but the audio thread. */
    struct StateNotice
    {
        juce::String text;
        int serial = 0;
    };
    StateNotice getStateNotice() const;

    /** Lines a product adds to its About text. */
    virtual juce::StringArray getCredits() const;

    /** The product's window; by default the generic ProductEditor. */
    virtual juce::AudioProcessorEditor* createProductEditor();

protected:
    /** A state refused whole, with the reason (translated); the current settings stay. */
    void reportStateRefused (const juce::String& reason);
    /** Notes what the base did not take of a state it applied: clears the notice when it was
        taken whole. */
    void reportStateApplied (const juce::ValueTree& storedTree, bool cutShort);
    /** The XML of a state block; of a block cut short, what arrived whole (`cutShort` then set). */
    static std::unique_ptr<juce::XmlElement> readHostState (const void* data, int sizeInBytes, bool& cutShort);
    /** The reason of `reportStateRefused` for a block that is not a readable state of this product. */
    juce::String whyStateIsRefused (const juce::XmlElement* xml);

private:
    void setStateNotice (const juce::String& text, const juce::String& logLine);

    juce::String productId;
    mutable std::mutex noticeLock; // the host may hand states in from a thread of its own
    StateNotice stateNotice;
    TranslationTables translationTables;
    bool following = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductProcessor)
};
} // namespace nq::products
