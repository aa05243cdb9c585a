/*
 * Reduces a divider's parts to the gain, pole and high-frequency weight that processSample mixes
 * per sample.
 */
#include "nq/dsp/filters/DividerNetwork.h"

#include <numbers>

namespace nq::dsp::filters
{
void DividerNetwork::prepare (double sampleRate, const DividerComponents& c) noexcept
{
    enabled = false;
    highWeight = 0.0f;
    lowPass.reset();
    // Written as a negated test so that NaN also counts as a missing resistor.
    if (!(c.seriesOhms > 0.0) || !(c.shuntOhms > 0.0))
    {
        attenuation = 1.0f;
        return;
    }

    const double r1 = c.seriesOhms;
    const double r2 = c.shuntOhms;
    attenuation = static_cast<float> (r2 / (r1 + r2));
    const double c1 = c.seriesBypassFarads > 0.0 ? c.seriesBypassFarads : 0.0;
    const double c2 = c.shuntBypassFarads > 0.0 ? c.shuntBypassFarads : 0.0;
    if (c1 <= 0.0 && c2 <= 0.0)
        return;

    const double poleHz = 1.0 / (2.0 * std::numbers::pi * (r1 * r2 / (r1 + r2)) * (c1 + c2));
    // Undoes the attenuation where C1 dominates: with R1 = R2 and no C2 it is 2, and 2 * 0.5
    // passes highs at unity.
    highWeight = static_cast<float> (c1 > 0.0 ? 2.0 * std::numbers::pi * poleHz * r1 * c1 : 0.0);
    lowPass.sampleRate = sampleRate;
    lowPass.mode = OnePole::lowPass;
    lowPass.setCutoff (poleHz);
    lowPass.reset();
    enabled = true;
}
} // namespace nq::dsp::filters
