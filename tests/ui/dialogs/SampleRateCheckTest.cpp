/*
 * Checks the question asked when project and audio device run at different sample rates, and that
 * the plugin manager exists once per slot. The helper askAbout stores a project rate, runs the
 * check and hands back the open alert, whose button the test then presses. A JACK device leads to
 * an offer to switch the project, a fake device that knows both rates to an offer to switch the
 * device. Alerts, answers and closing windows take effect through the message loop, so results are
 * awaited with waitUntil.
 */
#include "nq/ui/plugins/PluginManagerWindow.h"
#include "nq/ui/window/WindowSettings.h"

#include "DialogAlerts.h"
#include "JackServicesTest.h"

#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/test/FakeAudioDevice.h"
#include "nq/test/WaitUntil.h"

namespace nq::test
{
namespace
{
/** Sets the project's rate outside the check and answers the question that follows with the button. */
juce::AlertWindow* askAbout (services::ProjectService& project, services::ProjectSettingsService& settings,
                             double projectRate, juce::Component& owner)
{
    auto stored = settings.getSettings();
    stored.sampleRate = projectRate;
    EXPECT_TRUE (settings.setSettings (stored));
    // Local on purpose of the flow below: the check is gone once this function returns, while the
    // alert stays open, so an answer has to work without it.
    ui::SampleRateCheck check;
    // An error reported by the check fails the test through this callback.
    check.check (project, settings, owner, [] (const juce::String& e) { ADD_FAILURE() << e; });
    juce::AlertWindow* box = nullptr;
    EXPECT_TRUE (waitUntil ([&] { return (box = alertsTitled ("Sample rate").getFirst()) != nullptr; }));
    // The same edit file is not asked about twice in a row.
    check.check (project, settings, owner, {});
    // Runs what the second call may have queued, so that a second alert would already be counted.
    deliverPendingMessages();
    EXPECT_EQ (alertsTitled ("Sample rate").size(), 1);
    // Null if no alert appeared in time, so callers assert on it before pressing a button.
    return box;
}
} // namespace

using SampleRateOnJack = JackServicesTestAt<44100>;

TEST_F (SampleRateOnJack, ADeviceTheServerRunsOffersToSwitchTheProjectInOneStep)
{
    services::ProjectSettingsService settings (*context, *projectService);
    ASSERT_DOUBLE_EQ (settings.getDeviceSampleRate(), 44100.0);
    juce::Component owner;
    auto* box = askAbout (*projectService, settings, 48000.0, owner);
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (alertText (*box).startsWith (
        "The project runs at 48000 Hz, the audio device at 44100 Hz. The device cannot be switched"));
    EXPECT_TRUE (alertText (*box).contains ("Switch the project to 44100 Hz?"));
    // Counted just before the answer, so that the change of rate must add exactly one undo step.
    const auto steps = undoNames().size();
    box->triggerButtonClick ("Switch project");
    ASSERT_TRUE (waitUntil ([&] { return settings.getSettings().sampleRate == 44100.0; }));
    EXPECT_EQ (undoNames().size(), steps + 1);
    EXPECT_DOUBLE_EQ (settings.getDeviceSampleRate(), 44100.0);
}

class SampleRateOnFakeDevice : public ServicesTest
{
protected:
    // The device is opened once for the whole suite on the shared context; the result is kept so
    // that SetUp can fail each test if opening did not work.
    static void SetUpTestSuite()
    {
        ServicesTest::SetUpTestSuite();
        deviceOpened = openFakeDevice (context->getAudioDeviceManager(), {}, { "o1", "o2" }, { 44100.0, 48000.0 });
    }
    void SetUp() override
    {
        ASSERT_TRUE (deviceOpened);
        ServicesTest::SetUp();
    }
    void TearDown() override
    {
        // A question left open by a test must not be found by the next one, which looks alerts up
        // by the same title.
        dismissAlerts ("Sample rate");
        ServicesTest::TearDown();
    }
    static inline bool deviceOpened = false;
};

TEST_F (SampleRateOnFakeDevice, ADeviceWithBothRatesOffersToSwitchTheDevice)
{
    services::ProjectSettingsService settings (*context, *projectService);
    // The device outlives the single test and the switch below leaves it at 48000 Hz, so each test
    // sets its own starting rate.
    ASSERT_TRUE (settings.setDeviceSampleRate (44100.0));
    juce::Component owner;
    auto* box = askAbout (*projectService, settings, 48000.0, owner);
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (alertText (*box).startsWith (
        "The project runs at 48000 Hz, the audio device at 44100 Hz.\n\nSwitch the audio device?"));
    box->triggerButtonClick ("Switch device");
    ASSERT_TRUE (waitUntil ([&] { return settings.getDeviceSampleRate() == 48000.0; }));
    EXPECT_DOUBLE_EQ (settings.getSettings().sampleRate, 48000.0);
}

TEST_F (SampleRateOnFakeDevice, LeavingItAsItIsOrAClosedWindowChangesNothing)
{
    services::ProjectSettingsService settings (*context, *projectService);
    ASSERT_TRUE (settings.setDeviceSampleRate (44100.0));
    auto owner = std::make_unique<juce::Component>();
    auto* box = askAbout (*projectService, settings, 48000.0, *owner);
    ASSERT_NE (box, nullptr);
    // The owner goes while its question is still open. The button can still be pressed and closes
    // the alert, but the device must stay at 44100 Hz.
    owner.reset();
    box->triggerButtonClick ("Switch device");
    ASSERT_TRUE (waitUntil ([] { return alertsTitled ("Sample rate").isEmpty(); }));
    // Lets any late effect of the click happen before the rate is compared.
    deliverPendingMessages();
    EXPECT_DOUBLE_EQ (settings.getDeviceSampleRate(), 44100.0);
}

using PluginManagerSlot = ServicesTest;

TEST_F (PluginManagerSlot, OneManagerAtATimeAndANewOneAfterClosing)
{
    services::PluginService plugins (*context, *projectService);
    std::unique_ptr<ui::PluginManagerWindow> slot;
    ui::showPluginManager (slot, plugins);
    ASSERT_NE (slot, nullptr);
    auto* first = slot.get();
    ui::showPluginManager (slot, plugins);
    EXPECT_EQ (slot.get(), first);

    first->closeButtonPressed();
    // The slot is emptied some time after the close button, and the first window must not be used
    // from then on.
    ASSERT_TRUE (waitUntil ([&] { return slot == nullptr; }));
    ui::showPluginManager (slot, plugins);
    EXPECT_NE (slot, nullptr);
    slot.reset();
}
} // namespace nq::test
