#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/RigQuality.h"
#include "nq/ampsim/amp/AmpModel.h"

#include "nq/plugins/ParameterTable.h"

#include <vector>

namespace nq::ampsim
{
/**
    The amp's parameters: what its table holds (written once by specs, each default standing in until
    the tree is attached) and the configuration they and the rig's quality request (model, channel,
    rectifier, quality, power stage). A view over the amp's table and quality; read on any thread.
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

    /** The table's entries in Entry order: the model choice lists the models' names; the power
        stage's name carries the amp's. */
    static std::vector<plugins::ParameterSpec> specs (const ModuleInfo& info, const std::vector<AmpModel>& models);

    AmpParameters (const plugins::ParameterTable& ampTable, const RigQuality& rigQuality)
        : table (ampTable), quality (rigQuality)
    {
    }

    static juce::String qualityParameterId() { return RigQuality::parameterId(); }

    /** An entry's plain value; its default before attach. Any thread. */
    float get (Entry entry) const noexcept { return table.get (entry); }
    const plugins::ParameterTable& getTable() const noexcept { return table; }

    /** Host rendering offline asks for the "Render" quality; any thread. */
    int requestedQuality() const noexcept { return quality.requested(); }
    int requestedBackendIndex() const noexcept;
    bool requestedTubeRectifier() const noexcept;
    int requestedModelIndex (int modelCount) const noexcept;
    /** The "channel" choice clamped to a model's channels; -1 for a model without any. */
    int requestedChannelIndex (int channelCount) const noexcept;

private:
    const plugins::ParameterTable& table;
    const RigQuality& quality;
};
} // namespace nq::ampsim
