#pragma once

#include "nq/plugins/ParameterTable.h"

#include <algorithm>
#include <atomic>

namespace nq::ampsim
{
/**
    The rig's one quality choice, "amp.quality" (Eco, Standard, High, Render), and the host's offline
    flag: the first amplifier adds the choice to the tree, and every amplifier, cabinet and circuit
    pedal reads it through a table of its own, so its id, default and guard are written once. Render
    plays only while the host renders offline; live, the rig plays at most High. Attached on the
    message thread; read on any thread, without a lock.
*/
class RigQuality
{
public:
    enum Level : int
    {
        eco,
        standard,
        high,
        render
    };

    RigQuality();

    static juce::String parameterId() { return "amp.quality"; }

    /** Appends the choice; only the first amplifier calls it, once, before the tree exists. */
    void addTo (juce::AudioProcessorValueTreeState::ParameterLayout& layout) const { table.addTo (layout); }
    /** A tree without the choice leaves it at Standard. */
    void attach (juce::AudioProcessorValueTreeState& state) { table.attach (state); }

    /** The host renders offline; any thread. */
    void setNonRealtime (bool offline) noexcept { nonRealtime.store (offline); }
    bool isNonRealtime() const noexcept { return nonRealtime.load(); }

    /** The quality to play: Render offline, else the choice held at High (a fraction truncated). */
    int requested() const noexcept
    {
        if (isNonRealtime())
            return render;
        return (int)std::min (table.get (choice.index), (float)high);
    }

private:
    plugins::ParameterTable table;
    plugins::IndexParameter choice;
    std::atomic<bool> nonRealtime { false };
};
} // namespace nq::ampsim
