/*
 * Builds the bank of filter models for one sample rate and hands it over only after a model has
 * passed every check. compileFilterBank feeds models[0] and a circuit simulator the same noise and
 * compares their outputs, then times the model alone at fixed settings and sweeps its cutoff. The
 * first failure returns an error and the unfinished bank is freed. filterMix and filterMagnitude
 * stand apart from that: one gives tap weights, the other uses them for a linear response.
 */
#include "nq/wave/engine/FilterBank.h"

#include "nq/dsp/circuit/NonlinearCircuit.h"
#include "nq/wave/circuit/OtaCascadeReference.h"

#include <chrono>
#include <cmath>
#include <complex>

namespace nq::wave::engine
{
namespace
{
using circuit::OtaCascadeCalibration;

using circuit::ControlSetting;
constexpr std::array<ControlSetting, 4> trialSettings { { { 200, 0 }, { 2000, 1 }, { 18000, 1 }, { 18000, 0 } } };

void setBias (circuit::OtaCascadeModel& model, double cutoff, double resonance) noexcept
{
    // The comparisons below turn a negative bias into zero, and a NaN too, since NaN > 0.0 is
    // false.
    const double ic = OtaCascadeCalibration::biasForCutoff (cutoff);
    const double ir = OtaCascadeCalibration::biasForResonance (resonance);
    model.cutoffBiasAmps = ic > 0.0 ? ic : 0.0;
    model.resonanceBiasAmps = ir > 0.0 ? ir : 0.0;
}

bool wild (double y) noexcept { return !std::isfinite (y) || std::abs (y) > 200.0; }
} // namespace

std::expected<std::unique_ptr<FilterBank>, FilterBankError>
compileFilterBank (const circuit::OtaCascadeComponents& components, double sampleRate)
{
    // Invalid parts never reach buildTopology; the empty netlist goes unused, because the other
    // overload repeats this check first and returns the bad index.
    if (circuit::validate (components) >= 0)
        return compileFilterBank (components, sampleRate, {});
    return compileFilterBank (components, sampleRate, circuit::buildTopology (components));
}

std::expected<std::unique_ptr<FilterBank>, FilterBankError>
compileFilterBank (const circuit::OtaCascadeComponents& components, double sampleRate,
                   const dsp::circuit::Topology& netlist)
{
    if (const int bad = circuit::validate (components); bad >= 0)
        return std::unexpected (FilterBankError { FilterBankErrorKind::InvalidComponent, bad });
    // Written as a negated range so that a NaN rate is refused as well.
    if (!(sampleRate >= 8000.0 && sampleRate <= 768000.0))
        return std::unexpected (FilterBankError { FilterBankErrorKind::UnsupportedSampleRate, -1 });

    auto bank = std::make_unique<FilterBank>();
    bank->componentSet = components;
    bank->sampleRate = sampleRate;

    auto simulator = std::make_unique<dsp::circuit::NonlinearCircuit>();
    simulator->prepare (sampleRate, netlist);
    if (!simulator->isValid())
        return std::unexpected (FilterBankError { FilterBankErrorKind::CircuitRejected, -1 });

    auto& model = bank->models[0];
    model.prepare (sampleRate, components);
    circuit::ReferenceNoise noise;

    double largest = 0.0;
    const int referenceSamples = static_cast<int> (0.02 * sampleRate);
    for (const auto& s : circuit::referenceSettings)
    {
        setBias (model, s.cutoff, s.resonance);
        circuit::setNetlistControls (*simulator, s.cutoff, s.resonance);
        for (int n = 0; n < referenceSamples; ++n)
        {
            const double x = noise.next();
            const double reference = simulator->process (std::span<const double> (&x, 1));
            const double y = model.processSample (x);
            // Must come before the maxima: std::max (m, NaN) keeps m, so a NaN would otherwise go
            // unnoticed.
            if (!std::isfinite (reference) || !std::isfinite (y))
                return std::unexpected (FilterBankError { FilterBankErrorKind::Unstable, -1 });
            largest = std::max (largest, std::abs (reference));
            bank->maxDeviation = std::max (bank->maxDeviation, std::abs (y - reference));
        }
    }
    if (simulator->getUnconvergedSamples() > 0)
        return std::unexpected (FilterBankError { FilterBankErrorKind::Unconverged, -1 });
    // The tolerance is 2 % of the simulator's peak plus 1 mV: a 5 V peak allows 0.101 V.
    if (bank->maxDeviation > 0.02 * largest + 0.001)
        return std::unexpected (FilterBankError { FilterBankErrorKind::ModelMismatch, -1 });
    simulator.reset();

    model.prepare (sampleRate, components);
    const int n = static_cast<int> (0.05 * sampleRate);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& s : trialSettings)
    {
        setBias (model, s.cutoff, s.resonance);
        for (int i = 0; i < n; ++i)
            if (wild (model.processSample (noise.next())))
                return std::unexpected (FilterBankError { FilterBankErrorKind::Unstable, -1 });
    }
    const auto elapsed = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    const auto trialEvaluations = static_cast<double> (model.evaluations);

    // The cutoff climbs exponentially from 30 Hz towards 18 kHz at full resonance, while the input
    // flips between +5 and -5 V every 64 samples.
    for (int k = 0; k < n; ++k)
    {
        setBias (model, 30.0 * std::pow (600.0, static_cast<double> (k) / n), 1.0);
        if (wild (model.processSample ((k & 64) == 0 ? 5.0 : -5.0)))
            return std::unexpected (FilterBankError { FilterBankErrorKind::Unstable, -1 });
    }
    if (model.unconvergedSamples > 0)
        return std::unexpected (FilterBankError { FilterBankErrorKind::Unconverged, -1 });

    // Four settings of n samples each, so 9600 samples at 48 kHz. The sweep is in neither figure,
    // but the time includes generating the noise.
    bank->nanosecondsPerSample = elapsed / (4.0 * n);
    bank->evaluationsPerSample = trialEvaluations / (4.0 * n);
    // models[0] still holds the sweep's state, so it is replaced along with the rest.
    for (auto& m : bank->models)
    {
        m = circuit::OtaCascadeModel {};
        m.prepare (sampleRate, components);
    }
    return bank;
}

std::array<double, 5> filterMix (FilterType type) noexcept
{
    // With h = 1 / (1 + i ratio) per stage, the weights expand products of h and 1 - h: Bp12 is
    // 2h(1 - h), Hp24 is (1 - h)^4. At ratio 1 without feedback both band-passes have gain 1 and
    // Notch cancels to 0.
    switch (type)
    {
        case Lp12: return { 0, 0, 1, 0, 0 };
        case Bp12: return { 0, 2, -2, 0, 0 };
        case Bp24: return { 0, 0, 4, -8, 4 };
        case Hp12: return { 1, -2, 1, 0, 0 };
        case Hp24: return { 1, -4, 6, -4, 1 };
        case Notch: return { 1, -2, 2, 0, 0 };
        default: return { 0, 0, 0, 0, 1 };
    }
}

float filterMagnitude (FilterType type, float ratio, float loopGain) noexcept
{
    using C = std::complex<float>;
    const C h = ratio < 0.0f ? C (1.0f) : C (1.0f) / C (1.0f, ratio);
    const auto w = filterMix (type);
    const C h2 = h * h, h4 = h2 * h2;
    const C numerator = static_cast<float> (w[0]) + static_cast<float> (w[1]) * h + static_cast<float> (w[2]) * h2 +
                        static_cast<float> (w[3]) * h2 * h + static_cast<float> (w[4]) * h4;
    const C denominator = C (1.0f) + loopGain * h4;
    // At ratio 1, h4 is -1/4, so a loop gain of 4 makes the denominator zero; the floor keeps the
    // peak finite.
    const float d2 = std::max (std::norm (denominator), 1.0e-12f);
    return std::abs (numerator) / std::sqrt (d2);
}
} // namespace nq::wave::engine
