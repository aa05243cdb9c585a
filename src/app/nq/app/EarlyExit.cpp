#include "nq/app/EarlyExit.h"

#include "nq/app/HeadlessOutput.h"
#include "nq/app/HomeFolder.h"

#include "nq/te/hosting/PluginScanWorker.h"

#include <algorithm>

namespace nq::app
{
namespace
{
bool runsWithoutWindow (const std::string& argument)
{
    // The same substring tests as the mode choice: these modes never open a window.
    for (const auto* headless : { "--scan-plugins", "--bench-playback", "--bench-bake", te::commandSwitch })
        if (argument.find (headless) != std::string::npos)
            return true;
    return false;
}
} // namespace

std::vector<std::string> usageLines()
{
    return { "Aufruf: Tolvane [--help]", "Aufruf: --scan-plugins",
             "Aufruf: --bench-playback <Projekt.tracktionedit> [Sekunden] [Startsekunde]",
             "Aufruf: --bench-bake <Projekt.tracktionedit> [Spurname]" };
}

std::optional<int> exitBeforeStart (const std::vector<std::string>& arguments, const StartEnvironment& environment)
{
    if (std::find (arguments.begin(), arguments.end(), "--help") != arguments.end())
    {
        for (const auto& line : usageLines())
            printLine (line);
        return 0;
    }

    // Settings, logs and the bundled plug-ins all go below the home folder: without a usable one
    // they would land at the file system's root.
    if (const auto problem = homeFolderProblem (environment.home, environment.accountHome))
    {
        printLine ("Kein Home-Ordner nutzbar (" + juce::String::fromUTF8 (problem->c_str()) +
                   "): Tolvane legt dort seine Einstellungen und Plug-ins ab.");
        return 1;
    }

    if (std::any_of (arguments.begin(), arguments.end(), runsWithoutWindow))
        return std::nullopt;

    // Without an X display the framework would fail deep inside its first window and leave a
    // crash report behind; there is nothing to show, so say why and stop.
    const auto* display = environment.display;
    if (display == nullptr || *display == '\0')
    {
        printLine ("Kein Display gefunden (DISPLAY ist nicht gesetzt): Tolvane braucht eine grafische Sitzung.");
        return 1;
    }
    if (environment.canReachDisplay != nullptr && !environment.canReachDisplay (display))
    {
        printLine ("Kein Display gefunden (DISPLAY=" + juce::String::fromUTF8 (display) +
                   " antwortet nicht): Tolvane braucht eine grafische Sitzung.");
        return 1;
    }
    return std::nullopt;
}
} // namespace nq::app
