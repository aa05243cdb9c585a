#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::ampsim::ui3d
{
/** How an amplifier's cabinet looks beyond its face artwork, from the looks table built into the
    plug-in. A plain value. */
struct AmpLook
{
    enum Layout : int
    {
        head = 0,
        comboFront = 1, // control panel on the front
        comboTop = 2 // control panel on the top
    };

    int layout = head;
    juce::String front { "tolex" }; // "tolex", "cloth", "basketweave" or "mesh"
    juce::Colour frontColour { 0x00000000 }; // transparent: the covering colour
    float frontSheen = 0.0f;
    juce::Colour piping { 0x00000000 }; // transparent: no piping
    juce::String corners { "plastic" }; // "none", "plastic" or "metal"
    float height = 0.0f; // a combo's cabinet height in metres; 0 or less: the default

    /** The model's row of the table; `combo` chooses the defaults (a cloth-fronted combo) for
        models without a row. Message thread or any other: the table is read once. */
    static AmpLook forModel (const juce::String& modelId, bool combo);
};
} // namespace nq::ampsim::ui3d
