#pragma once

#include "nq/core/Error.h"
#include "nq/plugins/graph/GraphDocument.h"

namespace nq::ampsim::builders
{
/** ".nqamp" for an Amp Builder document, ".nqpedal" for an Effect Builder one. */
juce::String fileExtensionFor (const plugins::graph::GraphDocument& document);

/** Writes the document's JSON to the chosen file with its domain's extension forced (UTF-8 without a
    byte-order mark, "\r\n" line ends), through a temporary file that then replaces the target. The
    value is the status to show, "Saved: {file}"; the error says "Could not save the file." and leaves
    whatever was there. Message thread. */
core::Result<juce::String> saveBuilderFile (const plugins::graph::GraphDocument& document, const juce::File& chosen);

/** Reads a builder file (a regular file of bounded size) and loads it into the document; a refused
    file leaves the document as it was and passes on the loader's message. Message thread. */
core::Result<void> openBuilderFile (plugins::graph::GraphDocument& document, const juce::File& file);
} // namespace nq::ampsim::builders
