#pragma once

#include "nq/ui/window/UiServices.h"
#include "nq/ui/window/WindowUpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nq::ui
{
class PluginManagerWindow;

/** The project settings dialog; nothing without an open project. */
void showProjectSettings (UiServices&);

/** A new "Audio settings" dialog each time; it needs no project. */
void showAudioSettings (UiServices&);

/** Brings the open plug-in manager to the front, or opens one and keeps it in `slot`, which its
    close button empties. At most one exists. */
void showPluginManager (std::unique_ptr<PluginManagerWindow>& slot, services::PluginService&);
void showPluginManager (std::unique_ptr<PluginManagerWindow>& slot, UiServices&);

/** Asks once per opened edit file whether the device or the project should switch when their
    sample rates differ. */
class SampleRateCheck
{
public:
    /** Called whenever the project changes; answers run only while the owner exists. */
    void check (services::ProjectService&, services::ProjectSettingsService&, juce::Component& owner,
                ErrorSink showError);
    void check (UiServices&, juce::Component& owner, ErrorSink showError);

private:
    juce::File lastCheckedEditFile;
};

/** Stores the interface language by its index in the language menu (0 English, 1 German) and
    says it counts from the next start; the language in force writes nothing. */
void chooseLanguage (unsigned index, ErrorSink showError);

/** The two-letter code of the language in force, read afresh from the shared settings. */
juce::String languageCode();
} // namespace nq::ui
