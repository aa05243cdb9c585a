/*
 * Translates catalogue data and user settings into the description the membrane solver takes, and
 * chooses the stick. Lengths come out in metres and tunings as head tensions, while the drum
 * family decides which wires, port, microphone placing and stick list apply.
 */
#include "nq/drums/model/MembraneSetup.h"

#include <algorithm>
#include <cmath>

namespace nq::drums
{
MembraneSpec membraneSpecFor (Family family, const DrumModel& model, const PieceSettings& settings,
                              bool untuned) noexcept
{
    MembraneSpec spec;
    // A negative head setting keeps the model's own batter head.
    const HeadData& batter =
        headData (settings.head < 0 ? model.batterHead
                                    : selectableHeads()[static_cast<std::size_t> (std::min (settings.head, 4))]);
    const HeadData& resonant = headData (model.resonantHead);

    spec.radius = 0.5 * model.diameter * 0.0254;
    spec.depth = model.depth * 0.0254;
    // Untuned drops the tune, muffling and decay settings but still follows resoTune, head, strike
    // and microphones.
    const double tune = untuned ? 0.0 : static_cast<double> (settings.tune);
    const double batterHz = model.tuning * std::exp2 (tune / 12.0);
    const double resonantHz = model.tuning * model.resonantRatio * std::exp2 ((tune + settings.resoTune) / 12.0);
    // The head's thickness in mm stands in for its surface density.
    spec.batterDensity = batter.thickness;
    spec.batterTension = tensionForFundamental (batterHz, spec.radius, spec.batterDensity);
    spec.batterLoss = batter.damping;
    // Brightness 0.5 leaves the head's own loss unchanged; brightness 1 cuts it to 0.6 of that.
    spec.batterHighLoss = batter.highDamping * (1.4 - 0.8 * model.brightness);
    spec.resonantDensity = resonant.thickness;
    spec.resonantTension = tensionForFundamental (resonantHz, spec.radius, spec.resonantDensity);
    spec.resonantLoss = resonant.damping;
    spec.resonantHighLoss = resonant.highDamping;
    // Negative muffling can at most cancel the model's own: -0.5 with 0.2 gives 0.
    spec.damping = std::clamp ((untuned ? 0.0 : static_cast<double> (settings.muffling)) + model.muffling, 0.0, 1.5);
    spec.decay = untuned ? 1.0 : settings.decay;
    spec.wireDamping = family == Family::snare && settings.wires ? 6.0 + 10.0 * settings.wireTension : 0.0;
    spec.portRadius = family == Family::kick && settings.port ? 0.005 * settings.portSize : 0.0;
    // Strike 0 to 1 maps to 0.05 to 0.9 of the radius, short of the rim, where the shapes fall to
    // zero and a stroke would excite nothing.
    spec.strikePosition = 0.05 + 0.85 * settings.strike;
    if (family == Family::kick)
    {
        spec.batterMicPosition = 0.1 + 0.4 * settings.micPosition;
        spec.resonantMicPosition = 0.45;
        spec.batterMicDistance = 0.08 + 0.01 * settings.micDistance;
        spec.resonantMicDistance = 0.2;
    }
    else
    {
        spec.batterMicPosition = 0.1 + 0.8 * settings.micPosition;
        spec.resonantMicPosition = 0.35;
        spec.batterMicDistance = 0.01 * settings.micDistance;
        spec.resonantMicDistance = 0.06;
    }
    return spec;
}

Stick stickFor (Family family, const PieceSettings& settings) noexcept
{
    if (family == Family::kick)
        return kickBeaters()[clampIndex (settings.stick, kickBeaters().size())];
    // The same setting picks a beater for a kick and a hand stick here; a 5 is cut to 3 before the
    // list's own limit applies.
    return handSticks()[clampIndex (std::min (settings.stick, 3), handSticks().size())];
}
} // namespace nq::drums
