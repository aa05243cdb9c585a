#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"
#include "nq/ampsim/TailingModule.h"

#include "nq/dsp/delay/StereoDelay.h"

#include <vector>

namespace nq::ampsim
{
/** The rig's echo: time, feedback, a digital or darker analog voice and ping-pong, the echoes
    added to the dry signal. Stereo; a mono block gets the two sides' sum. */
class DelayModule final
    : public Module
    , public TailingModule
{
public:
    explicit DelayModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;
    /** Until the echoes have fallen by 60 dB. */
    double getTailSeconds() const override;

    /** The engine's settings for the controls; a test hook. */
    static dsp::delay::StereoDelay::Settings settingsFor (float timeMs, float feedbackPercent, int mode,
                                                          bool pingPong) noexcept;

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        time,
        feedback,
        mode,
        pingPong
    };

    ModuleInfo info;
    plugins::ParameterTable parameters;
    dsp::delay::StereoDelay delay;
    std::vector<float> wetLeft, wetRight; // one piece of the block at a time
};
} // namespace nq::ampsim
