#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <span>

namespace nq::products
{
/** One product of the suite as its start card and About panel present it. */
struct Branding
{
    const char* productId;
    const char* webPath; // below the language folder of the maker's site; empty when there is no page
    juce::uint32 colour; // ARGB
    const char* shortText; // English source texts, translated where shown
    const char* longText;
};

/** The display name of a product id; the id itself when it is not a product plug-in. */
juce::String productDisplayName (const juce::String& productId);

/** Every branded product, the suite first, in the order the start card lists them. */
std::span<const Branding> brandingTable();

/** The first branding row of the id, or nothing. */
std::optional<Branding> findBranding (const juce::String& productId);

/** The product's logo, made once and shared; a null image for an unknown id. */
juce::Image productLogo (const juce::String& productId);

/** The product's colour; the suite's blue for an unknown id. */
juce::Colour productColour (const juce::String& productId);
} // namespace nq::products
