/*
 * Shows a product's logo as a clickable picture, scaled down to fit but never enlarged.
 * imageArea() works out the rectangle that paint() draws into, while clicks count over the whole
 * component.
 */
#include "nq/products/ProductLogo.h"

#include "nq/products/ProductTable.h"

#include "nq/plugins/i18n/Format.h"

namespace nq::products
{
ProductLogo::ProductLogo (const juce::String& productId) : image (productLogo (productId))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (plugins::i18n::format (juce::translate ("About {name}: version, links and feedback"),
                                       { { "name", productDisplayName (productId) } }));
}

juce::Rectangle<float> ProductLogo::imageArea() const
{
    const juce::Rectangle<float> band (0.0f, 2.0f, static_cast<float> (std::max (0, getWidth())),
                                       static_cast<float> (std::max (0, getHeight() - 4)));
    if (!image.isValid())
        return {};

    // A 320 by 96 image in a 200 by 40 component has a 200 by 36 band, so the scale is min (1,
    // 0.625, 0.375) = 0.375 and the logo is 120 by 36 at y = 2.
    const auto scale = std::min ({ 1.0f, band.getWidth() / static_cast<float> (image.getWidth()),
                                   band.getHeight() / static_cast<float> (image.getHeight()) });
    const auto width = static_cast<float> (image.getWidth()) * scale;
    const auto height = static_cast<float> (image.getHeight()) * scale;
    return { band.getX(), band.getCentreY() - height / 2.0f, width, height };
}

void ProductLogo::paint (juce::Graphics& g)
{
    if (!image.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, imageArea(),
                 juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid |
                     juce::RectanglePlacement::onlyReduceInSize);
}

void ProductLogo::mouseUp (const juce::MouseEvent& event)
{
    // Releasing the mouse outside the component cancels the click, and without a handler nothing
    // happens.
    if (onClick && getLocalBounds().contains (event.getPosition()))
        onClick();
}
} // namespace nq::products
