/*
 * Looks element kinds up in one table, by number or by record name, and turns a knob's position
 * into a pot's fraction.
 */
#include "nq/dsp/circuit/Topology.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nq::dsp::circuit
{
namespace
{
// Indexed by ElementKind, so a name's place is its kind's number: "ota" must stay at 15.
constexpr std::array<std::string_view, numElementKinds> names {
    "R", "C", "L", "pot", "var", "input", "supply", "diode", "bjt", "jfet", "opamp", "photoresistor", "", "", "", "ota"
};
} // namespace

std::string_view kindName (std::int32_t kind) noexcept
{
    if (kind < 0 || kind >= numElementKinds)
        return {};
    return names[static_cast<std::size_t> (kind)];
}

std::optional<std::int32_t> kindFromName (std::string_view name) noexcept
{
    // Kinds without a record name must not be found by an empty one.
    if (name.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<std::int32_t> (i);
    return std::nullopt;
}

double taperFraction (std::int32_t taper, double position) noexcept
{
    // std::clamp would let not-a-number through, so it is caught first.
    const double x = std::isnan (position) ? 0.0 : std::clamp (position, 0.0, 1.0);
    switch (taper)
    {
        // At 0.5: 81^0.5 = 9, and (9 - 1) / 80 = 0.1.
        case audioTaper: return (std::pow (81.0, x) - 1.0) / 80.0;
        case reverseAudioTaper: return 1.0 - (std::pow (81.0, 1.0 - x) - 1.0) / 80.0;
        case toggleTaper: return x < 0.5 ? 0.0 : 1.0;
        // Linear, and any unknown taper number.
        default: return x;
    }
}

} // namespace nq::dsp::circuit
