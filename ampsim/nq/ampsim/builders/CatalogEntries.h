#pragma once

#include "nq/core/Error.h"
#include "nq/plugins/graph/NodeCatalog.h"
#include "nq/plugins/graph/GraphTypes.h"

#include <vector>

/** What both builders' catalogues and compilers are made of: the block types and their parameters,
    translated once here, and the issues a check reports. */
namespace nq::ampsim::builders
{
/** A number a block offers; name and short label translated. */
plugins::graph::ParameterSpec numberSpec (const char* id, const char* name, const juce::String& unit, double minimum,
                                          double maximum, double defaultValue, bool logarithmic = false,
                                          bool expert = false, const char* shortLabel = "");

/** A choice a block offers (its value the 0-based index); the choices translated unless they are names. */
plugins::graph::ParameterSpec choiceSpec (const char* id, const char* name, juce::StringArray choices,
                                          double defaultValue, bool literalChoices = false);

/** A block type with an input and an output port unless left out; texts translated. */
plugins::graph::NodeType nodeType (const char* id, const char* name, const juce::String& category, const char* icon,
                                   int maxCount, const char* description,
                                   std::vector<plugins::graph::ParameterSpec> parameters, bool hasInput = true,
                                   bool hasOutput = true);

/** An issue of a check on a node (or the whole document for an empty id), its message translated. */
plugins::graph::Issue issueAt (const juce::String& nodeId, const char* message);

/** Nothing for a document without issues; else the first issue's message, the error a compile reports. */
core::Result<void> noIssues (const std::vector<plugins::graph::Issue>& issues);
} // namespace nq::ampsim::builders
