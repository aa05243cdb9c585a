#pragma once

#include "nq/engine/TaskProgressPresenter.h"

#include "nq/te/core/UIBehaviour.h"

namespace nq::engine
{
/** The program's side of the engine's user interface: names the one open edit as the
    focused one and runs long engine jobs (renders, bakes) through the user interface's
    progress presenter once the program's window exists. Message thread only, except
    `runTaskWithProgressBar`, which the engine may call from any thread. */
class NqUIBehaviour : public te::UIBehaviour
{
public:
    te::Edit* getCurrentlyFocusedEdit() override { return focusedEdit; }
    te::Edit* getLastFocusedEdit() override { return focusedEdit; }
    juce::Array<te::Edit*> getAllOpenEdits() override;

    /** On the message thread with a presenter: the presenter runs it and the user may
        cancel; otherwise the job runs to its end on the calling thread. */
    void runTaskWithProgressBar (te::ThreadPoolJobWithProgress& job) override;
    /** The same for a job of the program's own (a copy, an import) under a title of its own. */
    void runTaskWithTitle (te::ThreadPoolJobWithProgress& job, const juce::String& title);

    void setFocusedEdit (te::Edit* edit) noexcept { focusedEdit = edit; }
    /** The user interface's presenter, or nullptr for none; it must outlive its use here. */
    void setProgressPresenter (TaskProgressPresenter* presenter) noexcept { progressPresenter = presenter; }

    /** True when the user cancelled the most recent job run through `runTaskWithProgressBar`. */
    bool wasLastTaskCancelled() const noexcept { return lastTaskCancelled; }

    /** The progress window's title for a job: the text between the first and last double
        quote of its name ("\"{name}\" is being baked..."), else "Rendering...", translated. */
    static juce::String progressTitleForJob (const juce::String& jobName);

    /** Test hook: the next job run without a window stops after this many steps as if the
        user had cancelled it (negative: off). */
    void cancelNextTaskAfterSteps (int steps) noexcept { cancelAfterSteps = steps; }

private:
    int cancelAfterSteps = -1;
    te::Edit* focusedEdit = nullptr;
    TaskProgressPresenter* progressPresenter = nullptr;
    bool lastTaskCancelled = false;
};
} // namespace nq::engine
