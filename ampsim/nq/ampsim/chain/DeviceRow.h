#pragma once

#include "nq/ampsim/Module.h"

#include "nq/plugins/ui/ChainModel.h"

#include <vector>

namespace nq::ampsim
{
class RigChain;

/**
    The editor's row of devices over the rig chain: the simple chain's devices with their insertion
    slots, or the live plan's modules while the routing is free; adding, removing and moving edit the
    stomp and post lists, and one device is selected. Message thread.
*/
class DeviceRow
{
public:
    explicit DeviceRow (RigChain& chain);

    std::vector<plugins::ui::ChainItem> items() const;
    std::vector<plugins::ui::ChainOption> options (const juce::String& slotId) const;
    void add (const juce::String& slotId, const juce::String& moduleId);
    void remove (const juce::String& moduleId);
    void move (const juce::String& moduleId, int index);
    /** Selects a pool module and tells the chain's listener; unknown ids and the selected one change nothing. */
    void select (const juce::String& moduleId);
    /** The modules of the row: the simple chain's order, else the live plan's. */
    std::vector<Module*> orderedModules() const;
    const juce::String& getSelectedId() const noexcept { return selectedId; }

private:
    RigChain& chain;
    juce::String selectedId { "amp" };
};
} // namespace nq::ampsim
