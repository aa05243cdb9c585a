#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/pedals/PedalModel.h"

#include <optional>

namespace nq::ampsim
{
/** The pedal played from the Effect Builder's model ("custom-pedal"), mono. Until the builder can
    compile a circuit it keeps the model it is given and passes its input unchanged. */
class CustomPedalModule final : public Module
{
public:
    CustomPedalModule();

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout&) override {}
    void attach (juce::AudioProcessorValueTreeState&) override {}
    void prepare (double, int) override {}
    void reset() override {}
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    void processBypassed (juce::dsp::AudioBlock<float>) override {}
    int getLatencySamples() const override { return 0; }
    plugins::ui::PanelDescription describe() override;
    void updateOnMessageThread() override {}

    /** Makes the model the one played; message thread. With `resetKnobs` each of the model's knob
        parameters goes to its default; the model has none yet. */
    void setModel (PedalModel model, bool resetKnobs);

    /** The model last given, if any; message thread. */
    const std::optional<PedalModel>& getModel() const noexcept { return model; }

private:
    ModuleInfo info;
    std::optional<PedalModel> model;
};
} // namespace nq::ampsim
