/*
 * Strips every leading "#" from a style's colour text, accepts exactly six hexadecimal digits and
 * puts "ff" in front as alpha, so "#1a1a1a" becomes 0xff1a1a1a.
 */
#include "nq/ampsim/ui3d/StyleColour.h"

namespace nq::ampsim::ui3d
{
juce::Colour styleColour (const juce::var& style, const char* key, juce::Colour fallback)
{
    if (!style.isObject() || !style.hasProperty (key))
        return fallback;
    auto text = style[key].toString();
    while (text.startsWithChar ('#'))
        text = text.substring (1);
    if (text.length() != 6 || !text.containsOnly ("0123456789abcdefABCDEF"))
        return fallback;
    return juce::Colour::fromString ("ff" + text);
}
} // namespace nq::ampsim::ui3d
