/*
 * Tells the engine which edit is open and runs its long jobs, either through the presenter or in a
 * plain loop on the calling thread. Both ways record whether the job was cancelled, and the flag
 * is cleared at the start of each run.
 */
#include "nq/engine/NqUIBehaviour.h"

#include "nq/plugins/i18n/Format.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace nq::engine
{
juce::Array<te::Edit*> NqUIBehaviour::getAllOpenEdits()
{
    juce::Array<te::Edit*> edits;
    if (focusedEdit != nullptr)
        edits.add (focusedEdit);
    return edits;
}

juce::String NqUIBehaviour::progressTitleForJob (const juce::String& jobName)
{
    const int first = jobName.indexOfChar ('"');
    const int last = jobName.lastIndexOfChar ('"');
    // A name with one quote, or with nothing between the quotes, leaves this empty and gets the
    // general title.
    const auto name = first >= 0 && last > first ? jobName.substring (first + 1, last) : juce::String();

    if (name.isNotEmpty())
        return plugins::i18n::format (TRANS ("\"{name}\" is being baked..."), { { "name", name } });
    return TRANS ("Rendering...");
}

void NqUIBehaviour::runTaskWithProgressBar (te::ThreadPoolJobWithProgress& job)
{
    runTaskWithTitle (job, progressTitleForJob (job.getJobName()));
}

void NqUIBehaviour::runTaskWithTitle (te::ThreadPoolJobWithProgress& job, const juce::String& title)
{
    lastTaskCancelled = false;

    // The presenter is for the message thread only, so a job from another thread takes the loop
    // below even when one is set.
    if (progressPresenter != nullptr && juce::MessageManager::existsAndIsCurrentThread())
    {
        lastTaskCancelled = progressPresenter->runWithProgress (job, title);
        return;
    }

    // Taking the value also resets it, so it affects one job. 0 stops before the first step, 2
    // after two steps, and -1 never matches because the count starts at 0.
    const int stopAfter = std::exchange (cancelAfterSteps, -1);
    for (int steps = 0;; ++steps)
    {
        if (steps == stopAfter)
        {
            lastTaskCancelled = true;
            return;
        }
        if (job.runJob() != juce::ThreadPoolJob::jobNeedsRunningAgain)
            return;
    }
}
} // namespace nq::engine
