/*
 * Wraps a toggle button tied to a parameter and derives its preferred width from the button's
 * label.
 */
#include "nq/plugins/ui/Switch.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/FontOptions.h"

#include <cmath>

namespace nq::plugins::ui
{

Switch::Switch (juce::RangedAudioParameter& parameter) : attachment (parameter, button)
{
    button.setButtonText (parameter.getName (24));
    button.setTooltip (i18n::format (juce::translate ("{name} on/off"), { { "name", parameter.getName (64) } }));
    addAndMakeVisible (button);
}

int Switch::getPreferredWidth() const
{
    // Labels up to 18 wide give the minimum of 64; one 50 wide gives 96.
    const auto textWidth = static_cast<int> (std::ceil (makeFont (12.0f).getStringWidthFloat (button.getButtonText())));
    return juce::jmax (64, textWidth + 46);
}

void Switch::resized() { button.setBounds (getLocalBounds()); }

} // namespace nq::plugins::ui
