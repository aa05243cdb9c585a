#include "ServicesFixture.h"
#include "LoggingInstrument.h"
#include "TestAudioDevice.h"

#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/MidiService.h"
#include "nq/services/midi/NotePreviewService.h"
#include "nq/services/midi/StepInputService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/devices/MidiInputDevice.h"

using nq::services::MidiService;

namespace
{
struct DeviceListener : MidiService::Listener
{
    void midiDevicesChanged() override { ++calls; }
    int calls = 0;
};

/** Records what reaches an engine input. */
struct Recorder : nq::te::MidiInputDevice::Listener
{
    void handleIncomingMidiMessage (nq::te::MidiInputDevice&, const juce::MidiMessage& m, juce::uint32) override
    {
        messages.add (m);
    }
    juce::Array<juce::MidiMessage> messages;
};
} // namespace

class MidiDevicesTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        midi = std::make_unique<MidiService> (*context);
        midi->ensureVirtualKeyboardExists();
        // the edit lists a new device once the device manager's change message arrives
        nq::test::deliverPendingMessages();
    }
    void TearDown() override
    {
        midi.reset();
        ServicesTest::TearDown();
    }

    nq::te::MidiInputDevice* keyboard() const
    {
        for (auto* d : context->getDeviceManager().getMidiInDevices())
            if (d->getName() == MidiService::virtualKeyboardName)
                return d;
        return nullptr;
    }

    std::unique_ptr<MidiService> midi;
};

TEST_F (MidiDevicesTest, TheKeyboardAndTheMergedInputAreListed)
{
    midi->ensureVirtualKeyboardExists();
    int keyboards = 0;
    bool merged = false;
    for (auto& info : midi->getInputDevices())
    {
        if (info.id.contains ("Bildschirm-Keyboard")) // the stored device name stays
        {
            ++keyboards;
            EXPECT_TRUE (info.isVirtual);
            EXPECT_EQ (info.name, "On-screen keyboard") << "shown in the interface language";
        }
        if (info.id == MidiService::getAllInputsId())
        {
            merged = true;
            EXPECT_EQ (info.name, "All MIDI inputs");
        }
    }
    EXPECT_EQ (keyboards, 1) << "a second call makes no second keyboard";
    EXPECT_TRUE (merged);
}

TEST_F (MidiDevicesTest, NotesReachTheKeyboardInputEvenWhenItWasOff)
{
    auto* device = keyboard();
    ASSERT_NE (device, nullptr);
    Recorder recorder;
    device->addListener (recorder);

    DeviceListener listener;
    midi->addListener (listener);
    midi->addListener (listener);
    midi->setInputDeviceEnabled (device->getDeviceID(), false);
    EXPECT_EQ (listener.calls, 1);
    midi->setInputDeviceEnabled (device->getDeviceID(), false);
    midi->setInputDeviceEnabled ("no such device", true);
    EXPECT_EQ (listener.calls, 1) << "nothing changed, nobody told";

    midi->sendNoteOn (64, 1.0f);
    midi->sendNoteOff (64);
    EXPECT_TRUE (device->isEnabled());
    ASSERT_EQ (recorder.messages.size(), 2);
    EXPECT_TRUE (recorder.messages[0].isNoteOn());
    EXPECT_EQ (recorder.messages[0].getChannel(), 1);
    EXPECT_EQ (recorder.messages[0].getVelocity(), 127);
    EXPECT_TRUE (recorder.messages[1].isNoteOff());
    device->removeListener (recorder);
    midi->removeListener (listener);
}

TEST_F (MidiDevicesTest, KeyboardNotesBecomeStepInputOnTheTrackTheyFeed)
{
    nq::services::TrackService tracks (*projectService);
    nq::services::MidiClipService clips (*projectService);
    nq::services::StepInputService steps (*projectService, clips);
    auto& track = addTrack ("Keys");
    auto& other = addTrack ("Other");
    ASSERT_NE (keyboard(), nullptr);
    ASSERT_TRUE (tracks.setAudioInput (track, keyboard()->getDeviceID()));
    auto clip = clips.createEmptyClip (track, 0.0, 2.0);
    auto otherClip = clips.createEmptyClip (other, 0.0, 2.0);
    ASSERT_TRUE (clip && otherClip);
    ASSERT_TRUE (steps.start (*clip, 0.0, 0.5));

    for (int note : { 60, 64 })
        midi->sendNoteOn (note, 0.8f);
    nq::test::deliverPendingMessages();
    for (int note : { 60, 64 })
        midi->sendNoteOff (note);
    nq::test::deliverPendingMessages();
    midi->sendNoteOn (67, 0.8f);
    midi->sendNoteOff (67);
    nq::test::deliverPendingMessages();

    std::vector<std::pair<int, double>> entered;
    const auto info = clips.getClip (*clip);
    for (auto& n : info->notes)
        entered.emplace_back (n.pitch, n.startBeats);
    std::sort (entered.begin(), entered.end());
    EXPECT_EQ (entered, (std::vector<std::pair<int, double>> { { 60, 0.0 }, { 64, 0.0 }, { 67, 0.5 } }));
    EXPECT_EQ (steps.getPositionBeats(), 1.0);

    ASSERT_TRUE (steps.start (*otherClip, 0.0, 0.5));
    midi->sendNoteOn (72, 0.8f);
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (clips.getClip (*otherClip)->notes.empty()) << "the keyboard feeds another track";
}

TEST_F (MidiDevicesTest, StepInputOnAllMidiInputsTakesTheKeyboardButNotPreviews)
{
    nq::services::TrackService tracks (*projectService);
    nq::services::MidiClipService clips (*projectService);
    nq::services::StepInputService steps (*projectService, clips);
    nq::services::NotePreviewService preview (*projectService);
    auto& track = addTrack ("Keys");
    auto& other = addTrack ("Other");
    // both hear every input: only the clip's own track may enter notes, and only once
    ASSERT_TRUE (tracks.setAudioInput (track, MidiService::getAllInputsId()));
    ASSERT_TRUE (tracks.setAudioInput (other, MidiService::getAllInputsId()));
    auto clip = clips.createEmptyClip (track, 0.0, 2.0);
    ASSERT_TRUE (clip);
    ASSERT_TRUE (steps.start (*clip, 1.0, 0.25));

    auto press = [&] (std::initializer_list<int> on, std::initializer_list<int> off)
    {
        for (int note : on)
            midi->sendNoteOn (note, 0.8f);
        for (int note : off)
            midi->sendNoteOff (note);
        nq::test::deliverPendingMessages();
    };
    press ({ 60 }, {});
    EXPECT_EQ (steps.getPositionBeats(), 1.25);
    press ({ 64 }, {});
    EXPECT_EQ (steps.getPositionBeats(), 1.25) << "E joins the held C";
    press ({}, { 60, 64 });
    preview.startNote (*clip, 72, 100);
    preview.stopAll();
    nq::test::deliverPendingMessages();
    press ({ 67 }, {});
    EXPECT_EQ (steps.getPositionBeats(), 1.5);

    std::vector<std::pair<int, double>> entered;
    const auto info = clips.getClip (*clip);
    ASSERT_TRUE (info);
    for (auto& n : info->notes)
    {
        entered.emplace_back (n.pitch, n.startBeats);
        EXPECT_EQ (n.lengthBeats, 0.25);
    }
    std::sort (entered.begin(), entered.end());
    EXPECT_EQ (entered, (std::vector<std::pair<int, double>> { { 60, 1.0 }, { 64, 1.0 }, { 67, 1.25 } }));
}

/** The engine plays on a recording device, so that what reaches an instrument can be seen. */
class KeyboardPlaybackTest : public MidiDevicesTest
{
protected:
    static void SetUpTestSuite()
    {
        MidiDevicesTest::SetUpTestSuite();
        device = nq::test::useRecordingAudioDevice (*context, 48000.0);
    }
    void SetUp() override
    {
        MidiDevicesTest::SetUp();
        ASSERT_NE (device, nullptr);
        nq::test::LoggingInstrument::log.clear();
    }
    void TearDown() override
    {
        if (projectService->hasProject())
            edit().getTransport().freePlaybackContext();
        MidiDevicesTest::TearDown();
    }

    static inline nq::test::FakeAudioDevice* device = nullptr;
};

TEST_F (KeyboardPlaybackTest, AKeyboardNoteReachesTheInstrumentOfATrackOnAllMidiInputs)
{
    nq::services::TrackService tracks (*projectService);
    auto& track = addTrack ("Keys");
    auto& quiet = addTrack ("Quiet");
    nq::test::LoggingInstrument::addTo (edit(), track, "Keys");
    nq::test::LoggingInstrument::addTo (edit(), quiet, "Quiet");
    ASSERT_TRUE (tracks.setAudioInput (track, MidiService::getAllInputsId()));
    auto& transport = edit().getTransport();
    transport.ensureContextAllocated();
    transport.getCurrentPlaybackContext()->rebuildNow();
    device->runBlocks (2);

    midi->sendNoteOn (64, 1.0f);
    device->runBlocks (1);
    midi->sendNoteOff (64);
    device->runBlocks (1);
    EXPECT_EQ (nq::test::LoggingInstrument::log,
               (std::vector<juce::String> { "Keys on 64 127 ch1", "Keys off 64 0 ch1" }))
        << "heard while stopped, and only on the track the input feeds";
}
