/*
 * Looks up an amplifier's appearance in a bundled JSON table. `forModel` starts from defaults
 * chosen by `combo` and lets the model's row replace them. A missing or unreadable table, or a
 * model without a row, leaves those defaults in place.
 */
#include "nq/ampsim/ui3d/AmpLook.h"

#include "nq/ampsim/BundledContent.h"
#include "nq/ampsim/ui3d/StyleColour.h"

namespace nq::ampsim::ui3d
{
namespace
{
const juce::var& looksTable()
{
    // Parsed once per process; the function-local static makes that thread-safe.
    static const juce::var table = []
    {
        const auto text = bundledText ("looks_amps_json");
        return text ? juce::JSON::parse (*text) : juce::var();
    }();
    return table;
}
} // namespace

AmpLook AmpLook::forModel (const juce::String& modelId, bool combo)
{
    AmpLook look;
    if (combo)
    {
        look.layout = comboFront;
        look.front = "cloth";
    }
    const auto& table = looksTable();
    // The "-" stands in for an empty id, because a JUCE `Identifier` must not be empty.
    const auto row =
        table.isObject() ? table["amps"][juce::Identifier (modelId.isEmpty() ? "-" : modelId)] : juce::var();
    if (!row.isObject())
        return look;

    const auto layout = row["layout"].toString();
    // Once a row exists it alone decides the layout; any other or absent name means a head.
    look.layout = layout == "combo-top" ? comboTop : (layout == "combo-front" ? comboFront : head);
    if (row.hasProperty ("front"))
        look.front = row["front"].toString();
    look.frontColour = styleColour (row, "frontColour", juce::Colour (0x00000000));
    look.frontSheen = static_cast<float> (row.getProperty ("frontSheen", 0.0));
    look.piping = styleColour (row, "piping", juce::Colour (0x00000000));
    if (row.hasProperty ("corners"))
        look.corners = row["corners"].toString();
    look.height = static_cast<float> (row.getProperty ("height", 0.0));
    return look;
}
} // namespace nq::ampsim::ui3d
