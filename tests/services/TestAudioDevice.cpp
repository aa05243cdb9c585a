#include "TestAudioDevice.h"

#include "nq/te/devices/DeviceManager.h"

namespace nq::test
{
namespace
{
class RecordingDeviceType : public juce::AudioIODeviceType
{
public:
    RecordingDeviceType (juce::String name, double rateToUse) : juce::AudioIODeviceType (std::move (name)), rate (rateToUse) {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Recorder" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        lastCreated = new RecordingAudioDevice (rate);
        return lastCreated;
    }

    const double rate;
    RecordingAudioDevice* lastCreated = nullptr;
};
} // namespace

juce::String RecordingAudioDevice::open (const juce::BigInteger&, const juce::BigInteger&, double, int)
{
    opened = true;
    return {};
}

void RecordingAudioDevice::close()
{
    stop();
    opened = false;
}

void RecordingAudioDevice::start (juce::AudioIODeviceCallback* c)
{
    if (c != nullptr)
        c->audioDeviceAboutToStart (this);
    callback = c;
}

void RecordingAudioDevice::stop()
{
    if (auto* old = std::exchange (callback, nullptr))
        old->audioDeviceStopped();
}

void RecordingAudioDevice::runBlocks (int count)
{
    for (int b = 0; b < count && callback != nullptr; ++b)
    {
        outputs.clear();
        callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputs.getArrayOfWritePointers(), 2, block, {});
        recording.insert (recording.end(), outputs.getReadPointer (0), outputs.getReadPointer (0) + block);
    }
}

juce::Range<float> RecordingAudioDevice::lastBlockRange() const
{
    return juce::FloatVectorOperations::findMinAndMax (outputs.getReadPointer (0), block);
}

RecordingAudioDevice* useRecordingAudioDevice (engine::EngineContext& context, double rate)
{
    // Each rate is a type of its own, so that a later engine in the same program can ask for another.
    const auto typeName = "Recorder " + juce::String (rate);
    auto& manager = context.getAudioDeviceManager();
    auto type = std::make_unique<RecordingDeviceType> (typeName, rate);
    auto* raw = type.get();
    manager.addAudioDeviceType (std::move (type));
    manager.setCurrentAudioDeviceType (typeName, true);
    context.getDeviceManager().rescanWaveDeviceList();
    return raw->lastCreated != nullptr && manager.getCurrentAudioDevice() == raw->lastCreated ? raw->lastCreated : nullptr;
}
} // namespace nq::test
