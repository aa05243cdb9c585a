#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/wave/engine/Modulation.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace nq::wave::ui3d
{
/** The patch bay of the instrument: the source jacks on the panel, the plugs of the cables at the
    knobs they modulate, and the cable in the hand while one is dragged. The scene builds the nodes
    (the cables are those after the first `getStaticNodeCount`) and rewires the processor. */
class PatchCables
{
public:
    /** A modulation source jack on the panel. */
    struct Jack
    {
        engine::ModSource source = engine::ModSource::None;
        juce::String caption;
        juce::Rectangle<int> bounds;
        int panel = -1;
        bool selectsPage = false;
        plugins::ui3d::Vec3 position;
        /** The glow ring's node. */
        int firstNode = -1;
    };

    /** A cable's end at the knob it modulates; rebuilt with the cables. */
    struct Plug
    {
        int slot = -1;
        engine::ModSource source = engine::ModSource::None;
        int control = -1;
        plugins::ui3d::Vec3 position;
    };

    /** What a finished drag leaves: whether it moved, the slot it held (-1 a new cable) and the
        control it ended on (-1 none). */
    struct Release
    {
        bool dragged = false;
        int slot = -1;
        int target = -1;
    };

    // The patch bay as built.
    void clear() noexcept;
    void addJack (Jack jack) { jacks.push_back (std::move (jack)); }
    void setStaticNodeCount (int count) noexcept { staticNodeCount = count; }
    void clearPlugs() noexcept { plugs.clear(); }
    void addPlug (const Plug& plug) { plugs.push_back (plug); }

    // A cable in the hand.
    /** A press on a jack: a new cable from its source. */
    void grabJack (engine::ModSource source) noexcept;
    /** A press on a cable: its slot, from its source. */
    void grabCable (int slot, engine::ModSource source) noexcept;
    /** Lets the slot go (a press that only flipped the amount). */
    void dropSlot() noexcept { grabbedSlot = -1; }
    void startDragging() noexcept { cableDragging = true; }
    /** Where the loose end is, and the control it would plug into (-1 none). */
    void setEnd (plugins::ui3d::Vec3 end) noexcept { cableEnd = end; }
    void setDropTarget (int control) noexcept { dropTarget = control; }
    /** Ends the drag: what it did, and nothing held afterwards. */
    Release release() noexcept;

    int getGrabbedSlot() const noexcept { return grabbedSlot; }
    engine::ModSource getGrabbedSource() const noexcept { return grabbedSource; }
    plugins::ui3d::Vec3 getCableEnd() const noexcept { return cableEnd; }
    int getDropTarget() const noexcept { return dropTarget; }

    const std::vector<Jack>& getJacks() const noexcept { return jacks; }
    const std::vector<Plug>& getPlugs() const noexcept { return plugs; }
    bool isDragging() const noexcept { return cableDragging; }
    /** Nodes before this index are the instrument's; the cables follow. */
    int getStaticNodeCount() const noexcept { return staticNodeCount; }
    /** The 19 points a cable from one plug base to another is swept along. */
    static std::array<plugins::ui3d::Vec3, 19> cablePath (plugins::ui3d::Vec3 from, plugins::ui3d::Vec3 to);

private:
    std::vector<Jack> jacks;
    std::vector<Plug> plugs;
    int staticNodeCount = 0;
    bool cableDragging = false;
    engine::ModSource grabbedSource = engine::ModSource::None;
    int grabbedSlot = -1;
    plugins::ui3d::Vec3 cableEnd;
    int dropTarget = -1;
};
} // namespace nq::wave::ui3d
