#pragma once

#include "nq/plugins/ui3d/Scene.h"

#include <array>
#include <utility>

namespace nq::wave::ui3d
{
/** The output stage as hardware on the strip behind the panel: a screwed cover (Digital), a finned
    heatsink between two cans (Transistor) or two tubes on a deck (Tube). All three are built; only
    the chosen mode's group is shown, and the tubes' anodes glow with the stage's load. */
class WavePowerStage
{
public:
    /** Forgets the shown mode and glow, so the next updates apply them afresh. */
    void reset() noexcept;
    /** Appends the three groups, centred on x = `centreX` at depth `z`. */
    void build (plugins::ui3d::Scene& scene, float centreX, float z);
    /** Shows the group of the mode (0..2); true when the shown group changed. */
    bool show (plugins::ui3d::Scene& scene, int mode);
    /** Lights the anodes for a load 0..1 while the tubes are shown; true when their light changed. */
    bool glow (plugins::ui3d::Scene& scene, float load);

    /** First node and node count of the Digital (0), Transistor (1) and Tube (2) groups. */
    std::pair<int, int> getGroup (int mode) const noexcept;
    std::array<int, 2> getGlowNodes() const noexcept { return glowNodes; }
    int getShownMode() const noexcept { return shownPowerMode; }
    /** The anodes' glow step 0..8 for an output stage load. */
    static int glowLevelFor (float load) noexcept;

private:
    std::array<std::pair<int, int>, 3> powerGroups {};
    std::array<int, 2> glowNodes { -1, -1 };
    int shownPowerMode = -1;
    int glowLevel = -1;
};
} // namespace nq::wave::ui3d
