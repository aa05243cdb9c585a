/*
 * Tests the audio settings component: its MIDI input switches and layout, its test tone and what
 * it shows with no device open. The switches are compared with the MIDI service's list, so the
 * checks adapt to the inputs of the machine. The tone is tested twice, once by calling the
 * component's player by hand with a fake device, and once on a running JACK device while the
 * component is destroyed. Button clicks take effect through the message loop, so the tests wait
 * for the new state before going on.
 */
#include "DrawnTexts.h"
#include "nq/engine/EngineContext.h"
#include "nq/engine/TestToneSource.h"
#include "nq/services/midi/MidiService.h"
#include "nq/test/FakeAudioDevice.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/dialogs/AudioSettingsComponent.h"
#include "nq/ui/look/NqLookAndFeel.h"
#include "nq/plugins/ui/Theme.h"

#include "JackServicesTest.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
/** A JACK device at 44.1 kHz, a rate it cannot be switched from. */
using DeviceAt44100 = nq::test::JackServicesTestAt<44100>;
using nq::ui::AudioSettingsComponent;

// Adds a MIDI service built on the fixture's engine context. It is released before the base tears
// that context down.
class AudioSettingsComponentTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        midi = std::make_unique<nq::services::MidiService> (*context);
    }
    void TearDown() override
    {
        midi.reset();
        ServicesTest::TearDown();
    }
    std::unique_ptr<nq::services::MidiService> midi;
};

TEST_F (AudioSettingsComponentTest, OneSwitchPerMidiInputAndTheBlockSizedToThem)
{
    AudioSettingsComponent settings (*context, *midi);
    const auto inputs = midi->getInputDevices();
    // Has to stop the test on a mismatch, since the loop below indexes the list by switch number.
    ASSERT_EQ (settings.getNumInputToggles(), (int)inputs.size());
    // The notice stands in for the switches, so it shows exactly when there are none.
    EXPECT_EQ (settings.getEmptyNotice().isVisible(), inputs.empty());
    for (int i = 0; i < settings.getNumInputToggles(); ++i)
    {
        EXPECT_EQ (settings.getInputToggle (i).getButtonText(), inputs[(size_t)i].name);
        EXPECT_EQ (settings.getInputToggle (i).getToggleState(), inputs[(size_t)i].enabled);
    }

    // 560 x 760: the tone row at the bottom, the MIDI block above it, the device selector above that
    const int rows = std::max<int> (1, (int)inputs.size());
    // From the bottom: a 16 px margin, the 28 px tone row, a 16 px gap, then the block, which is
    // 24 px a row plus 36. One input gives 760 - 60 - 60 = 640. With no inputs the block still has
    // one row, which the notice takes.
    const int blockTop = 760 - 16 - 28 - 16 - (24 * rows + 36);
    EXPECT_EQ (settings.getTestToneButton().getBounds(), juce::Rectangle<int> (16, 716, 120, 28));
    EXPECT_EQ (settings.getFrequencySlider().getBounds(), juce::Rectangle<int> (232, 716, 312, 28));
    // Ends at 434 + 110 = 544, the same 16 px from the right edge as the slider.
    EXPECT_EQ (settings.getRescanButton().getBounds(), juce::Rectangle<int> (434, blockTop, 110, 28));
    EXPECT_EQ (settings.getEmptyNotice().getBounds(), juce::Rectangle<int> (16, blockTop + 28, 528, 24));
    // the framework's selector takes the height its rows need, within the room it is given
    const auto selector = settings.getDeviceSelector().getBounds();
    EXPECT_EQ (selector.getPosition(), juce::Point<int> (16, 16));
    EXPECT_EQ (selector.getWidth(), 528);
    EXPECT_LE (selector.getBottom(), blockTop - 8);

    // A machine without MIDI inputs has nothing to switch, so this part runs only where there is
    // one.
    if (!inputs.empty())
    {
        // a switch turns its input on or off through the service
        auto& toggle = settings.getInputToggle (0);
        const bool was = inputs[0].enabled;
        toggle.triggerClick();
        ASSERT_TRUE (nq::test::waitUntil ([&] { return midi->getInputDevices()[0].enabled != was; }));
        // Puts the input back as it was found.
        midi->setInputDeviceEnabled (inputs[0].id, was);
    }

    nq::ui::NqLookAndFeel look;
    settings.setLookAndFeel (&look);
    auto image = nq::test::makeBackdrop (560, 760, nq::plugins::ui::theme::backgroundBase);
    juce::Graphics g (image);
    settings.paintEntireComponent (g, false);
    nq::test::saveSnapshot (image, "audio-settings");
    auto& firstInput = settings.getInputToggle (0);
    EXPECT_GT (nq::test::inkShare (image, settings.getLocalArea (&firstInput, firstInput.getLocalBounds())), 0.02)
        << "the inputs' switches are drawn";
    // The look was declared after the settings and so is destroyed first. The component must let
    // go of it before that.
    settings.setLookAndFeel (nullptr);
}

TEST_F (AudioSettingsComponentTest, TheToneButtonPlaysTheToneThroughTheComponentsPlayer)
{
    AudioSettingsComponent settings (*context, *midi);
    nq::test::FakeDeviceSetup setup;
    setup.outputs = { "Out 1", "Out 2" };
    nq::test::FakeAudioDevice device (setup);
    // The channel mask 3 has bits 0 and 1 set, which opens both outputs and no inputs. An empty
    // string returned means success.
    ASSERT_TRUE (device.open ({}, 3, 48000.0, nq::test::FakeAudioDevice::block).isEmpty());
    auto& player = settings.getPlayer();
    // No device thread runs here, so the test makes the device's calls itself: start, then one
    // callback for each block, then stop.
    player.audioDeviceAboutToStart (&device);

    // Renders one block and returns the peak of the quieter channel, so a tone on one side only
    // would read as 0.
    auto peakOfBlock = [&player]
    {
        juce::AudioBuffer<float> out (2, 512);
        out.clear();
        player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 512, {});
        return std::min (out.getMagnitude (0, 0, 512), out.getMagnitude (1, 0, 512));
    };
    EXPECT_EQ (peakOfBlock(), 0.0f);

    settings.getTestToneButton().triggerClick();
    // The click is posted as a message, and the tone is measured only once the button shows it is
    // on.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return settings.getTestToneButton().getToggleState(); }));
    EXPECT_NEAR (peakOfBlock(), nq::engine::TestToneSource::amplitude, 0.01f);

    // With a synchronous notification the change has been passed on before the next block is
    // rendered. A new frequency must leave the level alone.
    settings.getFrequencySlider().setValue (1000.0, juce::sendNotificationSync);
    EXPECT_NEAR (peakOfBlock(), nq::engine::TestToneSource::amplitude, 0.01f);

    settings.getTestToneButton().triggerClick();
    ASSERT_TRUE (nq::test::waitUntil ([&] { return !settings.getTestToneButton().getToggleState(); }));
    // Exactly 0: the first block after switching off is already silent.
    EXPECT_EQ (peakOfBlock(), 0.0f);
    // Ends the run while the device and the settings both still exist.
    player.audioDeviceStopped();
}

using AudioSettingsOnARunningDevice = DeviceAt44100;

TEST_F (AudioSettingsOnARunningDevice, OpeningAndClosingWithTheTonePlayingLeavesTheDeviceRunning)
{
    // Declared outside the loop so that it outlives each of the components using it.
    nq::services::MidiService midi (*context);
    auto& devices = context->getAudioDeviceManager();
    // Whether the device's thread is inside the tone at the moment of destruction is a matter of
    // timing, so the test tries 20 times.
    for (int i = 0; i < 20; ++i)
    {
        auto settings = std::make_unique<AudioSettingsComponent> (*context, midi);
        settings->getTestToneButton().triggerClick();
        // Makes sure the tone is switched on before the component goes.
        ASSERT_TRUE (nq::test::waitUntil ([&] { return settings->getTestToneButton().getToggleState(); }));
        settings.reset(); // the device's thread may be inside the tone right now
    }
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    // Closing the settings may end the tone but must not stop the device itself.
    EXPECT_TRUE (devices.getCurrentAudioDevice()->isPlaying());
}
} // namespace
namespace
{
TEST_F (AudioSettingsComponentTest, WithNoDeviceOpenTheTypeChoiceSaysSo)
{
    // The rest only makes sense with no device type in use, so an open device stops the test here.
    ASSERT_TRUE (context->getAudioDeviceManager().getCurrentAudioDeviceType().isEmpty())
        << "no device of any type is open here";
    AudioSettingsComponent settings (*context, *midi);
    juce::ComboBox* typeBox = nullptr;
    // The framework's selector is a child of the settings and its boxes are one level further
    // down. The first combo box found there is taken as the type choice.
    for (auto* child : settings.getChildren())
        for (auto* inner : child->getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (inner); box != nullptr && typeBox == nullptr)
                typeBox = box;
    ASSERT_NE (typeBox, nullptr);
    // In JUCE an id of 0 means that nothing is selected, which is when the replacement text
    // applies.
    EXPECT_EQ (typeBox->getSelectedId(), 0);
    EXPECT_EQ (typeBox->getTextWhenNothingSelected(), "None open (is a JACK server running?)");
    // Goes beyond the stored text and checks that it is really painted.
    EXPECT_TRUE (nq::test::textsDrawnBy (*typeBox).contains ("None open (is a JACK server running?)"));
}
} // namespace
