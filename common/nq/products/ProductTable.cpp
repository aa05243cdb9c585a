/*
 * Holds the suite's fixed names, colours, texts and logos, and looks them up by product id.
 * Lookups never fail: an unknown id gives itself, an empty optional, a null image or the suite
 * colour. Logos are drawn from the branding rows once and then handed out from a map.
 */
#include "nq/products/ProductTable.h"

#include "nq/products/LogoArtwork.h"

#include <array>
#include <map>
#include <utility>

namespace nq::products
{
namespace
{
constexpr juce::uint32 suiteColour = 0xff0072ec;

const std::array<std::pair<const char*, const char*>, 5> displayNames { {
    { "brasko", "Brasko" },
    { "sostavo", "Sostavo" },
    { "kettavo", "Kettavo" },
    { "corvella", "Corvella" },
    { "ondrel", "Ondrel" },
} };

// Row order is the order on the start card. A new product needs a row here, and one in
// displayNames unless its id may serve as its name.
const std::array<Branding, 6> branding { {
    { "tolvane", "daw/", suiteColour, "The free DAW", "The free, open DAW for Linux" },
    { "brasko", "brasko/", 0xffd74646, "Amps and effects",
      "Amps, pedals and cabinets, calculated from their circuits" },
    { "kettavo", "kettavo/", 0xffff9560, "Drum kit", "A drum kit as a physical model, with calculated rooms" },
    { "sostavo", "sostavo/", 0xffeab754, "Piano", "Three pianos, calculated instead of sampled" },
    { "ondrel", "ondrel/", 0xff49d9c9, "Synthesizer", "Wavetable synthesizer, analogue-modelled filter, DIZO" },
    { "corvella", "", 0xffb863d9, "Coming soon", "A symphony orchestra as a physical model" },
} };

// Made on the first lookup; a function-local static is initialised once even when threads race to it.
const std::map<juce::String, juce::Image>& logos()
{
    static const auto made = []
    {
        std::map<juce::String, juce::Image> images;
        for (const auto& row : branding)
        {
            const juce::String id (row.productId);
            // On a repeated id emplace keeps the first image, matching findBranding, which returns
            // the first row.
            images.emplace (id, drawProductLogo (id == "tolvane" ? juce::String ("Tolvane") : productDisplayName (id),
                                                 juce::Colour (row.colour)));
        }
        return images;
    }();
    return made;
}
} // namespace

juce::String productDisplayName (const juce::String& productId)
{
    for (const auto& [id, name] : displayNames)
        if (productId == id)
            return name;
    return productId;
}

// The span stays valid for the whole run because the array has static storage.
std::span<const Branding> brandingTable() { return branding; }

std::optional<Branding> findBranding (const juce::String& productId)
{
    for (const auto& row : branding)
        if (productId == row.productId)
            return row;
    return std::nullopt;
}

juce::Image productLogo (const juce::String& productId)
{
    const auto& images = logos();
    const auto found = images.find (productId);
    // Copies of a juce::Image share their pixels, so drawing into a returned logo would change it
    // everywhere.
    return found == images.end() ? juce::Image() : found->second;
}

juce::Colour productColour (const juce::String& productId)
{
    const auto row = findBranding (productId);
    return juce::Colour (row ? row->colour : suiteColour);
}
} // namespace nq::products
