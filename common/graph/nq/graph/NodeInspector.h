#pragma once

#include <juce_core/juce_core.h>

namespace nq::plugins::graph
{
/** The inspector of one node's values. Only its value text lives here so far: the builders' node
    summaries need it before the view exists. */
class NodeInspector
{
public:
    /** A component value in engineering notation: "4.70 mF", "2.20 kV", "100 kHz"; without a unit a
        plain number with one or two decimals. */
    static juce::String formatValue (double value, const juce::String& unit);
};
} // namespace nq::plugins::graph
