/*
 * Runs update checks on worker threads and shows their answers on the message thread. `start`
 * creates a worker, whose thread asks the service and posts the outcome back; `showOutcome` then
 * picks the message box, or none. The posted answer carries its own copies, so it does not need
 * the worker any more. The rest switches the automatic check and opens website pages, with the
 * download path built from the interface language.
 */
#include "nq/ui/window/WindowUpdateCheck.h"

#include "nq/BuildInfo.h"
#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/i18n/Language.h"
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/products/Maker.h"
#include "nq/services/content/UpdateService.h"
#include "nq/ui/window/DesktopLinks.h"

namespace nq::ui
{
namespace
{
using Outcome = core::Result<std::optional<services::UpdateInfo>>;

// An outcome has three cases: an error, a value without a release (up to date) and a value with
// one. Only the last is shown for an automatic check as well.
void showOutcome (const Outcome& outcome, bool manual, const ErrorSink& showError)
{
    using plugins::i18n::format;
    if (!outcome.has_value())
    {
        if (manual && showError)
            showError (juce::String::fromUTF8 (outcome.error().message.c_str()));
        return;
    }
    // `*outcome` is the optional inside the result, and the condition tests whether it holds a
    // release.
    if (const auto& release = *outcome)
    {
        const auto message = format (
            TRANS ("Tolvane {version} is available (from {date}). Installed version: {installed}."),
            { { "version", release->version }, { "date", release->date }, { "installed", nq::versionNumber() } });
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::InfoIcon)
                           .withTitle (TRANS ("New version"))
                           .withMessage (message)
                           .withButton (TRANS ("Download"))
                           .withButton (TRANS ("Later"));
        juce::AlertWindow::showAsync (options,
                                      [url = release->url] (int result)
                                      {
                                          // The address is captured by value, as the outcome is
                                          // gone by the time a button is pressed.
                                          if (result == 1)
                                              openAddress (url);
                                      });
        return;
    }
    if (manual)
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::InfoIcon)
                                          .withTitle (TRANS ("Updates"))
                                          .withMessage (TRANS ("Tolvane is up to date."))
                                          .withButton (TRANS ("OK")),
                                      nullptr);
}
} // namespace

// One check on its own thread. The thread starts in the constructor's body, after the members are
// set, and the destructor joins it before they go.
class UpdateChecks::Worker : private juce::Thread
{
public:
    Worker (const services::UpdateService& service, juce::Component& owner, bool manual, ErrorSink showError,
            std::function<void()> answered)
        : juce::Thread ("Update check"), copy (service), safeOwner (&owner), manual (manual),
          showError (std::move (showError)), answered (std::move (answered))
    {
        startThread();
    }

    ~Worker() override
    {
        // The stop has to come before the wait, which has no time limit and would otherwise last
        // as long as the server takes.
        stop.stop();
        // The stopped connection ends the check at once; never the framework's forced stop.
        waitForThreadToExit (-1);
    }

    bool hasEnded() const { return !isThreadRunning(); }

private:
    void run() override
    {
        auto outcome = copy.check (&stop);
        // A stop seen here drops the answer entirely: no box, and `answered` does not run.
        if (stop.isStopped())
            return;
        // The answer touches nothing of the window unless it is still there.
        juce::MessageManager::callAsync (
            [outcome = std::move (outcome), safeOwner = safeOwner, manual = manual, showError = showError,
             answered = answered]
            {
                if (safeOwner != nullptr)
                    showOutcome (outcome, manual, showError);
                // Outside the owner check, so the callback must not rely on the owner still
                // existing.
                if (answered)
                    answered();
            });
    }

    // The thread checks with this copy, while the message thread goes on using the caller's
    // service.
    const services::UpdateService copy;
    services::UpdateCheckStop stop;
    juce::Component::SafePointer<juce::Component> safeOwner;
    const bool manual;
    const ErrorSink showError;
    const std::function<void()> answered;
};

UpdateChecks::UpdateChecks() = default;
// Defined here because destroying the workers needs the complete `Worker` type, which the header
// only declares.
UpdateChecks::~UpdateChecks() = default;

void UpdateChecks::start (const services::UpdateService& service, juce::Component& owner, bool manual,
                          ErrorSink showError, std::function<void()> answered)
{
    // Clears out finished workers on each start. Those still running stay, so several checks can
    // run side by side.
    std::erase_if (workers, [] (const auto& worker) { return worker->hasEnded(); });
    workers.push_back (std::make_unique<Worker> (service, owner, manual, std::move (showError), std::move (answered)));
}

void UpdateChecks::startAtStart (const services::UpdateService& service, juce::Component& owner, ErrorSink showError,
                                 std::function<void()> answered)
{
    // Passes false for `manual`, so a start without a network connection shows no error box.
    if (service.hasManifestAddress() && service.isAutomaticCheckEnabled())
        start (service, owner, false, std::move (showError), std::move (answered));
}

core::Result<void> toggleAutomaticUpdateCheck (services::UpdateService& service)
{
    return service.setAutomaticCheckEnabled (!service.isAutomaticCheckEnabled());
}

// Address and path are joined with nothing between them, so the path brings its own leading slash.
void openWebsite (const juce::String& path) { openAddress (products::website() + path); }

juce::String downloadPagePath()
{
    using namespace plugins::i18n;
    return "/" + toCode (LanguageSetting (SharedSettings (SharedSettings::defaultFile())).resolve()) + "/download/";
}
} // namespace nq::ui
