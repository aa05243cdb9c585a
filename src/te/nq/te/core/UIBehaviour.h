#pragma once

#include "nq/te/core/ThreadPoolJobWithProgress.h"

namespace nq::te
{
class Edit;

/** What the engine asks of the host's user interface. The defaults suit a program
    without one: no focused edit, long jobs run directly on the calling thread. */
class UIBehaviour
{
public:
    virtual ~UIBehaviour() = default;

    virtual Edit* getCurrentlyFocusedEdit() { return nullptr; }
    virtual Edit* getLastFocusedEdit() { return nullptr; }
    virtual juce::Array<Edit*> getAllOpenEdits() { return {}; }

    /** Runs the job to its end; a host may show a progress window while it runs. */
    virtual void runTaskWithProgressBar (ThreadPoolJobWithProgress& job);
};
} // namespace nq::te
