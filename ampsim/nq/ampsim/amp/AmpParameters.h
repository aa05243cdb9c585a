#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/amp/AmpModel.h"

#include <atomic>
#include <vector>

namespace nq::ampsim
{
/** A float dial of the amp: 0 to 10 in steps of 0.1, no unit label. */
std::unique_ptr<juce::AudioParameterFloat> dialParameter (const juce::String& moduleId, const juce::String& name,
                                                          const juce::String& displayName, float defaultValue);

/**
    The amp's parameters: the ones it adds to the rig's tree, the raw values it binds, and the
    configuration they request (model, channel, rectifier, quality, power stage). The values are read
    on any thread; binding happens once, on the message thread.
*/
class AmpParameters
{
public:
    /** The raw values bound by attach; each null before it or without the parameter. */
    struct Values
    {
        std::atomic<float>* model = nullptr;
        std::atomic<float>* channel = nullptr;
        std::atomic<float>* rectifier = nullptr;
        std::atomic<float>* gain = nullptr;
        std::atomic<float>* bass = nullptr;
        std::atomic<float>* mid = nullptr;
        std::atomic<float>* treble = nullptr;
        std::atomic<float>* presence = nullptr;
        std::atomic<float>* resonance = nullptr;
        std::atomic<float>* master = nullptr;
        std::atomic<float>* bright = nullptr;
        std::atomic<float>* tight = nullptr;
        std::atomic<float>* quality = nullptr;
        std::atomic<float>* powerEngine = nullptr;
    };

    static juce::String qualityParameterId() { return "amp.quality"; }

    /** Appends the amp's parameters; the model choice lists the models' names, and only the first amp
        adds the rig's one quality choice. */
    static void add (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const ModuleInfo& info,
                     const std::vector<AmpModel>& models);
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& moduleId);

    const Values& values() const noexcept { return bound; }

    /** The raw value of a bound parameter, or the fallback before attach or without the parameter. */
    static float valueOr (const std::atomic<float>* value, float fallback) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
    }

    /** Host rendering offline asks for the "Render" quality; any thread. */
    void setNonRealtime (bool nonRealtime) noexcept { offline.store (nonRealtime); }
    int requestedQuality() const noexcept;
    int requestedBackendIndex() const noexcept;
    bool requestedTubeRectifier() const noexcept;
    int requestedModelIndex (int modelCount) const noexcept;
    /** The "channel" choice clamped to a model's channels; -1 for a model without any. */
    int requestedChannelIndex (int channelCount) const noexcept;

private:
    Values bound;
    std::atomic<bool> offline { false };
};
} // namespace nq::ampsim
