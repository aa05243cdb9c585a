#pragma once

#include "nq/plugins/ui3d/Scene.h"
#include "nq/wave/engine/Modulation.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace nq::wave::ui3d
{
class WaveScene;

/** The patch bay of the instrument: the source jacks on the panel, the plugs of the cables at the
    knobs they modulate, and the state of a cable being dragged. The scene builds and rewires them
    (the cables are nodes after the first `getStaticNodeCount`); this is what they are. */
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

    const std::vector<Jack>& getJacks() const noexcept { return jacks; }
    const std::vector<Plug>& getPlugs() const noexcept { return plugs; }
    bool isDragging() const noexcept { return cableDragging; }
    /** Nodes before this index are the instrument's; the cables follow. */
    int getStaticNodeCount() const noexcept { return staticNodeCount; }
    /** The 19 points a cable from one plug base to another is swept along. */
    static std::array<plugins::ui3d::Vec3, 19> cablePath (plugins::ui3d::Vec3 from, plugins::ui3d::Vec3 to);

private:
    friend class WaveScene;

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
