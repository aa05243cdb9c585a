/*
 * Runs an engine against a real JACK server that is started for the test suite and shared by its
 * tests. The suite setup starts the server, creates the engine and opens the device on it, and
 * keeps any error in a static string, which the setup of each test then asserts on. Each test gets
 * its edit from the base class, and its transport is stopped and its playback context freed before
 * the base tears the edit down.
 */
#pragma once

#include "RecordingTestSupport.h"

#include "nq/te/devices/DeviceManager.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/test/JackDummyServer.h"
#include "nq/test/JackProbe.h"
#include "nq/test/WaitUntil.h"

#include <cmath>

namespace nq::te::test
{
/** An engine whose audio device is a private JACK server's dummy backend (two inputs, four outputs),
    one server for each suite; recordings go to the edit's own folder. */
class JackEngineTest : public test::PlaybackTest
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<nq::test::JackDummyServer> (2, 4);
        engine = new Engine ("NqTeJackTests", nullptr, std::make_unique<RecordingBehaviour>());
        auto& devices = engine->getDeviceManager();
        devices.initialise();
        openError = server->openIn (devices.getAudioDeviceManager());
        devices.rescanWaveDeviceList();
    }

    static void TearDownTestSuite()
    {
        // The order matters: the engine closes its devices while the server still runs, and the
        // server goes last.
        if (engine != nullptr)
            engine->getDeviceManager().closeDevices();
        PlaybackTest::TearDownTestSuite();
        server.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (server->isRunning()) << "jackd (Debian jackd2) did not start a dummy server";
        ASSERT_TRUE (openError.isEmpty()) << openError;
        PlaybackTest::SetUp();
        edit->setTempDirectory (folder.getChildFile ("Audio"));
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion ended SetUp early, so there may be no
        // edit yet.
        if (edit != nullptr)
        {
            edit->getTransport().stop (false, true);
            edit->getTransport().freePlaybackContext();
        }
        PlaybackTest::TearDown();
    }

    template <typename Condition>
    static bool waitUntil (Condition condition)
    {
        return nq::test::waitUntil (condition);
    }

    juce::File sineWav (float amplitude, double seconds)
    {
        // The sine starts at phase 0, so files of different amplitude that start together are in
        // phase and their peaks add up.
        return writeWav ("sine" + juce::String (amplitude) + ".wav", (int)(seconds * rate),
                         [amplitude] (int i) {
                             return amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * 500.0 * i / rate);
                         });
    }

    juce::AudioBuffer<float> readFile (const juce::File& file)
    {
        auto reader = engine->getAudioFileFormatManager().createReaderFor (file);
        // A file that can't be read gives a buffer without samples, which callers must check for.
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    static inline std::unique_ptr<nq::test::JackDummyServer> server;
    static inline juce::String openError;
};

} // namespace nq::te::test
