/*
 * Keeps one string and draws it centred in a rounded box, on at most two lines.
 */
#include "nq/plugins/ui/Lcd.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

Lcd::Lcd (juce::String initialText) : text (std::move (initialText)) {}

void Lcd::setText (const juce::String& newText)
{
    // Callers may set the same text repeatedly without causing a repaint.
    if (newText == text)
        return;

    text = newText;
    repaint();
}

void Lcd::paint (juce::Graphics& g)
{
    // The half-pixel inset keeps the 1-pixel outline inside the bounds and on whole pixels.
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (theme::backgroundInput);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (theme::borderSubtle);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setColour (theme::textPrimary);
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
    g.drawFittedText (text, getLocalBounds().reduced (4, 0), juce::Justification::centred, 2);
}

} // namespace nq::plugins::ui
