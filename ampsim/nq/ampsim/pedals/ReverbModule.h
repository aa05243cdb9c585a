#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"
#include "nq/ampsim/TailingModule.h"

#include "nq/dsp/reverb/FdnReverb.h"
#include "nq/dsp/reverb/RoomReverb.h"

#include <vector>

namespace nq::ampsim
{
/** The rig's reverb: a classic network or a room, with size, damping and mix. Stereo; a mono
    block gets the two sides' sum. */
class ReverbModule final
    : public Module
    , public TailingModule
{
public:
    explicit ReverbModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;
    /** The decay time while any of the reverb is mixed in. */
    double getTailSeconds() const override;

    /** Decay in seconds and line scale for a size of 0..10; a test hook. */
    static float decaySecondsFor (float size) noexcept;
    /** The damping low-pass for a damping of 0..10: 12 kHz down to 1.5 kHz. */
    static float dampingHzFor (float damping) noexcept;

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        mode,
        size,
        damping,
        mix
    };

    void applySettings (int mode, float size, float damping) noexcept;

    ModuleInfo info;
    plugins::ParameterTable parameters;
    dsp::reverb::FdnReverb classic;
    dsp::reverb::RoomReverb room;
    int playingMode = 0;
    float appliedSize = -1.0f;
    float appliedDamping = -1.0f;
    std::vector<float> wetLeft, wetRight; // one piece of the block at a time
};
} // namespace nq::ampsim
