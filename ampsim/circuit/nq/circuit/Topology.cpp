/*
 * Translates between element kind numbers and record names through one table indexed by the
 * number, so the table's order must follow ElementKind.
 */
#include "nq/circuit/Topology.h"

#include <array>

namespace nq::dsp::circuit
{
namespace
{
constexpr std::array<std::string_view, numElementKinds> names { "R", "C", "L", "pot", "var", "input",
                                                                "supply", "diode", "bjt", "jfet", "opamp",
                                                                "photoresistor", "", "", "", "ota" };
} // namespace

std::string_view kindName (std::int32_t kind) noexcept
{
    if (kind < 0 || kind >= numElementKinds)
        return {};
    return names[static_cast<std::size_t> (kind)];
}

// Searches the table for an exact match; an empty name is turned away first, since it stands for
// no kind.
std::optional<std::int32_t> kindFromName (std::string_view name) noexcept
{
    if (name.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<std::int32_t> (i);
    return std::nullopt;
}

} // namespace nq::dsp::circuit
