#pragma once

#include <juce_core/juce_core.h>

namespace nq::app
{
/** One line of a headless mode's report on standard output, flushed at once. */
void printLine (const juce::String& line);

/** The file an argument names: quotes removed, relative to the working directory. */
juce::File fileFromArgument (const juce::String& argument);
} // namespace nq::app
