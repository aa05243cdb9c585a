/*
 * Holds the window's settings actions: the project, audio and plug-in dialogs, the sample rate
 * question and the choice of language. The message boxes are asynchronous, so their functions
 * return before the user answers, and the sample rate answer is handled later in a callback that
 * first checks that its owner still exists. Failures from the services go as text to the caller's
 * `ErrorSink`, which may be empty. The language is read from the shared settings file, not from a
 * variable kept here.
 */
#include "nq/ui/window/WindowSettings.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/i18n/Language.h"
#include "nq/plugins/i18n/LanguageSetting.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/ui/dialogs/AudioSettingsComponent.h"
#include "nq/ui/dialogs/FittedDialog.h"
#include "nq/ui/plugins/PluginManagerWindow.h"
#include "nq/ui/dialogs/ProjectSettingsDialog.h"

#include <cmath>

namespace nq::ui
{
namespace theme = plugins::ui::theme;

namespace
{
// The message is converted explicitly as UTF-8, so that umlauts and other non-ASCII characters
// survive.
juce::String messageOf (const core::Error& error) { return juce::String::fromUTF8 (error.message.c_str()); }

// Built anew for each call, so a choice stored by `chooseLanguage` shows in the next
// `languageCode`.
plugins::i18n::LanguageSetting sharedLanguage()
{
    using namespace plugins::i18n;
    return LanguageSetting (SharedSettings (SharedSettings::defaultFile()));
}
} // namespace

void showProjectSettings (UiServices& services)
{
    if (services.projectService.hasProject())
        ProjectSettingsDialog::show (services.projectSettingsService, services.autosaveService);
}

void showAudioSettings (UiServices& services)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Audio settings");
    options.dialogBackgroundColour = theme::backgroundBase;
    options.content.setOwned (new AudioSettingsComponent (services.engineContext, services.midiService));
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.escapeKeyTriggersCloseButton = true;
    launchInsideWorkArea (options);
}

void showPluginManager (std::unique_ptr<PluginManagerWindow>& slot, services::PluginService& plugins)
{
    if (slot != nullptr)
    {
        slot->toFront (true);
        return;
    }
    slot = std::make_unique<PluginManagerWindow> (plugins);
    // Posted, so the window is not destroyed inside its own close handler.
    slot->onClose = [&slot, window = slot.get()]
    {
        juce::MessageManager::callAsync (
            [&slot, window]
            {
                // Closes just the window that asked: if the slot has been emptied or refilled by
                // the time the call runs, nothing happens.
                if (slot.get() == window)
                    slot.reset();
            });
    };
}

void showPluginManager (std::unique_ptr<PluginManagerWindow>& slot, UiServices& services)
{
    showPluginManager (slot, services.pluginService);
}

void SampleRateCheck::check (UiServices& services, juce::Component& owner, ErrorSink showError)
{
    check (services.projectService, services.projectSettingsService, owner, std::move (showError));
}

void SampleRateCheck::check (services::ProjectService& project, services::ProjectSettingsService& settings,
                             juce::Component& owner, ErrorSink showError)
{
    if (!project.hasProject() || project.getEditFile() == lastCheckedEditFile)
        return;
    // Noted before the rates are compared, so a file counts as checked even when they match. Only
    // the last file is kept: with differing rates, A, A asks once, while A, B, A asks three times.
    lastCheckedEditFile = project.getEditFile();
    if (settings.deviceMatchesProject())
        return;

    const double projectRate = settings.getSettings().sampleRate;
    const double deviceRate = settings.getDeviceSampleRate();
    // Decides the text, the button and the action together. The callback captures this value, so
    // the answer does what the button said even if the device changes while the box is open.
    const bool deviceCanSwitch = settings.canDeviceRunAt (projectRate);
    const auto projectText = juce::String (juce::roundToInt (projectRate));
    const auto deviceText = juce::String (juce::roundToInt (deviceRate));
    const auto text =
        deviceCanSwitch
            ? TRANS ("The project runs at {projectRate} Hz, the audio device at {deviceRate} Hz.\n\nSwitch the "
                     "audio device? Otherwise the engine converts during playback, and new recordings use the "
                     "device rate.")
            : TRANS ("The project runs at {projectRate} Hz, the audio device at {deviceRate} Hz. The device "
                     "cannot be switched (under PipeWire/JACK the server decides the rate).\n\nSwitch the "
                     "project to {deviceRate} Hz? Existing recordings stay unchanged, the engine converts them "
                     "during playback.");
    // The placeholders are filled after the translation, since the lookup needs the constant text.
    // Both rates are shown as whole numbers, 44100.0 as "44100".
    const auto message = plugins::i18n::format (text, { { "projectRate", projectText }, { "deviceRate", deviceText } });

    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (TRANS ("Sample rate"))
                       .withMessage (message)
                       .withButton (deviceCanSwitch ? TRANS ("Switch device") : TRANS ("Switch project"))
                       .withButton (TRANS ("Leave as is"))
                       .withAssociatedComponent (&owner);
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    // Held as a plain pointer with no check of its own, so the service must outlive the owner.
    auto* settingsService = &settings;
    juce::AlertWindow::showAsync (
        options,
        [safeOwner, settingsService, deviceCanSwitch, projectRate, deviceRate, showError] (int result)
        {
            // 1 is the first button, the one that switches; any other result leaves both rates
            // alone.
            if (safeOwner == nullptr || result != 1)
                return;
            if (deviceCanSwitch)
            {
                if (auto done = settingsService->setDeviceSampleRate (projectRate); !done && showError)
                    showError (messageOf (done.error()));
                return;
            }
            // Read again when the answer arrives, so that settings changed while the box was open
            // are kept and just the sample rate is replaced.
            auto fresh = settingsService->getSettings();
            fresh.sampleRate = deviceRate;
            if (auto done = settingsService->setSettings (fresh); !done && showError)
                showError (messageOf (done.error()));
        });
}

void chooseLanguage (unsigned index, ErrorSink showError)
{
    using namespace plugins::i18n;
    if (index >= allLanguages.size())
        return;
    const auto setting = sharedLanguage();
    const auto language = allLanguages[index];
    // Choosing the language already in force ends without a write and without the restart notice.
    if (language == setting.resolve())
        return;
    // A failed write returns before the notice, which would otherwise promise a change that was
    // not stored.
    if (auto done = setting.choose (language); !done)
    {
        if (showError)
            showError (messageOf (done.error()));
        return;
    }
    juce::AlertWindow::showAsync (
        juce::MessageBoxOptions()
            .withIconType (juce::MessageBoxIconType::InfoIcon)
            .withTitle (nativeName (language))
            .withMessage (TRANS ("The new language takes effect the next time Tolvane starts. NQ "
                                 "plugins switch the next time their window opens."))
            .withButton (TRANS ("OK")),
        nullptr);
}

juce::String languageCode() { return plugins::i18n::toCode (sharedLanguage().resolve()); }
} // namespace nq::ui
