/*
 * Steps a job on the calling thread until it wants no rerun.
 */
#include "nq/te/core/UIBehaviour.h"

namespace nq::te
{
void UIBehaviour::runTaskWithProgressBar (ThreadPoolJobWithProgress& job)
{
    while (job.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
    {
    }
}
} // namespace nq::te
