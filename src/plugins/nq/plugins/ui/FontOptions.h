#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::plugins::ui
{

#if JUCE_MAJOR_VERSION < 8
/** The little of juce::FontOptions that our drawing code uses, for JUCE versions that lack it. */
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float heightToUse, int styleFlags = juce::Font::plain)
        : height (heightToUse), style (styleFlags)
    {
    }

    [[nodiscard]] FontOptions withHeight (float newHeight) const
    {
        auto copy = *this;
        copy.height = newHeight;
        return copy;
    }
    [[nodiscard]] FontOptions withStyle (int newStyle) const
    {
        auto copy = *this;
        copy.style = newStyle;
        return copy;
    }

    float getHeight() const noexcept { return height; }
    int getStyleFlags() const noexcept { return style; }

    operator juce::Font() const { return juce::Font (height, style); }

private:
    float height = 15.0f; // the framework's default font height
    int style = juce::Font::plain;
};
#else
using FontOptions = juce::FontOptions;
#endif

/** A font of the given height and style flags (juce::Font::bold and so on). */
inline juce::Font makeFont (float height, int style = juce::Font::plain)
{
    return juce::Font (FontOptions (height, style));
}

} // namespace nq::plugins::ui
