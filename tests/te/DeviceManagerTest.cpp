/*
 * Runs a real engine on a fake audio device with three inputs and five outputs and checks how the
 * device manager presents it. `Fixture` clears stored settings if asked, builds the engine, adds
 * the fake device type and initialises, in that order. Tests then look devices up by ID, drive
 * audio blocks by hand or send MIDI into virtual inputs. Those about stored settings build two
 * fixtures in turn under one engine name, the second with `Run::next`. One test uses the machine's
 * own device types instead.
 */
#include "EngineTestSupport.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/core/WaveDeviceDescription.h"

#include <gtest/gtest.h>

using namespace nq::te;

namespace
{
// Returning true from the first hook makes the device manager ask `describeWaveDevices` for the
// split instead of pairing channels itself.
struct SplitBehaviour : test::ManualDevicesBehaviour
{
    bool isDescriptionOfWaveDevicesSupported() override { return true; }
    void describeWaveDevices (std::vector<WaveDeviceDescription>& list, juce::AudioIODevice& device,
                              bool isInput) override
    {
        // One mono device per channel, so the hook's choice is visible.
        auto count = isInput ? device.getInputChannelNames().size() : device.getOutputChannelNames().size();
        // For the three inputs this gives channel 0 the name "First", leaves the others unnamed so
        // that a default name is used, and turns channel 1 off.
        for (int i = 0; i < count; ++i)
            list.push_back (WaveDeviceDescription::withNumChannels (i == 0 ? "First" : "", i, 1, i != 1));
    }
};

/** A first run starts from no settings (the tests share one private home); the next run of a
    test finds what its first one stored. */
enum class Run
{
    first,
    next
};

// Called while the engine's constructor argument is being evaluated, so old settings are gone
// before the engine can read them.
juce::String settingsFor (const juce::String& engineName, Run run)
{
    if (run == Run::first)
        test::forgetEngineSettings (engineName);
    return engineName;
}

struct Fixture
{
    explicit Fixture (const juce::String& name,
                      std::unique_ptr<EngineBehaviour> behaviour = std::make_unique<test::ManualDevicesBehaviour>(),
                      bool withDevice = true, Run run = Run::first)
        : engine (settingsFor (name, run), nullptr, std::move (behaviour))
    {
        auto type = std::make_unique<test::FakeDeviceType> (juce::StringArray { "in1", "in2", "in3" },
                                                            juce::StringArray { "o1", "o2", "o3", "o4", "o5" },
                                                            juce::Array<double> { 48000.0 }, withDevice);
        // The plain pointer has to be taken before ownership passes to the audio device manager on
        // the next line. It is valid only while the engine lives.
        deviceType = type.get();
        devices().getAudioDeviceManager().addAudioDeviceType (std::move (type));
        // The type must be added before this call, or there would be no fake device to open.
        initialiseError = devices().initialise();
    }

    DeviceManager& devices() { return engine.getDeviceManager(); }

    Engine engine;
    test::FakeDeviceType* deviceType = nullptr;
    juce::String initialiseError;
};

// Keeps the order of the list, so a comparison also checks the order in which devices are offered.
// It takes input and output lists alike.
juce::StringArray idsOf (const auto& devices)
{
    juce::StringArray ids;
    for (auto* d : devices)
        ids.add (d->getDeviceID());
    return ids;
}

// Copies each message it is given, so a test can look at them after the call has returned, and
// keeps the source number of the last one.
struct RecordingListener : MidiInputDevice::Listener
{
    void handleIncomingMidiMessage (MidiInputDevice&, const juce::MidiMessage& m, juce::uint32 source) override
    {
        messages.push_back (m);
        lastSource = source;
    }
    std::vector<juce::MidiMessage> messages;
    juce::uint32 lastSource = 0;
};
} // namespace

TEST (DeviceManager, WorksWithNoAudioDeviceAtAll)
{
    Fixture f ("NqTeNoDevice", std::make_unique<test::ManualDevicesBehaviour>(), false);
    auto& dm = f.devices();

    EXPECT_EQ (dm.getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
    // Without a device the queries give zero, an empty list or null, and callers need no check of
    // their own first.
    EXPECT_EQ (dm.getSampleRate(), 0.0);
    EXPECT_EQ (dm.getBlockSize(), 0);
    EXPECT_EQ (dm.getCpuUsage(), 0.0);
    EXPECT_EQ (dm.getCurrentStreamTime(), 0.0);
    EXPECT_EQ (dm.getXRunCount(), 0);
    EXPECT_TRUE (dm.getWaveInputDevices().isEmpty());
    EXPECT_TRUE (dm.getWaveOutputDevices().isEmpty());
    EXPECT_EQ (dm.getDefaultWaveOutDevice(), nullptr);
    EXPECT_EQ (dm.getDefaultWaveOutDeviceID(), "");
    EXPECT_EQ (dm.getDefaultAudioOutDeviceName (false), "");
    EXPECT_EQ (dm.findOutputDeviceForID ("waveout:1+2"), nullptr);

    // MIDI still works: the merged input is there and virtual inputs can be made.
    ASSERT_FALSE (dm.getMidiInDevices().isEmpty());
    EXPECT_EQ (dm.getMidiInDevices().getFirst()->getDeviceID(), DeviceManager::allMidiInsID);
    EXPECT_TRUE (dm.createVirtualMidiDevice ("Bildschirm-Keyboard").has_value());
    // Both rescans have to keep the virtual input, which no hardware scan could find again.
    dm.rescanMidiDeviceList();
    dm.rescanWaveDeviceList();
    EXPECT_NE (dm.findInputDeviceForID ("vmidiin:Bildschirm-Keyboard"), nullptr);
}

TEST (DeviceManager, SplitsTheDeviceIntoStereoPairsAndMeasuresTheStream)
{
    Fixture f ("NqTeFakeDevice");
    auto& dm = f.devices();
    ASSERT_TRUE (f.initialiseError.isEmpty()) << f.initialiseError;
    ASSERT_NE (f.deviceType->lastCreated, nullptr);

    EXPECT_EQ (dm.getSampleRate(), 48000.0);
    EXPECT_EQ (dm.getBlockSize(), 256);
    // Channels are paired from the front and an odd last one becomes a mono device: three inputs
    // give 1+2 and 3, five outputs give two pairs and 5. IDs and names count channels from 1.
    EXPECT_EQ (idsOf (dm.getWaveInputDevices()), (juce::StringArray { "wavein:1+2", "wavein:3" }));
    EXPECT_EQ (idsOf (dm.getWaveOutputDevices()), (juce::StringArray { "waveout:1+2", "waveout:3+4", "waveout:5" }));
    EXPECT_EQ (dm.getWaveInputDevices()[0]->getNumChannels(), 2);
    EXPECT_EQ (dm.getWaveInputDevices()[0]->getName(), "Input 1+2");
    EXPECT_EQ (dm.getWaveInputDevices()[0]->getDeviceType(), InputDevice::waveDevice);
    EXPECT_FALSE (dm.getWaveInputDevices()[0]->isMidi());
    EXPECT_EQ (dm.getDefaultWaveOutDeviceID(), "waveout:1+2");
    EXPECT_EQ (dm.getDefaultAudioOutDeviceName (false), "Output 1+2");
    EXPECT_EQ (dm.findOutputDeviceForID ("waveout:5"), dm.getWaveOutputDevices()[2]);

    f.deviceType->lastCreated->runBlocks (30);
    // Stream time is the audio delivered so far: 30 blocks of 256 samples at 48000 Hz make 0.16 s.
    EXPECT_DOUBLE_EQ (dm.getCurrentStreamTime(), 30.0 * 256.0 / 48000.0);
    EXPECT_GE (dm.getCpuUsage(), 0.0);
    EXPECT_EQ (dm.getXRunCount(), 0);

    // The default output follows the enabled flags.
    dm.getWaveOutputDevices()[0]->setEnabled (false);
    // With the first pair off, the next enabled output takes over as the default.
    EXPECT_EQ (dm.getDefaultWaveOutDeviceID(), "waveout:3+4");

    dm.closeDevices();
    // Closing brings back the state without a device: rate 0 and no wave inputs.
    EXPECT_EQ (dm.getSampleRate(), 0.0);
    EXPECT_TRUE (dm.getWaveInputDevices().isEmpty());
}

TEST (DeviceManager, AskTheEngineBehaviourHowToSplitDevices)
{
    Fixture f ("NqTeSplit", std::make_unique<SplitBehaviour>());
    auto& dm = f.devices();
    EXPECT_EQ (idsOf (dm.getWaveInputDevices()), (juce::StringArray { "wavein:1", "wavein:2", "wavein:3" }));
    EXPECT_EQ (dm.getWaveInputDevices()[0]->getName(), "First");
    // The hook left this name empty, so it is made from the channel number.
    EXPECT_EQ (dm.getWaveInputDevices()[2]->getName(), "Input 3");
    EXPECT_FALSE (dm.getWaveInputDevices()[1]->isEnabled());
    // The hook is asked about outputs as well, giving five mono devices instead of two pairs and
    // one.
    EXPECT_EQ (dm.getWaveOutputDevices().size(), 5);
}

TEST (DeviceManager, AliasesFlagsAndMonitorModesComeBackNextRun)
{
    {
        // The inner block ends the first engine before the second one starts, so the second can
        // only know what was stored.
        Fixture f ("NqTeDeviceState");
        auto& dm = f.devices();
        auto* input = dm.getWaveInputDevices()[1];
        // The spaces around the alias are trimmed before it is kept, as the second run shows.
        input->setAlias ("  Guitar DI  ");
        input->setEnabled (false);
        input->setMonitorMode (InputDevice::MonitorMode::on);
        dm.getWaveOutputDevices()[1]->setAlias ("Headphones");
        ASSERT_TRUE (dm.createVirtualMidiDevice ("Pads").has_value());
        dm.findInputDeviceForID ("vmidiin:Pads")->setEnabled (false);
    }
    // `Run::next` is essential here: the default would wipe the settings under test.
    Fixture f ("NqTeDeviceState", std::make_unique<test::ManualDevicesBehaviour>(), true, Run::next);
    auto& dm = f.devices();
    auto* input = dm.getWaveInputDevices()[1];
    EXPECT_EQ (input->getAliasIfSet(), "Guitar DI");
    EXPECT_EQ (input->getAlias(), "Guitar DI");
    EXPECT_FALSE (input->isEnabled());
    EXPECT_EQ (input->getMonitorMode(), InputDevice::MonitorMode::on);
    EXPECT_EQ (dm.getWaveOutputDevices()[1]->getAliasOrName(), "Headphones");
    // `getAliasIfSet` gives an empty string where no alias was set, while `getAliasOrName` falls
    // back to the device's name.
    EXPECT_EQ (dm.getWaveOutputDevices()[0]->getAliasIfSet(), "");
    EXPECT_EQ (dm.getWaveOutputDevices()[0]->getAliasOrName(), "Output 1+2");
    // The virtual input is back without being created again, and it is still disabled.
    auto* pads = dm.findInputDeviceForID ("vmidiin:Pads");
    ASSERT_NE (pads, nullptr);
    EXPECT_FALSE (pads->isEnabled());

    // A blank alias clears it.
    input->setAlias ("   ");
    EXPECT_EQ (input->getAlias(), "Input 3");
}

TEST (DeviceManager, VirtualMidiInputsDeliverWhileEnabledAndHaveUniqueNames)
{
    Fixture f ("NqTeVirtualMidi");
    auto& dm = f.devices();
    ASSERT_TRUE (dm.createVirtualMidiDevice ("Bildschirm-Keyboard").has_value());
    // A name already in use is refused, and so is one made only of spaces.
    EXPECT_FALSE (dm.createVirtualMidiDevice ("Bildschirm-Keyboard").has_value());
    EXPECT_FALSE (dm.createVirtualMidiDevice ("   ").has_value());

    // Counting, and not just finding, shows that the refused second call left no twin behind.
    int keyboards = 0;
    MidiInputDevice* keyboard = nullptr;
    for (auto* d : dm.getMidiInDevices())
        if (d->getName() == "Bildschirm-Keyboard")
            ++keyboards, keyboard = d;
    ASSERT_EQ (keyboards, 1);
    EXPECT_TRUE (keyboard->isVirtual());
    EXPECT_TRUE (keyboard->isMidi());
    EXPECT_EQ (keyboard->getDeviceType(), InputDevice::virtualMidiDevice);

    RecordingListener listener;
    keyboard->addListener (listener);
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, 1.0f), 7);
    // A disabled input drops what arrives, so the listener gets note 60 but never 62.
    keyboard->setEnabled (false);
    keyboard->handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 62, 1.0f), 7);
    // The listener is a local that is destroyed before the fixture, so it has to be taken off
    // while both exist.
    keyboard->removeListener (listener);
    ASSERT_EQ (listener.messages.size(), 1u);
    EXPECT_EQ (listener.messages[0].getNoteNumber(), 60);
    // A float velocity of 1.0 becomes 127, the top of the MIDI range.
    EXPECT_EQ (listener.messages[0].getVelocity(), 127);
    EXPECT_EQ (listener.lastSource, 7u);

    // Rescanning keeps the same device objects, so nobody holding one is left dangling.
    dm.rescanMidiDeviceList();
    EXPECT_TRUE (dm.getMidiInDevices().contains (keyboard));
    dm.deleteVirtualMidiDevice ("Bildschirm-Keyboard");
    EXPECT_EQ (dm.findInputDeviceForID ("vmidiin:Bildschirm-Keyboard"), nullptr);
    // Deleting a virtual input leaves the merged input in place.
    EXPECT_NE (dm.findInputDeviceForID (DeviceManager::allMidiInsID), nullptr);
}

TEST (InputDevice, RetrospectiveBufferLengthIsNeverNegative)
{
    Fixture f ("NqTeRetro");
    auto* input = f.devices().getWaveInputDevices()[0];
    EXPECT_EQ (input->getRetrospectiveBufferLength(), 0.0);
    input->updateRetrospectiveBufferLength (30.0);
    EXPECT_EQ (input->getRetrospectiveBufferLength(), 30.0);
    // A negative length is stored as 0, which also replaces the 30 s set before.
    input->updateRetrospectiveBufferLength (-1.0);
    EXPECT_EQ (input->getRetrospectiveBufferLength(), 0.0);
}

TEST (WaveDeviceDescription, WithNumChannelsCountsUpFromTheFirstChannel)
{
    // The arguments are name, first channel, count and enabled flag. Channels count from 0 here,
    // so first channel 2 with count 2 gives 2 and 3.
    auto stereo = WaveDeviceDescription::withNumChannels ("", 2, 2, true);
    EXPECT_EQ (stereo.channels, (std::vector<int> { 2, 3 }));
    EXPECT_EQ (stereo.getNumChannels(), 2);
    EXPECT_TRUE (stereo.enabled);
    auto mono = WaveDeviceDescription::withNumChannels ("Mic", 4, 1, false);
    EXPECT_EQ (mono.channels, (std::vector<int> { 4 }));
    EXPECT_EQ (mono.name, "Mic");
    EXPECT_FALSE (mono.enabled);
}

TEST (DeviceManager, StartsOnTheSystemsDeviceTypesWhateverTheMachineHas)
{
    // On a machine without sound hardware (CI) no device opens and the engine still runs.
    Engine engine ("NqTeSystemDevices");
    auto& dm = engine.getDeviceManager();
    auto* device = dm.getAudioDeviceManager().getCurrentAudioDevice();
    // Written as a comparison of two conditions, so it holds on any machine: either a device is
    // open with a rate and outputs, or there is none of these.
    EXPECT_EQ (device == nullptr, dm.getSampleRate() == 0.0);
    EXPECT_EQ (device == nullptr, dm.getWaveOutputDevices().isEmpty());
    EXPECT_NE (dm.findInputDeviceForID (DeviceManager::allMidiInsID), nullptr);
}

TEST (DeviceManager, RecordingSettingsOfInputsAreKeptAndCheckedNextRun)
{
    {
        Fixture f ("NqTeRecordingSettings");
        auto* input = f.devices().getWaveInputDevices()[0];
        // These defaults can be relied on only because the first run starts without stored
        // settings.
        EXPECT_EQ (input->getOutputFormat(), "WAV file");
        EXPECT_EQ (input->getBitDepth(), 24);
        input->setOutputFormat ("FLAC file");
        input->setBitDepth (16);
        // The unusable depth is ignored and the 16 set just before stays, which the second run
        // confirms.
        input->setBitDepth (20); // not a depth any format writes
        input->setMergeMode (WaveInputDevice::MergeMode::replace);
        ASSERT_TRUE (f.devices().createVirtualMidiDevice ("Keys").has_value());
        // The lookup returns the general input type; the recording switches for MIDI need the
        // cast.
        auto* keys = dynamic_cast<MidiInputDevice*> (f.devices().findInputDeviceForID ("vmidiin:Keys"));
        ASSERT_NE (keys, nullptr);
        keys->setMergeRecordings (true);
    }
    Fixture f ("NqTeRecordingSettings", std::make_unique<test::ManualDevicesBehaviour>(), true, Run::next);
    auto* input = f.devices().getWaveInputDevices()[0];
    EXPECT_EQ (input->getOutputFormat(), "FLAC file");
    EXPECT_EQ (input->getBitDepth(), 16);
    EXPECT_EQ (input->getMergeMode(), WaveInputDevice::MergeMode::replace);
    EXPECT_EQ (WaveInputDevice::getMergeModeNames(), (juce::StringArray { "Overlay newly recorded clips onto edit",
                                                                          "Replace old clips in edit with new ones" }));
    auto* keys = dynamic_cast<MidiInputDevice*> (f.devices().findInputDeviceForID ("vmidiin:Keys"));
    ASSERT_NE (keys, nullptr);
    EXPECT_TRUE (keys->isMergingRecordings());
    // Merging and replacing are separate settings, so turning on the first must not turn on the
    // second.
    EXPECT_FALSE (keys->isReplacingExistingClips());
}

TEST (DeviceManager, StreamTimeStartsAgainWhenTheDeviceStartsAgain)
{
    Fixture f ("NqTeStreamRestart", std::make_unique<test::ManualDevicesBehaviour>());
    auto& dm = f.devices();
    ASSERT_NE (f.deviceType->lastCreated, nullptr);
    f.deviceType->lastCreated->runBlocks (30);
    ASSERT_GT (dm.getCurrentStreamTime(), 0.0);

    // Opened again (as after a change of rate or device), the time counts from there.
    auto& manager = dm.getAudioDeviceManager();
    // Closing destroys the current device object, so the new one is fetched from the manager below
    // rather than through the pointer used before.
    manager.closeAudioDevice();
    manager.restartLastAudioDevice();
    auto* device = dynamic_cast<test::FakeAudioDevice*> (manager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (dm.getCurrentStreamTime(), 0.0);

    device->runBlocks (10);
    // Only the ten blocks since the restart count, about 0.053 s; carrying on from before would
    // give 40 blocks.
    EXPECT_DOUBLE_EQ (dm.getCurrentStreamTime(), 10.0 * 256.0 / 48000.0);
}
