/*
 * Prepares, resets and copies the classic power stage together with the low-pass filter that
 * smooths its sag into a preamp supply drop. The two are always prepared and reset as a pair, so
 * no old drop outlives the stage's state.
 */
#include "nq/ampsim/power/LegacyPowerStage.h"

#include <algorithm>

namespace nq::ampsim
{
bool LegacyPowerStage::prepare (double sampleRate, const PowerStageSpec& spec)
{
    // A copy, as the spec is const: with silicon chosen, a sagAmount of 0.5 becomes 0.15.
    auto design = spec.design;
    // A silicon rectifier holds its voltage far better than a tube.
    if (spec.tubeRectifier.has_value() && !*spec.tubeRectifier)
        design.sagAmount *= 0.3;
    stage.prepare (sampleRate, design);

    supplyDrop.sampleRate = sampleRate;
    supplyDrop.mode = dsp::filters::OnePole::lowPass;
    // The 0.49 factor keeps the cutoff below half the sample rate; at audio rates the 8 Hz limit
    // applies.
    supplyDrop.setCutoff (std::min (0.49 * sampleRate, 8.0));
    supplyDrop.reset();
    return true;
}

void LegacyPowerStage::reset()
{
    stage.reset();
    supplyDrop.reset();
}

std::unique_ptr<PowerStageBackend> LegacyPowerStage::clone() const
{
    return std::make_unique<LegacyPowerStage> (*this);
}
} // namespace nq::ampsim
