#pragma once

#include "EngineTestSupport.h"
#include "PlaybackTestSupport.h"

#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"

#include "nq/te/devices/RecordingCapture.h"

#include <thread>

namespace nq::te::test
{
/** Names recordings as the application does: the track's name in the edit's temporary
    folder, a number in brackets when that exists; the file is not made here. */
struct RecordingBehaviour : ManualDevicesBehaviour
{
    juce::File getFileForNewAudioRecording (AudioTrack& track, const juce::String& extension) override;
};

/** A recording test: the engine runs on the loopback device, the edit keeps its recordings
    in its own folder. */
class RecordingTest : public PlaybackTest
{
protected:
    static constexpr int inputLatency = 300, outputLatency = 400;

    static void SetUpTestSuite()
    {
        engine = new Engine ("NqTeRecordingTests", nullptr, std::make_unique<RecordingBehaviour>());
        // Its inputs hear its outputs, delayed by the latency it declares, like a cable from each
        // output to the input of the same number.
        auto type = std::make_unique<FakeDeviceType> (FakeDeviceSetup { .typeName = "Loopback",
                                                                        .deviceName = "Loopback",
                                                                        .inputs = { "in1", "in2", "in3", "in4" },
                                                                        .outputs = { "out1", "out2", "out3", "out4" },
                                                                        .inputLatency = inputLatency,
                                                                        .outputLatency = outputLatency,
                                                                        .loopback = true });
        loopbackType = type.get();
        auto& devices = engine->getDeviceManager();
        devices.getAudioDeviceManager().addAudioDeviceType (std::move (type));
        devices.initialise();
        devices.getAudioDeviceManager().setCurrentAudioDeviceType ("Loopback", true);
        devices.rescanWaveDeviceList();
        devices.rescanMidiDeviceList();
    }

    static void TearDownTestSuite() { PlaybackTest::TearDownTestSuite(); }

    void SetUp() override
    {
        PlaybackTest::SetUp();
        edit->playInStopEnabled = true; // as every project has it: inputs are heard while stopped
        edit->setTempDirectory (folder.getChildFile ("Audio"));
        device = loopbackType->lastCreated;
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (engine->getDeviceManager().getWaveInputDevices().size(), 2);
        input = engine->getDeviceManager().getWaveInputDevices()[0];
        secondInput = engine->getDeviceManager().getWaveInputDevices()[1];
        secondInput->setMonitorMode (InputDevice::MonitorMode::off);
        input->setMonitorMode (InputDevice::MonitorMode::off);
        input->setOutputFormat ("WAV file");
        input->setBitDepth (24);
        input->setMergeMode (WaveInputDevice::MergeMode::overlay);
        edit->ensureNumberOfAudioTracks (2);
    }

    void TearDown() override
    {
        edit->getTransport().stop (false, true);
        edit->getTransport().freePlaybackContext();
        PlaybackTest::TearDown();
    }

    AudioTrack& track (int index) { return *getAudioTracks (*edit)[index]; }

    InputDeviceInstance& instanceOf (InputDevice& d)
    {
        return *edit->getEditInputDevices().getInstanceForDeviceID (d.getDeviceID());
    }

    /** The on-screen keyboard (made if need be) as an input of the edit, or null. */
    MidiInputDevice* screenKeyboard()
    {
        auto& devices = engine->getDeviceManager();
        [[maybe_unused]] auto created = devices.createVirtualMidiDevice ("Bildschirm-Keyboard");
        edit->getEditInputDevices().refresh();
        return dynamic_cast<MidiInputDevice*> (devices.findInputDeviceForID ("vmidiin:Bildschirm-Keyboard"));
    }

    /** Feeds the track from the wave input and arms it. */
    void armAudio (AudioTrack& t, WaveInputDevice* from = nullptr)
    {
        auto& inst = instanceOf (from != nullptr ? *from : *input);
        inst.setTarget (t.getItemID(), false, nullptr);
        inst.setRecordingEnabled (t.getItemID(), true);
    }

    /** Runs the device for that many seconds (whole blocks, rounded up). Faster than a real
        device: every second the writer is given the chance to catch up, as it has in real time. */
    void runSeconds (double seconds)
    {
        auto blocks = (int)std::ceil (seconds * rate / FakeAudioDevice::block);
        for (int done = 0; done < blocks;)
        {
            auto n = std::min (blocks - done, (int)(rate / FakeAudioDevice::block));
            device->runBlocks (n);
            done += n;
            waitForWriter();
        }
    }

    /** Waits until the writer has taken everything recorded so far (bounded: a safety net). */
    void waitForWriter()
    {
        if (auto* capture = edit->getTransport().getRecordingCapture())
            for (auto giveUp = juce::Time::getMillisecondCounter() + 30000;
                 capture->getNumWaiting() > 0 && juce::Time::getMillisecondCounter() < giveUp;)
                std::this_thread::yield();
    }

    juce::AudioBuffer<float> readFile (const juce::File& file)
    {
        auto reader = engine->getAudioFileFormatManager().createReaderFor (file);
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    static inline FakeDeviceType* loopbackType = nullptr;
    FakeAudioDevice* device = nullptr;
    WaveInputDevice* input = nullptr;
    WaveInputDevice* secondInput = nullptr;
};

inline juce::File RecordingBehaviour::getFileForNewAudioRecording (AudioTrack& track, const juce::String& extension)
{
    auto folder = track.edit.getTempDirectory (true);
    auto base = juce::File::createLegalFileName (track.getName().trim());
    auto file = folder.getChildFile (base + extension);
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile (base + " (" + juce::String (n) + ")" + extension);
    return file;
}
} // namespace nq::te::test
