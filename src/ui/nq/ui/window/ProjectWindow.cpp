#include "nq/ui/window/ProjectWindow.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/window/StartCardContent.h"
#include "nq/ui/window/WindowSettings.h"
#include "nq/ui/window/WorkArea.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/SettingsItems.h"

namespace nq::ui
{
ProjectWindow::ProjectWindow (const juce::String& title, UiServices services)
    : juce::DocumentWindow (title, plugins::ui::theme::backgroundBase, juce::DocumentWindow::allButtons, true),
      content (services), startCard (startCardInfo (languageCode()))
{
    setUsingNativeTitleBar (true);
    setContentNonOwned (&content, true);
    setResizable (true, false);
    centreWithSize (1280, 720);
    // As the user left it: maximised, or where it was and as large.
    const auto stored = services::readSettingsItem (storage(), windowStateItem).toString();
    if (stored.isNotEmpty())
        restoreWindowStateFromString (stored);
    // The display may be smaller than the one the window was left on.
    fitIntoWorkArea (*this);
    // once the window has its size, which bounds the zone
    if (const auto height = services::readSettingsItem (storage(), lowerZoneHeightItem).toString().trim();
        height.isNotEmpty() && height.length() < 7 && height.containsOnly ("0123456789"))
        content.setLowerZoneHeight (height.getIntValue());
    setVisible (true);
    content.grabKeyboardFocus();

    addChildComponent (startCard);
    resized();
    showStartCard (true);
}

ProjectWindow::~ProjectWindow()
{
    services::writeSettingsItem (storage(), windowStateItem, getWindowStateAsString());
    services::writeSettingsItem (storage(), lowerZoneHeightItem, content.getLowerZoneHeight());
    removeChildComponent (&startCard);
    clearContentComponent();
}

te::PropertyStorage& ProjectWindow::storage() { return content.getServices().engineContext.getPropertyStorage(); }

void ProjectWindow::closeProjectThen (std::function<void()> then) { content.closeProjectThen (std::move (then)); }

void ProjectWindow::showStartCard (bool autoClose)
{
    startCard.setInfo (startCardInfo (languageCode()));
    startCard.open (autoClose);
}

void ProjectWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

bool ProjectWindow::keyPressed (const juce::KeyPress& key)
{
    return content.keyPressed (key) || juce::DocumentWindow::keyPressed (key);
}

void ProjectWindow::focusGained (FocusChangeType) { content.grabKeyboardFocus(); }

void ProjectWindow::resized()
{
    juce::DocumentWindow::resized();
    startCard.setBounds (getLocalBounds());
}
} // namespace nq::ui
