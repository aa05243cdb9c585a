#include "nq/engine/NqUIBehaviour.h"

#include <nq/plugins/i18n/Format.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <utility>

namespace nq::engine
{
namespace
{
// Runs the job step by step on its own thread while the message thread shows the window;
// cancelling asks the thread to exit, which ends the job between two steps.
class TaskProgressWindow : public juce::ThreadWithProgressWindow
{
public:
    TaskProgressWindow (const juce::String& title, te::ThreadPoolJobWithProgress& jobToRun)
        : juce::ThreadWithProgressWindow (title, true, true, 10000, {}, nullptr), job (jobToRun)
    {
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            if (job.runJob() != juce::ThreadPoolJob::jobNeedsRunningAgain)
                return;
            setProgress (job.getCurrentTaskProgress());
        }
        cancelled = true;
    }

    std::atomic<bool> cancelled { false };

private:
    te::ThreadPoolJobWithProgress& job;
};
} // namespace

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
    const auto name = first >= 0 && last > first ? jobName.substring (first + 1, last) : juce::String();

    if (name.isNotEmpty())
        return plugins::i18n::format (TRANS ("\"{name}\" is being baked..."), { { "name", name } });
    return TRANS ("Rendering...");
}

void NqUIBehaviour::runTaskWithProgressBar (te::ThreadPoolJobWithProgress& job)
{
    lastTaskCancelled = false;

    if (progressWindowsEnabled && juce::MessageManager::existsAndIsCurrentThread())
    {
        TaskProgressWindow window (progressTitleForJob (job.getJobName()), job);
        window.runThread();
        lastTaskCancelled = window.cancelled.load();
        return;
    }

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
