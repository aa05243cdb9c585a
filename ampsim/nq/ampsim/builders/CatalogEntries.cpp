/*
 * Turns plain literals into the parameter, block type and issue structures of the graph,
 * translating names, descriptions and messages at the moment of the call. Parameters are made
 * first and then handed to nodeType, which takes over the vector and adds the ports. Units and
 * categories are stored as given, so a caller that wants them translated does it beforehand.
 * Checks collect their findings through issueAt, and noIssues turns the list into a result. The
 * functions share no state.
 */
#include "nq/ampsim/builders/CatalogEntries.h"

namespace nq::ampsim::builders
{
using plugins::graph::ParameterSpec;

ParameterSpec numberSpec (const char* id, const char* name, const juce::String& unit, double minimum, double maximum,
                          double defaultValue, bool logarithmic, bool expert, const char* shortLabel)
{
    ParameterSpec spec;
    spec.id = id;
    spec.name = juce::translate (name);
    spec.unit = unit;
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.defaultValue = defaultValue;
    spec.logarithmic = logarithmic;
    spec.expert = expert;
    // An empty label skips the translation and stays empty, which readers take as "no label".
    spec.shortLabel = juce::String (shortLabel).isEmpty() ? juce::String() : juce::translate (shortLabel);
    return spec;
}

ParameterSpec choiceSpec (const char* id, const char* name, juce::StringArray choices, double defaultValue,
                          bool literalChoices)
{
    ParameterSpec spec;
    spec.id = id;
    spec.name = juce::translate (name);
    if (!literalChoices)
        for (auto& text : choices)
            text = juce::translate (text);
    spec.choices = std::move (choices);
    spec.minimum = 0.0;
    // The value is an index, so three choices give the range 0 to 2.
    spec.maximum = spec.choices.size() - 1;
    spec.defaultValue = defaultValue;
    return spec;
}

plugins::graph::NodeType nodeType (const char* id, const char* name, const juce::String& category, const char* icon,
                                   int maxCount, const char* description, std::vector<ParameterSpec> parameters,
                                   bool hasInput, bool hasOutput)
{
    plugins::graph::NodeType t;
    t.id = id;
    t.name = juce::translate (name);
    t.category = category;
    t.description = juce::translate (description);
    t.icon = icon;
    if (hasInput)
        t.ports.push_back (plugins::graph::PortSpec { "in", juce::translate ("Input"), true });
    if (hasOutput)
        t.ports.push_back (plugins::graph::PortSpec { "out", juce::translate ("Output"), false });
    t.parameters = std::move (parameters);
    t.maxCount = maxCount;
    return t;
}

plugins::graph::Issue issueAt (const juce::String& nodeId, const char* message)
{
    return { nodeId, juce::translate (message) };
}

core::Result<void> noIssues (const std::vector<plugins::graph::Issue>& issues)
{
    // Only the front entry becomes the error, so the order in which a check adds its findings
    // decides what the user reads.
    if (issues.empty())
        return {};
    return core::fail (core::ErrorCode::invalidRequest, issues.front().message.toStdString());
}
} // namespace nq::ampsim::builders
