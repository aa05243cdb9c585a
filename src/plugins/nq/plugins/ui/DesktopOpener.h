#pragma once

#include <string>

namespace nq::plugins::ui
{

/**
    Starts the desktop's opener (xdg-open, found on PATH) on one argument, passed as one argument
    and never through a shell, with its input and output on /dev/null, and returns whether it
    started. Openers started earlier are reaped without waiting, so that no thread outlives an
    unloaded plug-in. An empty argument or one starting with "-" (an option to the opener) is
    refused. Message thread.
*/
bool openWithDesktop (const std::string& argument);

/** Reaps the openers started so far, waiting for each; for a caller that must know they ended. */
void waitForDesktopOpeners();

} // namespace nq::plugins::ui
