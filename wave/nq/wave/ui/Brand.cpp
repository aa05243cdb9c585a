/*
 * Fetches logo images from the product table and paints Ondrel's own, on request or as a clickable
 * component. BrandMark paints through drawBrandLogo, which takes its image from brandLogo.
 */
#include "nq/wave/ui/Brand.h"

#include "nq/products/ProductTable.h"

namespace nq::wave::ui
{
juce::Image brandLogo()
{
    // Filled on the first call; juce::Image is a reference-counted handle, so later callers share
    // the same pixels.
    static const juce::Image logo = products::productLogo ("ondrel");
    return logo;
}

juce::Image familyLogo (const juce::String& id)
{
    for (const char* known : { "tolvane", "brasko", "sostavo", "kettavo", "corvella" })
        if (id == known)
            return products::productLogo (id);
    return {};
}

void drawBrandLogo (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto logo = brandLogo();
    if (logo.isValid())
        g.drawImageWithin (logo, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

BrandMark::BrandMark()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (juce::translate ("About Ondrel: version, links and feedback"));
}

BrandMark::~BrandMark() = default;

void BrandMark::mouseUp (const juce::MouseEvent& event)
{
    // JUCE sends the release to the component that was pressed, so letting go outside the mark
    // cancels the click.
    if (onClick && getLocalBounds().contains (event.getPosition()))
        onClick();
}

void BrandMark::paint (juce::Graphics& g) { drawBrandLogo (g, getLocalBounds()); }
} // namespace nq::wave::ui
