// The per-sample chain of one amp engine: preamp stages with their pots and tone circuit, driver stages,
// the phase inverter's input divider and the power-stage backend.
#include "nq/ampsim/amp/AmpEngine.h"
#include "nq/dsp/core/Avx2Clones.h"

#include "nq/dsp/filters/Taper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace nq::ampsim
{
void AmpEngine::reset() noexcept
{
    oversampler.reset();
    for (auto& stage : stages)
        stage.reset();
    for (auto& network : stageNetworks)
        network.reset();
    preampCoupling.reset();
    driverCoupling.reset();
    toneInputCoupling.reset();
    toneStack.reset();
    passiveNetwork.reset();
    if (backend != nullptr)
        backend->reset();
    shelfS1 = shelfS2 = 0.0f;
    brightPot.z = 0.0f;
    tight.reset();
    lowPre.z = highPre.z = lowPost.z = highPost.z = 0.0f;
    inverterInput.reset();
}

float AmpEngine::gainPotFor (float dial) const noexcept
{
    return dsp::filters::applyTaper (gainTaper, std::pow (dial / 10.0f, gainCurve));
}

float AmpEngine::masterFor (float dial) const noexcept
{
    if (!modelHasMaster)
        return fixedMaster;
    const float position = dial / 10.0f;
    return masterFullPot > 0.0f
               ? dsp::filters::applyTaper (1, position) * masterFullPot / 0.325f
               : dsp::filters::applyTaper (masterTaper, std::clamp (position * masterRange, 0.0f, 1.0f));
}

void AmpEngine::setToneControls (float bass, float mid, float treble) noexcept
{
    if (usesPassiveNetwork)
    {
        const float controls[] = { bass, mid, treble };
        passiveNetwork.setControls (controls);
    }
    else
    {
        toneStack.setControls (dsp::filters::applyTaper (1, bass), mid, treble);
    }
}

void AmpEngine::passThrough (std::span<float> samples) noexcept
{
    oversampler.upsample (samples);
    oversampler.downsample (samples);
}

void AmpEngine::applyTight (float dial) noexcept
{
    if (!tightPresent || dial <= 0.05f || dial == tightApplied)
        return;
    tight.setCutoff (std::clamp (tightHz * std::pow (2.0, (dial - 5.0) / 2.5), 10.0, 2000.0));
    tightApplied = dial;
}

void AmpEngine::loadGainPot (int stage, float pot) noexcept
{
    if (stage < 0 || stage + 1 >= preampStageCount)
        return;
    // The next grid sees the lower pot section in parallel with the upper section plus the driving plate.
    const double lower = pot * gainPotOhms;
    const double upper = (1.0 - pot) * gainPotOhms + stages[(size_t)stage].getOutputOhms();
    auto& next = stages[(size_t)stage + 1];
    next.setSourceOhms (upper * lower / std::max (upper + lower, 1.0));
    // A turned pot retabulates the next grid's solve a part a block, so a turn costs little; meanwhile
    // the stage iterates.
    next.updateGridSolve (256);
}

void AmpEngine::updateBrightPot (float pot) noexcept
{
    if (pot == brightPotPosition)
        return;
    const double q = std::clamp ((double)pot, 1e-4, 1.0);
    const double upperShare = pot < 1e-4f ? 0.9999 : (pot > 1.0f ? 0.0 : 1.0 - pot);
    double u = std::max (gainPotOhms * upperShare, 1.0);
    if (brightShuntOhms > 0.0)
        u = u * brightShuntOhms / (u + brightShuntOhms);
    const double l = q * gainPotOhms;
    const double k = 2.0 * innerRate;
    const double kcul = k * brightFarads * u * l;
    const double f = u + l + kcul;
    brightPot.b0 = (float)((l + kcul) / f);
    brightPot.b1 = (float)((l - kcul) / f);
    brightPot.a1 = (float)((u + l - kcul) / f);
    brightPotPosition = pot;
}

float AmpEngine::brightShelf (float x) noexcept
{
    const float y = shelfB0 * x + shelfS1;
    shelfS1 = shelfB1 * x - shelfA1 * y + shelfS2;
    shelfS2 = shelfB2 * x - shelfA2 * y;
    return y;
}

NQ_AVX2_CLONES float AmpEngine::toneCircuit (float x) noexcept
{
    if (toneInputCouplingEnabled)
        x = toneInputCoupling.processSample (x);
    return usesPassiveNetwork ? passiveNetwork.processSample (x) : toneStack.processSample (x);
}

void AmpEngine::measureStage (AmpBlockMeasurement& m, int j, float y) const noexcept
{
    if (j >= AmpDiagnostics::maxStages)
        return;
    const auto k = (size_t)j;
    const float grid = stages[k].getLastGridVolts();
    m.maxGrid[k] = std::max (m.maxGrid[k], grid);
    m.minGrid[k] = std::min (m.minGrid[k], grid);
    m.peakOutput[k] = std::max (m.peakOutput[k], std::abs (y));
    m.sumSquares[k] += (double)y * y;
    m.conduction[k] += grid > m.quiescentCathode[k] ? 1 : 0;
    m.cutoff[k] += m.cutoffGrid[k] > grid ? 1 : 0;
}

template <bool measure>
NQ_AVX2_CLONES float AmpEngine::processOversampled (std::span<float> samples, float pot, float master, bool brightOn,
                                                    bool tightActive, AmpBlockMeasurement* measurement) noexcept
{
    loadGainPot (gainPotAfterStage, pot);
    loadGainPot (secondGainPotAfterStage, pot);
    const bool brightCapacitor = brightOn && brightFarads > 0.0;
    if (brightCapacitor)
        updateBrightPot (pot);

    const auto stageCount = (int)stages.size();
    if constexpr (measure)
    {
        measurement->stageCount = std::min (stageCount, AmpDiagnostics::maxStages);
        for (int j = 0; j < measurement->stageCount; ++j)
        {
            measurement->quiescentCathode[(size_t)j] = (float)stages[(size_t)j].getQuiescentCathodeVolts();
            measurement->cutoffGrid[(size_t)j] = (float)stages[(size_t)j].getCutoffGridVolts();
        }
        measurement->samples += (int)samples.size();
    }
    // Everything the loop reads but never changes is held in locals: each stage and the power stage are
    // calls the compiler cannot see into, after which it would load every member again.
    PowerStageBackend* const power = backend.get();
    dsp::nonlinear::TriodeStage* const stageAt = stages.data();
    dsp::filters::DividerNetwork* const networkAt = stageNetworks.data();
    const float* const gainAt = stageGains.data();
    float* const waiting = staggered.data();
    const int preampCount = preampStageCount;
    const int toneAt = toneStackAfterStage;
    const int potAt = gainPotAfterStage;
    const int secondPotAt = secondGainPotAfterStage;
    const float inScale = inputScale;
    const float outScale = outputTrim;
    const bool shaped = shapePresent;
    const float preGain = shapeGain;
    const float postGain = shapeInverse;
    const bool toneAfterPreamp = toneAt < 0;
    const bool toneCircuitPresent = hasToneStack;
    const bool driverStages = stageCount > preampCount;
    const bool brightShelfOn = !brightCapacitor && brightOn;
    float* const io = samples.data();
    const int n = (int)samples.size();
    if ((int)staggered.size() < stageCount + 1)
    {
        std::fill (samples.begin(), samples.end(), 0.0f);
        return 0.0f;
    }
    // The preamp stages followed by more than their output: one test passes the others by.
    std::uint64_t specialStages = 0;
    for (const int j : { toneAt, potAt, secondPotAt, preampCount - 1 })
        if (j >= 0 && j < std::min (preampCount, 64))
            specialStages |= std::uint64_t { 1 } << j;
    float peakPowerInput = 0.0f;
    float supply = n > 0 ? 1.0f - power->preampSupplyDrop() : 1.0f;
    // Staggered: at step t, stage j works on sample t - j and the power stage on sample t - stageCount,
    // each on what its predecessor handed on at the step before. The stages and the power stage of one
    // step do not wait on one another, so the processor overlaps their chains instead of running them
    // end to end; the pipeline fills and drains within the block, so the latency stays. A stage reads
    // the supply the power stage left after its latest sample, a few inner samples before its own.
    const auto powerStep = [&](int p) __attribute__ ((always_inline))
    {
        float x = waiting[stageCount];
        if (driverStages)
            x = driverCoupling.processSample (x);
        x = inverterInput.processSample (x);
        float y = power->processSample (x);
        peakPowerInput = std::max (peakPowerInput, std::abs (x));
        if constexpr (measure)
        {
            measurement->powerOutputPeak = std::max (measurement->powerOutputPeak, std::abs (y));
            measurement->sagPeak = std::max (measurement->sagPeak, power->getSagAmount());
        }
        // Read once per sample, as a backend that filters the drop as it is read expects.
        if (p + 1 < n)
            supply = 1.0f - power->preampSupplyDrop();
        if (shaped)
            y = highPost.process (lowPost.process (y)) * postGain;
        io[p] = y * outScale;
    };
    // The stages go from the last down: each reads what waits for it before its predecessor replaces it.
    const auto stageStep = [&](int j, int t) __attribute__ ((always_inline))
    {
        float x = waiting[j];
        if (j == 0)
        {
            x = io[t] * inScale;
            if (shaped)
                x = highPre.process (lowPre.process (x)) * preGain;
        }
        x = networkAt[j].processSample (x * gainAt[j]);
        float y = stageAt[j].processSample (x) * supply;
        if constexpr (measure)
            measureStage (*measurement, j, y);
        if ((j >= 64 && j < preampCount) || ((specialStages >> j) & 1u) != 0)
        {
            if (j == toneAt)
            {
                if constexpr (measure)
                    measurement->toneInputPeak = std::max (measurement->toneInputPeak, std::abs (y));
                y = toneCircuit (y);
            }
            if (j == potAt)
            {
                if (tightActive)
                    y = tight.processSample (y);
                if (brightCapacitor)
                {
                    y = brightPot.process (y);
                }
                else
                {
                    y *= pot;
                    if (brightShelfOn)
                        y = pot * y + (1.0f - pot) * brightShelf (y);
                }
            }
            if (j == secondPotAt)
                y *= pot;
            if (j == preampCount - 1)
            {
                y = preampCoupling.processSample (y);
                if (toneAfterPreamp)
                {
                    if constexpr (measure)
                        measurement->toneInputPeak = std::max (measurement->toneInputPeak, std::abs (y));
                    y = toneCircuitPresent ? toneCircuit (y) : y * 0.3f;
                }
                y *= master;
            }
        }
        waiting[j + 1] = y;
    };
    // While the pipeline fills or drains, some stages and the power stage have no sample; in between
    // every one has, and the steps go without the tests.
    const auto partialStep = [&](int t) __attribute__ ((always_inline))
    {
        if (const int p = t - stageCount; p >= 0 && p < n)
            powerStep (p);
        for (int j = std::min (stageCount - 1, t); j >= 0 && t - j < n; --j)
            stageStep (j, t);
    };
    int t = 0;
    for (; t < std::min (stageCount, n); ++t)
        partialStep (t);
    // The usual stage counts have each its own loop: every stage's number is a constant there, which
    // settles its tests and addresses.
    const auto steadyOf = [&]<int... j> (std::integer_sequence<int, j...>) __attribute__ ((always_inline))
    {
        for (; t < n; ++t)
        {
            powerStep (t - stageCount);
            (stageStep ((int)sizeof...(j) - 1 - j, t), ...);
        }
    };
    switch (stageCount)
    {
        case 2: steadyOf (std::make_integer_sequence<int, 2>()); break;
        case 3: steadyOf (std::make_integer_sequence<int, 3>()); break;
        case 4: steadyOf (std::make_integer_sequence<int, 4>()); break;
        case 5: steadyOf (std::make_integer_sequence<int, 5>()); break;
        case 6: steadyOf (std::make_integer_sequence<int, 6>()); break;
        case 7: steadyOf (std::make_integer_sequence<int, 7>()); break;
        case 8: steadyOf (std::make_integer_sequence<int, 8>()); break;
        default:
            for (; t < n; ++t)
            {
                powerStep (t - stageCount);
                for (int j = stageCount - 1; j > 0; --j)
                    stageStep (j, t);
                stageStep (0, t);
            }
    }
    for (; t < n + stageCount; ++t)
        partialStep (t);
    return peakPowerInput;
}

template float AmpEngine::processOversampled<false> (std::span<float>, float, float, bool, bool,
                                                     AmpBlockMeasurement*) noexcept;
template float AmpEngine::processOversampled<true> (std::span<float>, float, float, bool, bool,
                                                    AmpBlockMeasurement*) noexcept;

float AmpEngine::render (std::span<float> block, float pot, float master, bool brightOn, bool tightActive,
                         AmpBlockMeasurement* measurement) noexcept
{
    auto inner = oversampler.upsample (block);
    const auto peak = measurement != nullptr
                          ? processOversampled<true> (inner, pot, master, brightOn, tightActive, measurement)
                          : processOversampled<false> (inner, pot, master, brightOn, tightActive, nullptr);
    if (measurement != nullptr)
        measurement->powerInputPeak = std::max (measurement->powerInputPeak, peak);
    oversampler.downsample (block);
    return peak;
}
} // namespace nq::ampsim
