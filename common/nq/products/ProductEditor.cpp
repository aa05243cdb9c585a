/*
 * Wires the fallback window together: a generic parameter editor, a strip with language box,
 * status line and About button, and a start card on top. A choice in the box runs through
 * languageChosen() to the processor, and the outcome comes back as the status text. The box starts
 * from the language stored in the shared settings file.
 */
#include "nq/products/ProductEditor.h"

#include "nq/products/AboutPanel.h"
#include "nq/products/ProductProcessor.h"

#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::products
{
namespace
{
using plugins::i18n::allLanguages;

plugins::i18n::Language sharedLanguage()
{
    using namespace plugins::i18n;
    return LanguageSetting (SharedSettings (SharedSettings::defaultFile())).resolve();
}
} // namespace

ProductEditor::ProductEditor (ProductProcessor& processor)
    : juce::AudioProcessorEditor (processor), product (processor), genericEditor (processor),
      startCard (*this, processor), stateNotice (processor)
{
    addChildComponent (stateNotice);
    setLookAndFeel (&lookAndFeel);

    // Item ids are index plus one because a combo box keeps 0 for "nothing selected";
    // languageChosen() subtracts the one again.
    for (size_t i = 0; i < allLanguages.size(); ++i)
        languageBox.addItem (plugins::i18n::nativeName (allLanguages[i]), static_cast<int> (i) + 1);
    languageBox.setTooltip (juce::translate ("Language of all NQ programs on this computer"));
    // Selects by enum value while the items were added by index, so allLanguages must list the
    // languages in enum order from 0. No notification is sent, so opening the window doesn't count
    // as a choice.
    languageBox.setSelectedId (static_cast<int> (sharedLanguage()) + 1, juce::dontSendNotification);
    languageBox.onChange = [this] { languageChosen (languageBox.getSelectedId()); };

    statusText.setJustificationType (juce::Justification::topLeft);
    statusText.setColour (juce::Label::textColourId, plugins::ui::theme::textSecondary);

    aboutButton.setButtonText (juce::translate ("About"));
    aboutButton.setTooltip (juce::translate ("Version, manufacturer, third-party libraries and trademarks"));
    aboutButton.onClick = [this] { AboutPanel::show (product, aboutButton); };

    strip.addAndMakeVisible (languageBox);
    strip.addAndMakeVisible (statusText);
    strip.addAndMakeVisible (aboutButton);
    addAndMakeVisible (genericEditor);
    addAndMakeVisible (strip);
    // The generic editor and the strip were added after the card was constructed, so it is raised
    // above them, without taking the keyboard focus.
    startCard.getCard().toFront (false);

    // Triggers the first resized() once the children are in place; the generic editor gets 464 -
    // 104 = 360 pixels of height.
    setSize (520, 464);
}

// The look-and-feel is a member and is destroyed before the component base class, so it must be
// detached first.
ProductEditor::~ProductEditor() { setLookAndFeel (nullptr); }

void ProductEditor::languageChosen (int itemId)
{
    // Also catches the 0 that the box reports when nothing is selected.
    if (itemId < 1 || itemId > static_cast<int> (allLanguages.size()))
        return;

    const auto result = product.chooseLanguage (allLanguages[static_cast<size_t> (itemId - 1)]);

    // On success the tables are already re-installed, so the confirmation shows in the chosen language.
    statusText.setText (result ? juce::translate ("Language saved. It applies to all NQ programs the next time "
                                                  "their window opens.")
                               : juce::String::fromUTF8 (result.error().message.c_str()),
                        juce::dontSendNotification);
}

void ProductEditor::resized()
{
    auto area = getLocalBounds();
    strip.setBounds (area.removeFromBottom (std::min (area.getHeight(), stripHeight)));
    genericEditor.setBounds (area);
    layOutStrip();
    stateNotice.placeIn (getLocalBounds());
}

void ProductEditor::layOutStrip()
{
    auto area = strip.getLocalBounds().reduced (12, 10);
    auto row = area.removeFromTop (28);
    // The button takes its width first, so in a narrow strip the language box is the one that
    // shrinks. At 520 by 104 the status text gets 496 by 50.
    aboutButton.setBounds (row.removeFromRight (std::min (row.getWidth(), 110)));
    languageBox.setBounds (row.removeFromLeft (std::min (row.getWidth(), 180)));
    area.removeFromTop (std::min (area.getHeight(), 6));
    statusText.setBounds (area);
}

void ProductEditor::Strip::paint (juce::Graphics& g)
{
    g.fillAll (plugins::ui::theme::backgroundPanel);
    g.setColour (plugins::ui::theme::borderSubtle);
    g.fillRect (0, 0, getWidth(), 1);
}
} // namespace nq::products
