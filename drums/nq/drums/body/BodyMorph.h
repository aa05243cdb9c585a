#pragma once

#include "nq/drums/body/BodyData.h"
#include "nq/drums/kit/Catalogs.h"
#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/kit/PieceSettings.h"
#include "nq/drums/model/MembraneModes.h"

#include <span>

namespace nq::drums
{
/** One drum at one setting, as the morph compares it. */
struct MorphBuild
{
    MembraneSpec spec {};
    DrumModel model {};
    StickData stick {};
};

/** Carries setting changes onto a measured body: the membrane model is built at the settings the
    body was measured at (the anchor) and at the current ones (the target), and the differences
    of matching modes become frequency, decay and level ratios for every measured mode. Above the
    modes the model pairs, shell and stick terms take over. No allocation; any thread. */
class BodyMorph
{
public:
    struct Residual
    {
        float level = 1.0f;
        float pitch = 1.0f;
        float decay = 1.0f;
    };

    /** The model untuned (tune, muffling and decay reach a body separately). */
    static MorphBuild build (Family family, const DrumModel& model, const PieceSettings& settings) noexcept;
    static double contactSeconds (const StickData& stick) noexcept;
    static double contactLevel (double frequency, double contactSeconds) noexcept;

    /** Fills the first n entries of the three lists, n the shortest of the four lengths; returns residual.decay. */
    static float compute (const MorphBuild& anchor, const MorphBuild& target, std::span<const BodyMode> modes,
                          std::span<float> pitch, std::span<float> decay, std::span<float> level,
                          Residual& residual) noexcept;
};
} // namespace nq::drums
