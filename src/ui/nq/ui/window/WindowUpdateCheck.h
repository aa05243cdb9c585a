#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nq::services
{
class UpdateService;
}

namespace nq::ui
{
/** Shows a failure to the user: the window's warning box titled "Error". */
using ErrorSink = std::function<void (const juce::String&)>;

/** Starts one update check on a one-off worker over copies of the service's configuration and
    returns at once. The answer comes back to the message thread and is dropped when the owner
    has gone: a newer release always shows "New version" (with "Download" opening its address),
    an error or "up to date" only for a check the user asked for (`manual`). `answered` runs on
    the message thread once the answer has been dealt with, also when it was dropped. */
void checkForUpdates (const services::UpdateService&, juce::Component& owner, bool manual, ErrorSink showError,
                      std::function<void()> answered = {});

/** The check at start: only with a manifest address and the automatic check switched on. */
void checkForUpdatesAtStart (const services::UpdateService&, juce::Component& owner, ErrorSink showError,
                             std::function<void()> answered = {});

/** Flips the automatic check's switch; it counts from the next start. */
void toggleAutomaticUpdateCheck (services::UpdateService&);

/** Opens the product website's page at the path ("/de/download/"). */
void openWebsite (const juce::String& path);

/** The download page in the interface language's folder: "/de/download/" for German. */
juce::String downloadPagePath();
} // namespace nq::ui
