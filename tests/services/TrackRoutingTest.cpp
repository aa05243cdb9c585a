/*
 * Tests which inputs and outputs a track is offered and what happens when they are assigned,
 * renamed or disabled. One fake device with four channels each way is opened for the whole suite,
 * while project and track service are new for each test. Aliases and enabled states belong to the
 * engine's devices and not to the project, so they outlast a test unless they are put back.
 */
#include "ServicesFixture.h"

#include "nq/services/midi/MidiService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/test/FakeAudioDevice.h"

using nq::services::TrackService;

/** A project on an engine whose audio device is a fake interface of four inputs and four outputs. */
class TrackRoutingTest : public nq::test::ServicesTest
{
protected:
    static void SetUpTestSuite()
    {
        ServicesTest::SetUpTestSuite();
        // The result is kept for SetUp() to check in each test. The rescan then builds the
        // engine's wave inputs and outputs from the channels of the device just opened.
        deviceOpened = nq::test::openFakeDevice (context->getAudioDeviceManager(), { "in1", "in2", "in3", "in4" },
                                                 { "o1", "o2", "o3", "o4" }, { 48000.0 });
        context->getDeviceManager().rescanWaveDeviceList();
    }

    void SetUp() override
    {
        ASSERT_TRUE (deviceOpened);
        ServicesTest::SetUp();
        tracks = std::make_unique<TrackService> (*projectService);
    }
    void TearDown() override
    {
        // An alias left behind would hide the channel name, and a later test looking for "Input
        // 3+4" would not find its port.
        for (auto* d : context->getDeviceManager().getWaveInputDevices())
            d->setAlias ({});
        for (auto* d : context->getDeviceManager().getWaveOutputDevices())
            d->setAlias ({});
        tracks.reset();
        ServicesTest::TearDown();
    }

    static juce::StringArray names (const auto& infos)
    {
        juce::StringArray out;
        for (auto& i : infos)
            out.add (i.name);
        return out;
    }

    // Static because it is set once in SetUpTestSuite(), before there is a test object.
    static inline bool deviceOpened = false;
    std::unique_ptr<TrackService> tracks;
};

TEST_F (TrackRoutingTest, InputsAreOfferedByChannelCountUnderTheirAliasOrChannels)
{
    auto& stereo = **tracks->createAudioTrack ("Stereo", 2);
    auto& mono = **tracks->createAudioTrack ("Mono", 1);
    // The track's channel count decides the list: a stereo track gets pairs only, a mono track
    // single channels only.
    const auto stereoInputs = tracks->getAvailableAudioInputs (stereo);
    ASSERT_FALSE (stereoInputs.isEmpty());
    for (auto& i : stereoInputs)
        EXPECT_EQ (i.channels, 2) << i.name;
    for (auto& i : tracks->getAvailableAudioInputs (mono))
        EXPECT_EQ (i.channels, 1) << i.name;
    EXPECT_TRUE (names (stereoInputs).contains ("Input 3+4"));

    juce::String pairId;
    for (auto& port : tracks->getStudioPorts())
        if (port.isInput && port.name == "Input 3+4")
            pairId = port.id;
    // The alias is set by port id and from then on takes the place of "Input 3+4" in the input
    // list.
    ASSERT_TRUE (tracks->setPortAlias (pairId, "Vocal mics"));
    EXPECT_TRUE (names (tracks->getAvailableAudioInputs (stereo)).contains ("Vocal mics"));
    EXPECT_EQ (nq::test::messageOf (tracks->setPortAlias ("wavein:99", "X")), "Connection not found.");

    context->getDeviceManager().findInputDeviceForID (pairId)->setEnabled (false);
    EXPECT_FALSE (names (tracks->getAvailableAudioInputs (stereo)).contains ("Vocal mics"))
        << "disabled inputs are not offered";
    bool listed = false;
    for (auto& port : tracks->getStudioPorts())
        listed = listed || port.id == pairId;
    EXPECT_TRUE (listed) << "but still listed as a studio port";
    // The device is shared with the other tests, so it must be enabled again.
    context->getDeviceManager().findInputDeviceForID (pairId)->setEnabled (true);
}

TEST_F (TrackRoutingTest, TheMergedMidiInputIsOfferedAndSwitchesMonitoringOn)
{
    auto& keys = **tracks->createAudioTrack ("Keys", 2);
    juce::String mergedName;
    for (auto& input : tracks->getAvailableMidiInputs())
        if (input.id == nq::services::MidiService::getAllInputsId())
            mergedName = input.name;
    EXPECT_EQ (mergedName, "All MIDI inputs");

    auto* merged = context->getDeviceManager().findInputDeviceForID ("all_midi_in");
    ASSERT_NE (merged, nullptr);
    // Set to automatic first, so that the later "on" can only come from assigning the input.
    merged->setMonitorMode (nq::te::InputDevice::MonitorMode::automatic);
    ASSERT_TRUE (tracks->setAudioInput (keys, "all_midi_in"));
    EXPECT_EQ (tracks->getAudioInputId (keys), "all_midi_in");
    EXPECT_EQ (merged->getMonitorMode(), nq::te::InputDevice::MonitorMode::on);
    tracks->setArmed (keys, true);
    EXPECT_TRUE (tracks->isArmed (keys));
    EXPECT_TRUE (tracks->getTrackInfo (keys).armed);

    // The old input is taken off before the new one is looked up, so a failed assignment leaves
    // the track with no input at all.
    EXPECT_EQ (nq::test::messageOf (tracks->setAudioInput (keys, "nope")), "Input not found: nope");
    EXPECT_TRUE (tracks->getAudioInputId (keys).isEmpty()) << "the previous input stays removed";
    EXPECT_EQ (undoNames().strings.getLast(), "Assign input");
    // An empty id is accepted, unlike an unknown one, and stands for no input.
    ASSERT_TRUE (tracks->setAudioInput (keys, {}));
}

TEST_F (TrackRoutingTest, OutputsOfferDevicesButNeverTheDefaultOne)
{
    auto& track = **tracks->createAudioTrack ("Out", 2);
    const auto outputs = tracks->getAvailableOutputs (track);
    ASSERT_FALSE (outputs.isEmpty());
    EXPECT_EQ (outputs[0].id, "master");
    // The master entry already stands for the default device, which is why it must not appear a
    // second time under its own id.
    const auto defaultId = context->getDeviceManager().getDefaultWaveOutDeviceID();
    for (auto& o : outputs)
        EXPECT_NE (o.id, "device:" + defaultId);

    ASSERT_TRUE (tracks->setOutput (track, "device:" + defaultId));
    EXPECT_EQ (tracks->getOutputId (track), "master") << "the default output read back as master";

    // Index 1 is the first entry after the master; it exists only if there is an output besides
    // the default one.
    if (outputs.size() > 1)
    {
        ASSERT_TRUE (tracks->setOutput (track, outputs[1].id));
        EXPECT_EQ (tracks->getOutputId (track), outputs[1].id);
        // Output ids carry the prefix "device:", but an alias is set under the bare device id.
        const auto deviceId = outputs[1].id.fromFirstOccurrenceOf ("device:", false, false);
        ASSERT_TRUE (tracks->setPortAlias (deviceId, "Monitors"));
        EXPECT_EQ (tracks->getTrackInfo (track).outputName, "Monitors");
    }

    // Written straight into the track's state, without an undo manager. From here on the same
    // setOutput() call that succeeded above is refused, since a wave device is no longer a valid
    // target.
    track.state.setProperty ("nqExternalMidi", true, nullptr);
    for (auto& o : tracks->getAvailableOutputs (track))
        EXPECT_NE (o.id, "master") << "an external MIDI track plays to MIDI outputs only";
    EXPECT_EQ (nq::test::messageOf (tracks->setOutput (track, "device:" + defaultId)), "Output not found.");
}
