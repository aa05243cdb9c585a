#include "nq/ui/window/ProjectWindow.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/window/StartCardContent.h"
#include "nq/ui/window/StoredWindowState.h"
#include "nq/ui/window/WindowManagerState.h"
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
    // As the user left it: maximised, or where it was and as large, inside this display.
    const auto stored = StoredWindowState::parse (services::readSettingsItem (storage(), windowStateItem).toString());
    if (stored)
    {
        // The framework puts the frame's corner where it is asked to once it knows the frame
        // (the window may have been mapped already), and the client area there until then. It may
        // learn the frame while it is moved: the place meant is then the stored client area.
        clientAsked = stored->client;
        setBounds (reportedFrameOf (*this) ? stored->client : stored->requestBeforeMapping());
        fitIntoWorkArea (*this, stored->frame);
        normalFrame = stored->frame;
    }
    else
        fitIntoWorkArea (*this);
    const auto offset = normalFrame.value_or (frameOf (*this));
    normalClient = reportedFrameOf (*this) ? getBounds() : getBounds().translated (offset.getLeft(), offset.getTop());
    clientAsked = normalClient;
    if (stored && stored->maximised)
    {
        askToMapMaximised (*this);
        setFullScreen (true);
    }
    // once the window has its size, which bounds the zone
    if (const auto share = services::readSettingsItem (storage(), lowerZoneShareItem).toString().trim();
        share.isNotEmpty() && share.length() < 12 && share.containsOnly ("0123456789.") &&
        share.getDoubleValue() > 0.0 && share.getDoubleValue() < 1.0)
        content.setLowerZoneShare (share.getDoubleValue());
    else if (const auto height = services::readSettingsItem (storage(), lowerZoneHeightItem).toString().trim();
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
    StoredWindowState state { isMaximisedNow(), normalClient, normalFrame };
    services::writeSettingsItem (storage(), windowStateItem, state.toString());
    services::writeSettingsItem (storage(), lowerZoneHeightItem, content.getLowerZoneHeight());
    if (const auto share = content.getLowerZoneShare(); share > 0.0)
        services::writeSettingsItem (storage(), lowerZoneShareItem, juce::String (share, 4));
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
    rememberNormalPlace();
}

void ProjectWindow::moved()
{
    juce::DocumentWindow::moved();
    // The frame the window manager reports at last may differ from the one expected.
    if (!frameReported && reportedFrameOf (*this))
    {
        frameReported = true;
        // Until the framework knew the frame, a place it was given went to the frame's corner, and
        // a window manager may report the frame before the place: with the frame known, the
        // client area goes exactly where it was meant to.
        if (!isMaximisedNow())
        {
            if (!clientAsked.isEmpty() && getBounds() != clientAsked)
                setBounds (clientAsked);
            fitIntoWorkArea (*this);
        }
    }
    rememberNormalPlace();
}

bool ProjectWindow::isMaximisedNow() { return windowManagerShowsMaximised (*this).value_or (isFullScreen()); }

void ProjectWindow::rememberNormalPlace()
{
    if (!isShowing() || isMinimised() || isMaximisedNow())
        return;
    // Until a window manager has framed the window, its place is only the one asked for.
    const auto frame = reportedFrameOf (*this);
    if (!frame && windowManagerShowsMaximised (*this).has_value())
        return;
    normalClient = getBounds();
    normalFrame = frame;
}
} // namespace nq::ui
