#include "nq/ui/dialogs/TaskProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace nq::ui
{
namespace
{
// The job runs step by step on the window's thread; cancelling asks the thread to exit,
// which ends the job between two steps.
class JobThreadWindow : public juce::ThreadWithProgressWindow
{
public:
    JobThreadWindow (const juce::String& title, te::ThreadPoolJobWithProgress& jobToRun)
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

bool TaskProgressWindow::runWithProgress (te::ThreadPoolJobWithProgress& job, const juce::String& title)
{
    JobThreadWindow window (title, job);
    window.runThread();
    return window.cancelled.load();
}
} // namespace nq::ui
