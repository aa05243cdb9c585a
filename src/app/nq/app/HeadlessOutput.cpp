/*
 * Prints report lines and resolves path arguments; an absolute path stays as it is.
 */
#include "nq/app/HeadlessOutput.h"

#include <iostream>

namespace nq::app
{
void printLine (const juce::String& line) { std::cout << line.toStdString() << '\n' << std::flush; }

juce::File fileFromArgument (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument.unquoted());
}
} // namespace nq::app
