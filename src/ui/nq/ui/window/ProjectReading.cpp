#include "nq/ui/window/ProjectReading.h"

namespace nq::ui
{
namespace
{
class ProjectReadingWindow final : public juce::ThreadWithProgressWindow
{
public:
    using Done = std::function<void (services::ProjectService::ReadProjectFile)>;

    ProjectReadingWindow (const juce::File& projectFile, Done whenDone)
        // No cancel button, and a dismissed window waits for the read rather than stopping it.
        : juce::ThreadWithProgressWindow (TRANS ("Opening project"), true, false, -1), file (projectFile),
          done (std::move (whenDone))
    {
        setStatusMessage (file.getFileName());
        // One parse: no steps to count, so the bar moves without a percentage.
        setProgress (-1.0);
        for (auto* child : getAlertWindow()->getChildren())
            if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
                bar->setPercentageDisplay (false);
    }

    void run() override { result = services::ProjectService::readProjectFile (file); }

    void threadComplete (bool) override
    {
        auto handOver = std::move (done);
        auto read = std::move (result);
        delete this; // launched without an owner: it ends here, before the project opens
        handOver (std::move (read));
    }

private:
    juce::File file;
    Done done;
    services::ProjectService::ReadProjectFile result {
        std::unexpected (core::Error { core::ErrorCode::failed, "not read" }),
        std::unexpected (core::Error { core::ErrorCode::failed, "not read" })
    };
};
} // namespace

void readProjectInBackground (const juce::File& projectFile,
                              std::function<void (services::ProjectService::ReadProjectFile)> done)
{
    (new ProjectReadingWindow (projectFile, std::move (done)))->launchThread();
}
} // namespace nq::ui
