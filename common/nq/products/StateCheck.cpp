/*
 * Compares a stored tree with the parameters that exist here and counts what does not fit,
 * changing neither.
 */
#include "nq/products/StateCheck.h"

#include <cmath>

namespace nq::products
{
StateCheck checkStoredParameters (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree)
{
    static const juce::Identifier param { "PARAM" }, id { "id" }, value { "value" };
    StateCheck check;
    for (const auto& child : tree)
    {
        if (!child.hasType (param))
            continue;
        auto* parameter = parameters.getParameter (child[id].toString());
        if (parameter == nullptr)
        {
            ++check.unknownEntries;
            continue;
        }
        // A known parameter without a value counts as neither unknown nor out of range.
        if (!child.hasProperty (value))
            continue;
        const auto stored = static_cast<double> (child[value]);
        const auto& range = parameter->getNormalisableRange();
        // A little slack: a value written as text may come back a rounding step outside.
        const auto slack = 1.0e-6 * std::max (1.0, static_cast<double> (range.end - range.start));
        // For a range of 0 to 1 the slack is 0.000001: 1.0000005 passes, 1.00001 counts. NaN fails
        // both comparisons, hence the isfinite test.
        if (!std::isfinite (stored) || stored < range.start - slack || stored > range.end + slack)
            ++check.valuesOutOfRange;
    }
    return check;
}
} // namespace nq::products
