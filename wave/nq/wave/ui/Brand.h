#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::wave::ui
{
/** Ondrel's logo, drawn once and shared. */
juce::Image brandLogo();

/** The logo of another product of the maker ("tolvane", "brasko", "sostavo", "kettavo", "corvella");
    a null image for any other id, Ondrel's own included. */
juce::Image familyLogo (const juce::String& id);

/** Draws the logo centred in the area, reduced to fit but never enlarged. */
void drawBrandLogo (juce::Graphics& g, juce::Rectangle<int> area);

/** The clickable logo at the left of the editor's header: it opens the start card. */
class BrandMark
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    BrandMark();
    ~BrandMark() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
};
} // namespace nq::wave::ui
