/*
 * Sets colour and font on the caller's context and leaves them set, so later drawing must choose
 * its own colour.
 */
#include "nq/plugins/ui/SceneLabel.h"

#include "nq/plugins/ui/FontOptions.h"

namespace nq::plugins::ui
{

void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
            juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (makeFont (11.0f));
    g.drawText (text, area, justification, true);
}

} // namespace nq::plugins::ui
