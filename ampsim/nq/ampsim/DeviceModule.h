#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/RigQuality.h"

#include "nq/plugins/ParameterTable.h"

#include <vector>

namespace nq::ampsim
{
/**
    The frame the rig's larger devices (amplifier, cabinet, circuit pedals, custom pedal) share around
    their own audio path: the identity, the parameters written once in a table that adds, attaches and
    reads them, the tree they were attached to, and the rig's quality with the host's offline flag for
    the devices that follow it. A device gives its table in its constructor, once it knows what the
    parameters list (its models, records or knobs); until the tree is attached each reads its default.
*/
class DeviceModule : public Module
{
public:
    const ModuleInfo& getInfo() const override { return info; }
    /** The table's parameters in table order, then the quality choice where this device adds it. */
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void setNonRealtime (bool offline) override { quality.setNonRealtime (offline); }

protected:
    /** addsQuality: this device adds the rig's one quality choice (the first amplifier does). */
    explicit DeviceModule (ModuleInfo moduleInfo, bool addsQuality = false);

    /** The device's parameters, named after its id; constructor only, before addParameters. */
    void setParameters (std::vector<plugins::ParameterSpec> specs);

    const ModuleInfo info;
    plugins::ParameterTable table;
    RigQuality quality;
    juce::AudioProcessorValueTreeState* tree = nullptr; // message thread; null until attached

private:
    const bool addsQuality;
};
} // namespace nq::ampsim
