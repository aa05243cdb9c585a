#pragma once

#include "nq/te/core/ThreadPoolJobWithProgress.h"

#include <juce_core/juce_core.h>

namespace nq::engine
{
/** Shows a long engine job to the user while it runs: the user interface implements it,
    so the engine library holds no window of its own. Message thread only. */
class TaskProgressPresenter
{
public:
    virtual ~TaskProgressPresenter() = default;

    /** Runs the job to its end unless the user cancels; true when cancelled. */
    virtual bool runWithProgress (te::ThreadPoolJobWithProgress& job, const juce::String& title) = 0;
};
} // namespace nq::engine
