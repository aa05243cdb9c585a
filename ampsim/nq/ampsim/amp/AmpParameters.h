#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"
#include "nq/ampsim/amp/AmpModel.h"

#include <atomic>
#include <vector>

namespace nq::ampsim
{
/**
    The amp's parameters: the ones it adds to the rig's tree, written once in a table that also reads
    them (each default standing in until the tree is attached), and the configuration they request
    (model, channel, rectifier, quality, power stage). The values are read on any thread; binding
    happens once, on the message thread.
*/
class AmpParameters
{
public:
    /** The table's entries, in the order they are added. */
    enum Entry : size_t
    {
        model,
        channel,
        rectifier,
        gain,
        bass,
        mid,
        treble,
        presence,
        resonance,
        master,
        bright,
        tight,
        powerEngine
    };

    /** The model choice lists the models' names; the power stage's name carries the amp's. */
    AmpParameters (const ModuleInfo& info, const std::vector<AmpModel>& models);

    static juce::String qualityParameterId() { return "amp.quality"; }

    /** Appends the amp's parameters; only the first amp adds the rig's one quality choice. */
    void add (juce::AudioProcessorValueTreeState::ParameterLayout& layout) const;
    void attach (juce::AudioProcessorValueTreeState& state);

    /** An entry's plain value; its default before attach. Any thread. */
    float get (Entry entry) const noexcept { return table.get (entry); }
    const plugins::ParameterTable& getTable() const noexcept { return table; }

    /** Host rendering offline asks for the "Render" quality; any thread. */
    void setNonRealtime (bool nonRealtime) noexcept { offline.store (nonRealtime); }
    int requestedQuality() const noexcept;
    int requestedBackendIndex() const noexcept;
    bool requestedTubeRectifier() const noexcept;
    int requestedModelIndex (int modelCount) const noexcept;
    /** The "channel" choice clamped to a model's channels; -1 for a model without any. */
    int requestedChannelIndex (int channelCount) const noexcept;

private:
    bool addsQuality;
    plugins::ParameterTable table;
    std::atomic<float>* quality = nullptr;
    std::atomic<bool> offline { false };
};
} // namespace nq::ampsim
