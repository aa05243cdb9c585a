#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nq::plugins::ui
{
/** A text a component paints itself rather than through a label: the rectangle (in the component's
    own coordinates), font, justification and colour it is drawn with. */
struct DrawnText
{
    juce::String text;
    juce::Rectangle<float> area;
    juce::Font font;
    juce::Justification justification = juce::Justification::centred;
    juce::Colour colour {}; // transparent: the colour the painter has set
};

/** Mixed into a component that paints texts of its own, so that a check of the window can find those
    that are cut or lie over other texts as it finds labels. The component paints from the same list.
    Message thread. */
class TextPainter
{
public:
    virtual ~TextPainter() = default;

    /** The texts the component paints at its present size and state. */
    virtual std::vector<DrawnText> getDrawnTexts() const = 0;

protected:
    /** Draws each text in its rectangle, with an ellipsis where it does not fit. */
    static void paintTexts (juce::Graphics& g, const std::vector<DrawnText>& texts)
    {
        for (const auto& t : texts)
        {
            if (!t.colour.isTransparent())
                g.setColour (t.colour);
            g.setFont (t.font);
            g.drawText (t.text, t.area, t.justification, true);
        }
    }
};
} // namespace nq::plugins::ui
