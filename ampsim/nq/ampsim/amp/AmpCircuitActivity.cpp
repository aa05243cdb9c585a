// The amp's readings turned into the circuit views' activity per section.
#include "nq/ampsim/amp/AmpCircuitActivity.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace nq::ampsim
{
// A peak of 1 is 0 dB and gives (0 + 10) / 50 = 0.2; a peak of 10 gives 0.6. Tiny peaks return
// early, so log10 never sees zero.
float activityLevel (float peak) noexcept
{
    // -10 dB shows as 0, +40 dB as 1.
    return peak < 0.0001f ? 0.0f : std::clamp ((20.0f * std::log10 (peak) + 10.0f) / 50.0f, 0.0f, 1.0f);
}

// Linear in between: 0.875 gives 0.5.
float powerStageDrive (float outputPeak) noexcept { return std::clamp ((outputPeak - 0.75f) * 4.0f, 0.0f, 1.0f); }

CircuitActivity ampCircuitActivity (const AmpDiagnostics& d, const AmpModel& model, int channel)
{
    CircuitActivity activity;
    if (channel < 0)
        return activity; // a model without channels has no sections to light
    // The channel must be below the model's channel count, as only negative values are caught
    // above.
    const int preampStages = (int)model.channels[(size_t)channel].stages.size();

    const auto level = activityLevel;
    auto clamp01 = [] (float x) { return std::clamp (x, 0.0f, 1.0f); };
    const auto prefix = "ch" + std::to_string (channel);

    // Readings number the preamp stages first and the driver stages after them: with three preamp
    // stages, reading 4 lights "drv.s1".
    for (int k = 0; k < d.stageCount; ++k)
    {
        const auto& s = d.stages[(size_t)k];
        // A third of the samples in grid conduction or cutoff already shows as full drive.
        const CircuitActivity::Level entry { level (s.peakOutput),
                                             clamp01 ((s.gridConductionShare + s.cutoffShare) * 3.0f) };
        activity.sections[k < preampStages ? prefix + ".s" + std::to_string (k)
                                           : "drv.s" + std::to_string (k - preampStages)] = entry;
    }
    // Without readings the first stage still gets a dark entry, which the gain section copies
    // below.
    const auto firstStage = prefix + ".s0";
    if (d.stageCount == 0)
        activity.sections[firstStage] = {};
    // The larger grid excursion to either side of zero stands for the input; 0.025 V times 40 is a
    // peak of 1, shown as 0.2.
    const float inputSwing = d.stageCount > 0 ? std::max (-d.stages[0].minGridVolts, d.stages[0].maxGridVolts) : 0.0f;
    activity.sections["in"] = { d.stageCount > 0 ? level (40.0f * inputSwing) : 0.0f, 0.0f };
    activity.sections[prefix + ".tone"] = { level (d.toneStackInputPeak), 0.0f };
    activity.sections[prefix + ".gain"] = activity.sections[firstStage];
    const float drive = powerStageDrive (d.powerOutputPeak);
    activity.sections["master"] = { level (d.powerInputPeak), 0.0f };
    // The factor of four adds about 12 dB, so this section lights earlier than the master fed by
    // the same peak.
    activity.sections["pi"] = { level (4.0f * d.powerInputPeak), drive };
    activity.sections["pa"] = { clamp01 (d.powerOutputPeak), drive };
    activity.sections["ot"] = { clamp01 (d.powerOutputPeak), 0.0f };
    activity.sections["load"] = { clamp01 (d.powerOutputPeak), 0.0f };
    // A sag of 0.25 already lights the supply fully.
    const float sag = clamp01 (4.0f * d.sagPeak);
    activity.sections["psu"] = { sag, sag };
    return activity;
}
} // namespace nq::ampsim
