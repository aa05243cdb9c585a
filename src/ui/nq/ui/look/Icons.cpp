/*
 * Finds the group that knows an icon and hands out its unit-square path, either filled directly
 * into a graphics context or wrapped in a drawable.
 */
#include "nq/ui/look/Icons.h"

#include "nq/ui/look/IconShapes.h"

namespace nq::ui
{

juce::Path makeIconPath (Icon icon)
{
    juce::Path path;
    const auto value = static_cast<int> (icon);

    if (value < 0 || value >= numIcons)
        return path;

    // A group that doesn't know the icon adds nothing, so the next one still gets an empty path.
    if (!ui::addProjectIcon (path, icon) && !ui::addEditingIcon (path, icon))
        ui::addClipIcon (path, icon);

    return path;
}

void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto path = makeIconPath (icon);

    if (path.isEmpty())
        return;

    // The same inset on both axes, taken from the width, so that wide buttons keep a visible margin.
    const auto inset = 0.15f * area.getWidth();
    const auto width = juce::jmax (0.0f, area.getWidth() - 2.0f * inset);
    // Clamped so that a flat area can't flip the icon: 100 by 20 gives 20 - 30, hence 0.
    const auto height = juce::jmax (0.0f, area.getHeight() - 2.0f * inset);

    g.setColour (colour);
    g.fillPath (path,
                juce::AffineTransform::scale (width, height).translated (area.getX() + inset, area.getY() + inset));
}

std::unique_ptr<juce::Drawable> makeIconDrawable (Icon icon, juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    // A value outside the set gives an empty drawable, not a null pointer.
    drawable->setPath (makeIconPath (icon));
    drawable->setFill (colour);
    return drawable;
}

} // namespace nq::ui
