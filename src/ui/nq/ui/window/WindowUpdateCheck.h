#pragma once

#include "nq/core/Error.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace nq::services
{
class UpdateService;
}

namespace nq::ui
{
/** Shows a failure to the user: the window's warning box titled "Error". */
using ErrorSink = std::function<void (const juce::String&)>;

/** The update checks a window has started, each on a worker of its own over a copy of the
    service's configuration. Destroying the set stops the checks still waiting for the server and
    waits for their workers (a worker left running when the program quit crashed it). Message
    thread only. */
class UpdateChecks
{
public:
    UpdateChecks();
    ~UpdateChecks();

    /** Starts one check and returns at once. The answer comes back to the message thread and is
        dropped when the owner has gone: a newer release always shows "New version" (with
        "Download" opening its address), an error or "up to date" only for a check the user asked
        for (`manual`). `answered` runs on the message thread once the answer has been dealt with,
        also when it was dropped; not for a check stopped by the set's end. */
    void start (const services::UpdateService&, juce::Component& owner, bool manual, ErrorSink showError,
                std::function<void()> answered = {});

    /** The check at start: only with a manifest address and the automatic check switched on. */
    void startAtStart (const services::UpdateService&, juce::Component& owner, ErrorSink showError,
                       std::function<void()> answered = {});

private:
    class Worker;
    std::vector<std::unique_ptr<Worker>> workers;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecks)
};

/** Flips the automatic check's switch; it counts from the next start. */
core::Result<void> toggleAutomaticUpdateCheck (services::UpdateService&);

/** Opens the product website's page at the path ("/de/download/"). */
void openWebsite (const juce::String& path);

/** The download page in the interface language's folder: "/de/download/" for German. */
juce::String downloadPagePath();
} // namespace nq::ui
