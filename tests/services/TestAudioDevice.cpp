#include "TestAudioDevice.h"

#include "nq/te/devices/DeviceManager.h"

namespace nq::test
{
FakeAudioDevice* useRecordingAudioDevice (engine::EngineContext& context, double rate)
{
    // Each rate is a type of its own, so that a later engine in the same program can ask for another.
    const auto typeName = "Recorder " + juce::String (rate);
    auto& manager = context.getAudioDeviceManager();
    auto type = std::make_unique<FakeDeviceType> (FakeDeviceSetup { .typeName = typeName,
                                                                    .deviceName = "Recorder",
                                                                    .outputs = { "left", "right" },
                                                                    .rates = { rate },
                                                                    .recordsFirstOutput = true });
    auto* raw = type.get();
    manager.addAudioDeviceType (std::move (type));
    manager.setCurrentAudioDeviceType (typeName, true);
    context.getDeviceManager().rescanWaveDeviceList();
    return raw->lastCreated != nullptr && manager.getCurrentAudioDevice() == raw->lastCreated ? raw->lastCreated
                                                                                              : nullptr;
}
} // namespace nq::test
