/*
 * Measures a label's text in the font its look-and-feel would draw, and picks the tooltip from the
 * result.
 */
#include "nq/plugins/ui/CaptionTip.h"

namespace nq::plugins::ui
{
bool isShortened (juce::Label& label)
{
    const auto text = label.getText();
    if (text.isEmpty())
        return false;
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    const auto font = label.getLookAndFeel().getLabelFont (label);
    // Half a pixel of excess is tolerated: in a 60-pixel area 60.4 still fits, 60.6 counts as
    // shortened.
    return font.getStringWidthFloat (text) > static_cast<float> (area.getWidth()) + 0.5f;
}

juce::String captionTip (juce::Label& caption, const juce::String& whole)
{
    return isShortened (caption) || whole != caption.getText() ? whole : juce::String();
}
} // namespace nq::plugins::ui
