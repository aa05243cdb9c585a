/*
 * Prints a failed check to stderr, then raises SIGTRAP only if /proc names a tracer, because
 * without a debugger that signal's default action would end the process.
 */
#include "nq/dsp/core/Preconditions.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nq::dsp::detail
{
namespace
{
bool debuggerAttached() noexcept
{
    // "TracerPid:\t0" when nobody traces the process.
    std::FILE* status = std::fopen ("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[128];
    bool traced = false;
    while (std::fgets (line, sizeof line, status) != nullptr)
        if (std::strncmp (line, "TracerPid:", 10) == 0)
        {
            // strtol skips the tab after the colon: a pid of 4242 gives true, 0 gives false.
            traced = std::strtol (line + 10, nullptr, 10) != 0;
            break;
        }
    std::fclose (status);
    return traced;
}
} // namespace

void reportBrokenPrecondition (const char* condition, const char* file, int line) noexcept
{
    std::fprintf (stderr, "nq::dsp precondition failed: %s (%s:%d)\n", condition, file, line);
    if (debuggerAttached())
        std::raise (SIGTRAP);
}
} // namespace nq::dsp::detail
