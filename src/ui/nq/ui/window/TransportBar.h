#pragma once

#include "nq/services/mixing/AutomationService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace nq::services
{
class MarkerService;
class ProjectSettingsService;
} // namespace nq::services

namespace nq::ui
{
/** The strip along the bottom of the main window: transport, locate, loop and punch, rolls,
    metronome and count-in, automation modes, position and time, locators, tempo, signature and
    the audio load. It keeps no transport state of its own: buttons and fields follow the
    services' notifications, position, time and load a 30 Hz tick. Message thread only. */
class TransportBar
    : public juce::Component
    , private services::TransportService::Listener
    , private services::TimelineService::Listener
    , private services::AutomationService::Listener
    , private juce::Timer
{
public:
    struct Services
    {
        services::TransportService& transport;
        services::TimelineService& timeline;
        services::AutomationService& automation;
        services::MarkerService& markers;
        services::ProjectSettingsService& projectSettings;
    };

    /** One laid-out control of the bar. */
    struct Item
    {
        juce::Component* component = nullptr;
        int width = 0;
        bool startsGroup = false;
    };

    explicit TransportBar (Services);
    ~TransportBar() override;

    /** Failures and notices for the user (the window shows them in its message box). */
    std::function<void (const juce::String&)> onError;

    /** Where the tick reads the audio load (0 to 1); the transport's by default. */
    std::function<float()> readLoad;

    /** The height the layout needs at the width: a multiple of 48. */
    int getRequiredHeight (int width) const;

    void stepBars (int direction);
    void jumpToLocator (bool left);
    void setLocatorToPlayhead (bool left);
    void togglePunch();
    void captureRetrospective();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The controls, for the window's dispatch and for tests
    IconButton goToStartButton, rewindButton, forwardButton, previousMarkerButton, nextMarkerButton, addMarkerButton,
        playButton, stopButton, recordButton, retrospectiveButton, loopButton, punchButton, preRollButton,
        postRollButton, metronomeButton;
    juce::ComboBox countInBox;
    IconButton automationReadButton, automationWriteButton;
    juce::Label positionLabel, timeLabel, leftLocatorLabel, rightLocatorLabel, tempoLabel, signatureLabel, loadLabel;

    const std::vector<Item>& getItems() const noexcept { return items; }

    /** The roll choices of the pre- and post-roll menus, in seconds. */
    static constexpr double rollChoices[] = { 0.0, 0.5, 1.0, 2.0, 4.0 };
    /** "off", "0.5 s", "2 s". */
    static juce::String rollText (double seconds);
    /** "L  1.1" from "L" and "001.01.000". */
    static juce::String locatorText (const juce::String& name, const juce::String& barsBeats);

private:
    void transportStateChanged() override;
    void timelineChanged() override;
    void automationChanged() override;
    void timerCallback() override;

public:
    /** One tick of the 30 Hz refresh: position, time and load. */
    void tick() { timerCallback(); }

private:
    void updateButtons();
    void updateTimelineFields();
    void applyTempoFromLabel();
    void applyTimeSignatureFromLabel();
    void showRollMenu (bool pre);
    void showTimeDisplayMenu();
    void showLocatorMenu (bool left);
    void jumpToMarker (bool next);
    /** Places the items for the width; gives the number of rows. */
    int layoutItems (int width, bool apply);

    services::TransportService& transport;
    services::TimelineService& timeline;
    services::AutomationService& automation;
    services::MarkerService& markers;
    services::ProjectSettingsService& projectSettings;

    int overloadTicks = 0;
    std::vector<Item> items;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TransportBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBar)
};
} // namespace nq::ui
