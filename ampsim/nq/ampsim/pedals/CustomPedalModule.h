#pragma once

#include "nq/ampsim/DeviceModule.h"
#include "nq/ampsim/custompedal/PedalEngine.h"
#include "nq/ampsim/pedals/PedalModel.h"

#include "nq/dsp/nonlinear/Oversampler.h"

#include "nq/core/RetiringSwap.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace nq::ampsim
{
/**
    The pedal built in the Effect Builder ("custom-pedal"), mono: six generic knobs, the model being
    played and its engine, run at twice the host rate. A new model gets a new engine built on the
    message thread and handed over through the core's retiring swap: the audio thread takes the newest
    engine once per call and acknowledges it when the call is over; a replaced engine is destroyed
    only after the audio thread has finished a call on its successor, and at most one replaced engine
    waits at a time.
*/
class CustomPedalModule final : public DeviceModule
{
public:
    CustomPedalModule();
    ~CustomPedalModule() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    void processBypassed (juce::dsp::AudioBlock<float> block) override;
    int getLatencySamples() const override { return oversampler.getLatencySamples(); }
    plugins::ui::PanelDescription describe() override;
    /** Destroys a replaced engine the audio thread has left and activates a waiting one. */
    void updateOnMessageThread() override;

    /** "custom-pedal.knob1" .. "custom-pedal.knob6" for 0..5. */
    static juce::String knobParameterId (int knob);

    /** The model being played; message thread. */
    const PedalModel& getModel() const noexcept { return model; }

    /** Makes the model the one played; with writeKnobDefaults each of its knob parameters moves to the
        knob's default position. Message thread. */
    void setModel (PedalModel newModel, bool writeKnobDefaults);

    /** Test hook: called on the message thread with an engine's serial just before it is destroyed. */
    std::function<void (std::uint32_t)> onEngineDestroyed;
    /** Test hook: the serial of the engine a running audio call uses, 0 between calls. */
    std::uint32_t getSerialInUse() const noexcept { return serialInUse.load (std::memory_order_acquire); }

private:
    struct Engine
    {
        PedalEngine engine;
        std::uint32_t serial = 0;
    };

    std::unique_ptr<Engine> buildEngine();
    void destroy (std::unique_ptr<Engine> engine);
    void runThroughOversampler (juce::dsp::AudioBlock<float>& block, Engine* engine) noexcept;

    // The table holds "knob1" to "knob6".
    PedalModel model;
    double sampleRate = 48000.0;
    int blockSize = 512;
    dsp::nonlinear::Oversampler oversampler;
    core::RetiringSwap<Engine> engines;
    std::unique_ptr<Engine> pendingEngine; // message thread: built, published once the replaced engine is gone
    std::atomic<std::uint32_t> serialInUse { 0 };
    std::uint32_t engineSerial = 0;
};
} // namespace nq::ampsim
