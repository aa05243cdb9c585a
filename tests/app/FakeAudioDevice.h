/*
 * Supplies a JUCE audio device and device type that exist only in memory, with channel names and
 * sample rates chosen by the test. openFakeDevice() registers the type with a device manager and
 * selects it; the manager then has the type create a device and opens it. Opening records the
 * active channels and the rate, and starting or stopping only notifies the callback, without
 * delivering an audio block.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace nq::test
{
/** An audio device that never runs callbacks: only its channels and rates are real. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (juce::StringArray ins, juce::StringArray outs, juce::Array<double> rates)
        : juce::AudioIODevice ("Fake Interface", "Fake"), inputNames (std::move (ins)), outputNames (std::move (outs)),
          sampleRates (std::move (rates))
    {
    }

    juce::StringArray getOutputChannelNames() override { return outputNames; }
    juce::StringArray getInputChannelNames() override { return inputNames; }
    juce::Array<double> getAvailableSampleRates() override { return sampleRates; }
    // The only size on offer, and also what getCurrentBufferSizeSamples() reports; the size passed
    // to open() is ignored.
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int) override
    {
        activeInputs = ins;
        activeOutputs = outs;
        // The caller may ask for more channels than there are names, so the bits beyond them are
        // cleared. With four inputs this clears bits 4 to 1027 and keeps 0 to 3 as requested.
        activeInputs.setRange (inputNames.size(), 1024, false);
        activeOutputs.setRange (outputNames.size(), 1024, false);
        // A rate of zero or below selects the first listed one; with an empty list that is 0.
        currentRate = rate > 0.0 ? rate : sampleRates.getFirst();
        opened = true;
        // An empty string is how a JUCE device reports success.
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        // The callback is prepared before it is stored, so isPlaying() turns true only after
        // audioDeviceAboutToStart() has returned. A null callback is accepted and leaves the
        // device not playing.
        if (cb != nullptr)
            cb->audioDeviceAboutToStart (this);
        callback = cb;
    }
    void stop() override
    {
        // The member is cleared before the notification, so isPlaying() is already false inside
        // audioDeviceStopped() and a second stop() does nothing.
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::StringArray inputNames, outputNames;
    juce::Array<double> sampleRates;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* callback = nullptr;
    double currentRate = 0.0;
    bool opened = false;
};

/** A device type with the one fake device. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType (juce::StringArray ins, juce::StringArray outs, juce::Array<double> rates)
        : juce::AudioIODeviceType ("Fake"), inputNames (std::move (ins)), outputNames (std::move (outs)), sampleRates (std::move (rates))
    {
    }

    // Nothing to scan: the device is fixed when the type is constructed.
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Fake Interface" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    // One device name stands for both directions, so inputs and outputs are opened together.
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        // The caller owns the new device. The requested names are ignored, and each device gets
        // its own copy of the lists.
        return new FakeAudioDevice (inputNames, outputNames, sampleRates);
    }

private:
    juce::StringArray inputNames, outputNames;
    juce::Array<double> sampleRates;
};

/** Makes the fake device the manager's current one. */
inline bool openFakeDevice (juce::AudioDeviceManager& manager, juce::StringArray ins, juce::StringArray outs,
                            juce::Array<double> rates)
{
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType> (std::move (ins), std::move (outs), std::move (rates)));
    // The name must equal the one FakeDeviceType passes to its base class, or the manager will not
    // find the type.
    manager.setCurrentAudioDeviceType ("Fake", true);
    return manager.getCurrentAudioDevice() != nullptr;
}
} // namespace nq::test
