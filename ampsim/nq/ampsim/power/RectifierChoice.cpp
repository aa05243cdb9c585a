/*
 * Picks the rectifier type from the spec by trying the switch, then the name, then the sag amount,
 * and returning at the first that decides.
 */
#include "nq/ampsim/power/RectifierChoice.h"

#include <juce_core/juce_core.h>

namespace nq::ampsim
{
dsp::nonlinear::RectifierType rectifierFor (const PowerStageSpec& spec)
{
    using dsp::nonlinear::RectifierType;
    // The switch wins even when the record names another rectifier.
    if (spec.tubeRectifier.has_value())
        return *spec.tubeRectifier ? RectifierType::fiveU4 : RectifierType::silicon;

    const auto name = juce::String (spec.rectifier);
    auto is = [&] (const char* a, const char* b) { return name.equalsIgnoreCase (a) || name.equalsIgnoreCase (b); };
    if (is ("GZ34", "5AR4"))
        return RectifierType::gz34;
    if (is ("5U4GB", "5U4"))
        return RectifierType::fiveU4;
    if (is ("5Y3GT", "5Y3"))
        return RectifierType::fiveY3;
    if (name.equalsIgnoreCase ("silicon"))
        return RectifierType::silicon;
    // Reached for an empty or unrecognised name: a sagAmount of 0.25 gives gz34, 0.24 gives
    // silicon.
    return spec.design.sagAmount >= 0.25 ? RectifierType::gz34 : RectifierType::silicon;
}
} // namespace nq::ampsim
