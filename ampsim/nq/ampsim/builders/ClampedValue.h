#pragma once

#include "nq/graph/GraphDocument.h"

#include <cmath>

namespace nq::ampsim::builders
{
/** A node's value as the compilers read it: a known parameter clamped into its range as setParameter
    clamps (the minimum wins over crossed bounds) and its default in place of a non-finite number,
    since a document read from a file holds its values as stored. Unknown parameters read as stored,
    0 when not finite. */
inline double clampedParameter (const plugins::graph::GraphDocument& document, const juce::String& nodeId,
                                const juce::String& parameterId)
{
    const double stored = document.getParameter (nodeId, parameterId);
    const auto node = document.findNode (nodeId);
    const auto* type = node ? document.getCatalog().find (node->type) : nullptr;
    const auto* spec = type != nullptr ? type->findParameter (parameterId) : nullptr;
    if (spec == nullptr)
        return std::isfinite (stored) ? stored : 0.0;
    const double value = std::isfinite (stored) ? stored : spec->defaultValue;
    return value < spec->minimum ? spec->minimum : std::min (spec->maximum, value);
}

/** A clamped choice value rounded to its index. */
inline int clampedChoice (const plugins::graph::GraphDocument& document, const juce::String& nodeId,
                          const juce::String& parameterId)
{
    return static_cast<int> (std::lround (clampedParameter (document, nodeId, parameterId)));
}
} // namespace nq::ampsim::builders
