/*
 * Draws a rounded frame with a bold title line and reports the area left for content.
 */
#include "nq/plugins/ui/ModulePanel.h"

#include "nq/plugins/ui/FontOptions.h"
#include "nq/plugins/ui/Theme.h"

namespace nq::plugins::ui
{

ModulePanel::ModulePanel (juce::String panelTitle) : title (std::move (panelTitle)) {}

juce::Rectangle<int> ModulePanel::getContentArea() const
{
    // Leaves 8 pixels at each side, 26 above and 4 below: a 200 by 100 panel gives 184 by 70. A
    // panel too small for these margins yields an empty area, not a negative one.
    return { 8, 26, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 30) };
}

void ModulePanel::paint (juce::Graphics& g)
{
    const auto frame = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (theme::backgroundPanel);
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (theme::borderSubtle);
    g.drawRoundedRectangle (frame, 4.0f, 1.0f);

    g.setColour (theme::textSecondary);
    g.setFont (makeFont (12.0f, juce::Font::bold));
    g.drawFittedText (title, 8, 0, getWidth() - 16, juce::jmin (22, getHeight()), juce::Justification::centredLeft, 1);
}

} // namespace nq::plugins::ui
