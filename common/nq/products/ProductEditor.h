#pragma once

#include "nq/products/ProductStartCard.h"
#include "nq/products/StateNoticeBanner.h"

#include "nq/plugins/ui/PluginLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::products
{
class ProductProcessor;

/**
    The window of a product that brings none of its own: the generic parameter editor above a strip with the
    suite-wide language choice, the outcome of that choice and the About button, and the product's start card
    over all of it.
*/
class ProductEditor : public juce::AudioProcessorEditor
{
public:
    explicit ProductEditor (ProductProcessor& processor);
    ~ProductEditor() override;

    static constexpr int stripHeight = 104;

    /** Picks the language of the combo item id (1 English, 2 Deutsch) as if the user chose it. */
    void languageChosen (int itemId);

    juce::ComboBox& getLanguageBox() noexcept { return languageBox; }
    juce::Label& getStatusText() noexcept { return statusText; }
    juce::TextButton& getAboutButton() noexcept { return aboutButton; }
    juce::Component& getGenericEditor() noexcept { return genericEditor; }
    juce::Component& getStrip() noexcept { return strip; }
    ProductStartCard& getStartCard() noexcept { return startCard; }

    void resized() override;

private:
    class Strip : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    void layOutStrip();

    plugins::ui::PluginLookAndFeel lookAndFeel;
    ProductProcessor& product;
    juce::GenericAudioProcessorEditor genericEditor;
    Strip strip;
    juce::ComboBox languageBox;
    juce::Label statusText;
    juce::TextButton aboutButton;
    ProductStartCard startCard; // over every other child but the notice
    StateNoticeBanner stateNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductEditor)
};
} // namespace nq::products
