#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace nq::app
{
/** How a debugger run ended. */
enum class DebuggerOutcome
{
    notStarted, // the program was not found or could not be executed
    finished, // it ended by itself
    timedOut, // it ran too long and was killed
    stopped // the caller asked to stop early and it was killed
};

/** Runs the system debugger as a child process that may attach to this process.

    The child is started in two steps so that, before it can attach, this process grants
    tracing permission to exactly its process id (PR_SET_PTRACER; kernels without that
    security module refuse the call, which does not matter). Its standard input and output
    go to /dev/null; it runs in a process group of its own, so killing it also ends any
    helper it started. A run that ends by time-out or stop request is killed and reaped. */
DebuggerOutcome runDebugger (const juce::String& program, const juce::StringArray& arguments, int timeoutMs,
                             const std::function<bool()>& shouldStop);

/** The executable a program name stands for: a name with a '/' as it is, else the first
    match on PATH; an empty file when there is none. */
juce::File findExecutable (const juce::String& program);
} // namespace nq::app
