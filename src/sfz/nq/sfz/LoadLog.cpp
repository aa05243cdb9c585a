/*
 * Passes the messages of a load to the JUCE logger within a shared line budget, and counts what
 * exceeds it.
 */
#include "nq/sfz/LoadLog.h"

#include "nq/sfz/Utf8.h"

#include <juce_core/juce_core.h>

namespace nq::sfz
{
void LoadLog::write (const std::string& line)
{
    if (written >= maxLines)
    {
        ++suppressed;
        return;
    }
    ++written;
    juce::Logger::writeToLog (juce::String::fromUTF8 (sanitizedUtf8 (line).c_str()));
}

void LoadLog::unsupportedOpcode (const std::string& name)
{
    // A repeated name uses up no line and is not counted as suppressed.
    if (namedOpcodes.insert (name).second)
        write ("SFZ: unsupported opcode " + name);
}

void LoadLog::finish()
{
    // Goes straight to the logger, since write would suppress it too.
    if (suppressed > 0)
        juce::Logger::writeToLog ("SFZ: " + juce::String (suppressed) + " further messages not shown");
    suppressed = 0;
}
} // namespace nq::sfz
