#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
/** A long engine job (render, freeze) that runs in short steps and reports progress.
    `runJob` does one step and returns jobNeedsRunningAgain until the work is done,
    so whoever runs it can stop it between two steps. */
class ThreadPoolJobWithProgress : public juce::ThreadPoolJob
{
public:
    using juce::ThreadPoolJob::ThreadPoolJob;

    /** Progress of the whole job, 0 to 1. */
    virtual float getCurrentTaskProgress() = 0;
};
} // namespace nq::te
