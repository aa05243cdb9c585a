#pragma once

#include <juce_core/juce_core.h>

namespace nq::app
{
/** "haenger-<%Y%m%d-%H%M%S>.txt". */
juce::String hangReportFileName (juce::Time when);

/** The debugger's log beside a report: the report's name with "gdb.txt" in place of "txt". */
juce::File debuggerLogFileFor (const juce::File& report);

/** The report's first five lines (stall, time, audio load, audio stream, an empty line), LF line ends. */
juce::String hangReportHeader (double stallSeconds, juce::Time when, float cpuLoad, bool audioRunning);

/** The line that stands in for the stack traces when no debugger could be started. */
juce::String noDebuggerLine();
} // namespace nq::app
