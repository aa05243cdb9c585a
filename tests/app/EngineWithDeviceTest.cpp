/*
 * These tests run the engine context and the project settings against a fake audio device, so the
 * expected channels and rates are known and no hardware is needed. The suite builds one context,
 * opens the fake device in its device manager and rescans the wave devices. The tests share this
 * context, so input and rate settings made by one test are still in place when the next one runs.
 * Edits and projects are created in a scratch folder that belongs to the single test.
 */
#include "nq/test/FakeAudioDevice.h"
#include "nq/test/ScratchFolder.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/devices/EditInputDevices.h"

#include <gtest/gtest.h>

using nq::services::ProjectSettings;

// One engine with a fake interface: inputs "in1", "monitor_L", "in2", "in3", four outputs, 44.1 and 48 kHz.
class EngineWithDeviceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        context = new nq::engine::EngineContext ("Tolvane");
        deviceOpened = nq::test::openFakeDevice (context->getAudioDeviceManager(), { "in1", "monitor_L", "in2", "in3" },
                                                 { "o1", "o2", "o3", "o4" }, { 44100.0, 48000.0 });
        // The rescan comes after the device is opened, so that the wave device list is built from
        // the fake channels.
        context->getDeviceManager().rescanWaveDeviceList();
    }

    static void TearDownTestSuite()
    {
        delete context;
        context = nullptr;
    }

    // The result of opening is kept in a static and asserted here, so without a device each test
    // fails before its body runs.
    void SetUp() override { ASSERT_TRUE (deviceOpened); }

    static inline nq::engine::EngineContext* context = nullptr;
    static inline bool deviceOpened = false;
    nq::test::ScratchFolder folder;
};

TEST_F (EngineWithDeviceTest, InputsFollowTheProgramsSplitAndAllAreEnabled)
{
    auto inputs = context->getDeviceManager().getWaveInputDevices();
    std::vector<std::vector<int>> channels;
    for (auto* input : inputs)
        channels.push_back (input->getChannels());
    // Channel indexes follow the names: in1 is 0, monitor_L is 1, in2 is 2, in3 is 3. Three mono
    // inputs and the pair 2 and 3 are expected; channel 1 appears in none of them.
    EXPECT_EQ (channels, (std::vector<std::vector<int>> { { 0 }, { 2 }, { 3 }, { 2, 3 } }));

    for (auto* input : inputs)
    {
        // Every input is first switched off and out of automatic monitoring, so the expectations
        // below can only be met by enableAllAudioInputs().
        input->setEnabled (false);
        input->setMonitorMode (nq::te::InputDevice::MonitorMode::off);
    }
    context->enableAllAudioInputs();
    for (auto* input : context->getDeviceManager().getWaveInputDevices())
    {
        EXPECT_TRUE (input->isEnabled());
        EXPECT_EQ (input->getMonitorMode(), nq::te::InputDevice::MonitorMode::automatic);
    }
    // The four output channels are expected as two devices, not four.
    EXPECT_EQ (context->getDeviceManager().getWaveOutputDevices().size(), 2);
}

TEST_F (EngineWithDeviceTest, AnAudioInputFeedingATrackKeepsThirtySecondsOthersOne)
{
    auto edit = nq::te::createEmptyEdit (context->getEngine(), folder / "Song.tracktionedit");
    auto* track = nq::te::getAudioTracks (*edit).getFirst();
    ASSERT_NE (track, nullptr);

    nq::te::InputDeviceInstance* fed = nullptr;
    // Takes the first wave input; the other instances stay without a target and serve as the
    // comparison.
    for (auto* instance : edit->getEditInputDevices().getAllInputDevices())
        if (instance->getInputDevice().getDeviceType() == nq::te::InputDevice::waveDevice && fed == nullptr)
            fed = instance;
    ASSERT_NE (fed, nullptr);

    // Sized once before a target is set: the one second here shows that the thirty seconds below
    // come from the assignment.
    nq::engine::EngineContext::sizeRetrospectiveBuffers (*edit);
    EXPECT_DOUBLE_EQ (fed->getInputDevice().getRetrospectiveBufferLength(), 1.0);

    ASSERT_TRUE (fed->setTarget (track->itemID, false, nullptr).has_value());
    nq::engine::EngineContext::sizeRetrospectiveBuffers (*edit);
    for (auto* instance : edit->getEditInputDevices().getAllInputDevices())
    {
        const bool audio = instance->getInputDevice().getDeviceType() == nq::te::InputDevice::waveDevice;
        // The condition groups as (!audio || instance == fed). An input that is not a wave device
        // expects 30 even without a target, the fed wave input 30, and other wave inputs 1.
        const double expected = !audio || instance == fed ? 30.0 : 1.0;
        EXPECT_DOUBLE_EQ (instance->getInputDevice().getRetrospectiveBufferLength(), expected)
            << instance->getInputDevice().getName();
    }
}

TEST_F (EngineWithDeviceTest, ProjectRateComesFromTheDeviceAndOnlyListedRatesCanBeSet)
{
    nq::services::ProjectService project (*context);
    nq::services::ProjectSettingsService settings (*context, project);
    // Set before the project is created, so the rate the new project takes over is known whatever
    // an earlier test left on the device.
    ASSERT_TRUE (settings.setDeviceSampleRate (44100.0));
    ASSERT_TRUE (project.createProject (folder.get(), "Song"));
    // Reads the edit's state tree directly, to show that the rate is stored with the project and
    // not just reported by the settings service.
    EXPECT_DOUBLE_EQ ((double)project.getEdit()->state.getChildWithName ("NQPROJECTSETTINGS")["sampleRate"], 44100.0);
    EXPECT_DOUBLE_EQ (settings.getSettings().sampleRate, 44100.0);
    EXPECT_EQ (settings.getAvailableSampleRates(), (juce::Array<double> { 44100.0, 48000.0 }));
    EXPECT_TRUE (settings.canDeviceRunAt (48000.0));
    EXPECT_FALSE (settings.canDeviceRunAt (96000.0));

    const auto refused = settings.setDeviceSampleRate (96000.0);
    ASSERT_FALSE (refused);
    EXPECT_EQ (refused.error().code, nq::core::ErrorCode::invalidRequest);
    EXPECT_EQ (refused.error().message, "The audio device \"Fake Interface\" does not support 96000 Hz.");

    // The device runs at 44100 Hz. A project rate 0.4 Hz away on either side still matches, while
    // 44100.5 does not.
    const std::pair<double, bool> cases[] { { 44100.4, true }, { 44100.5, false }, { 44099.6, true } };
    for (auto [rate, matches] : cases)
    {
        ProjectSettings s = settings.getSettings();
        s.sampleRate = rate;
        ASSERT_TRUE (settings.setSettings (s));
        EXPECT_EQ (settings.deviceMatchesProject(), matches) << rate;
    }

    // Starts from default settings, so the odd sample rate left by the loop above is not carried
    // over.
    ProjectSettings flac;
    flac.recordFormat = nq::services::RecordFormat::flac;
    flac.bitDepth = 16;
    flac.audioRecordMode = 1;
    ASSERT_TRUE (settings.setSettings (flac));
    // The project settings must reach each wave input: format and bit depth as set, and record
    // mode 1 as the replace merge mode.
    for (auto* input : context->getDeviceManager().getWaveInputDevices())
    {
        EXPECT_EQ (input->getOutputFormat(),
                   context->getEngine().getAudioFileFormatManager().getFlacFormat()->getFormatName());
        EXPECT_EQ (input->getBitDepth(), 16);
        EXPECT_EQ (input->getMergeMode(), nq::te::WaveInputDevice::MergeMode::replace);
    }
}
