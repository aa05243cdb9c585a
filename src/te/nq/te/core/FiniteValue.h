#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace nq::te
{

/** A number read from the edit's tree: the fallback where it is missing or not finite. */
inline double finiteOr (const juce::var& value, double fallback)
{
    if (value.isVoid())
        return fallback;
    const auto number = static_cast<double> (value);
    return std::isfinite (number) ? number : fallback;
}

} // namespace nq::te
