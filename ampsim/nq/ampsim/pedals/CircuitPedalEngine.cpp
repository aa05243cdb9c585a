#include "nq/ampsim/pedals/CircuitPedalEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::ampsim
{
namespace
{
constexpr double knobGlideSeconds = 0.02;
constexpr std::size_t knobChunk = 16; // inner samples between knob steps: each step refactors the circuit
constexpr double oversamplerAttenuationDb = 90.0;
// A plucked note through a fresh engine: an edit that leaves the circuit without a working
// operating point shows here as failed solves.
constexpr double settlingSeconds = 0.02;
constexpr double settlingLimit = 0.01;

double cleanInput (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (static_cast<double> (x), -CircuitPedalEngine::inputLimitVolts, CircuitPedalEngine::inputLimitVolts) : 0.0;
}
} // namespace

bool CircuitPedalEngine::prepare (const CircuitPedal& record, double sampleRate, int maximumBlockSize, int factor,
                                  std::span<const float> knobPositions)
{
    recordId = record.id;
    oversampler.prepare (factor, static_cast<unsigned> (std::max (maximumBlockSize, 1)), oversamplerAttenuationDb);
    innerRate = sampleRate * oversampler.getFactor();
    knobCount = static_cast<int> (std::min<std::size_t> (knobPositions.size(), maxKnobs));
    for (int k = 0; k < knobCount; ++k)
        knobNow[(std::size_t)k] = knobTarget[(std::size_t)k] = std::clamp (static_cast<double> (knobPositions[(std::size_t)k]), 0.0, 1.0);

    hasControl = record.hasControl;
    hasDivider = record.divider.present;
    const auto start = [&]
    {
        main.prepare (innerRate, record.netlist);
        if (hasControl)
            control.prepare (innerRate, record.control);
        if (hasDivider)
        {
            detector.prepare (innerRate, record.divider.detector);
            voice.prepare (innerRate, record.divider.voice);
        }
        divider.reset();
        for (auto* circuit : { &main, &control, &detector, &voice })
        {
            for (int k = 0; k < knobCount; ++k)
                circuit->setControl (k, knobNow[(std::size_t)k]);
            circuit->setControl (CircuitPedal::guitarVolumeControl, 1.0);
        }
        return main.isValid() && (!hasControl || control.isValid()) && (!hasDivider || (detector.isValid() && voice.isValid()));
    };
    if (!start())
        return false;

    const auto samples = static_cast<int> (settlingSeconds * innerRate);
    const auto before = unconvergedSoFar();
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / innerRate;
        processInner (0.5 * std::exp (-t * 30.0) * std::sin (2.0 * std::numbers::pi * 196.0 * t));
    }
    const auto failed = unconvergedSoFar() - before;
    if (failed > settlingLimit * samples)
        return false;
    // Start from the operating point again, not from the end of the note.
    if (!start())
        return false;
    reset();
    return true;
}

std::int64_t CircuitPedalEngine::unconvergedSoFar() const noexcept
{
    return main.getUnconvergedSamples() + (hasDivider ? detector.getUnconvergedSamples() + voice.getUnconvergedSamples() : 0);
}

double CircuitPedalEngine::processInner (double input) noexcept
{
    // Sub-circuit outputs feed the main netlist's later inputs: the control circuit's first.
    std::array<double, 3> in { input, 0.0, 0.0 };
    std::size_t n = 1;
    if (hasControl)
        in[n++] = control.processSample ({});
    if (hasDivider)
    {
        const double sense[1] = { input };
        const auto voices = divider.process (detector.processSample (sense));
        const double divided[2] = { voices.oneDown, voices.twoDown };
        in[n++] = voice.processSample (divided);
    }
    return main.processSample (in);
}

void CircuitPedalEngine::reset() noexcept
{
    oversampler.reset();
}

void CircuitPedalEngine::moveKnobs (double step) noexcept
{
    for (int k = 0; k < knobCount; ++k)
    {
        auto& now = knobNow[(std::size_t)k];
        const double target = knobTarget[(std::size_t)k];
        if (now == target)
            continue;
        now = std::abs (target - now) <= step ? target : now + std::copysign (step, target - now);
        main.setControl (k, now);
        if (hasControl)
            control.setControl (k, now);
        if (hasDivider)
        {
            detector.setControl (k, now);
            voice.setControl (k, now);
        }
    }
}

void CircuitPedalEngine::render (std::span<float> samples, std::span<const float> knobPositions) noexcept
{
    for (int k = 0; k < knobCount && (std::size_t)k < knobPositions.size(); ++k)
    {
        const float p = knobPositions[(std::size_t)k];
        knobTarget[(std::size_t)k] = std::isfinite (p) ? std::clamp (static_cast<double> (p), 0.0, 1.0) : knobTarget[(std::size_t)k];
    }
    const double step = static_cast<double> (knobChunk) / (knobGlideSeconds * innerRate);

    auto inner = oversampler.upsample (samples);
    const auto before = unconvergedSoFar();
    float blockPeak = 0.0f;
    std::uint32_t busy = 0;
    const bool measure = measureActivity != nullptr && measureActivity->load (std::memory_order_relaxed);
    for (std::size_t i = 0; i < inner.size(); ++i)
    {
        if (i % knobChunk == 0)
            moveKnobs (step);
        const double out = processInner (cleanInput (inner[i]));
        const float y = std::isfinite (out) ? static_cast<float> (std::clamp (out, -inputLimitVolts, inputLimitVolts)) : 0.0f;
        inner[i] = y;
        blockPeak = std::max (blockPeak, std::abs (y));
        if (measure)
            busy += main.isClipping() ? 1u : 0u;
    }
    oversampler.downsample (samples);
    unconverged.fetch_add (unconvergedSoFar() - before, std::memory_order_relaxed);
    if (blockPeak > peak.load (std::memory_order_relaxed))
        peak.store (blockPeak, std::memory_order_relaxed);
    busySamples.fetch_add (busy, std::memory_order_relaxed);
    countedSamples.fetch_add (static_cast<std::uint32_t> (inner.size()), std::memory_order_relaxed);
}

void CircuitPedalEngine::renderBypassed (std::span<float> samples) noexcept
{
    oversampler.upsample (samples);
    oversampler.downsample (samples);
}

CircuitPedalEngine::Activity CircuitPedalEngine::takeActivity() noexcept
{
    const auto counted = countedSamples.exchange (0, std::memory_order_relaxed);
    const auto busy = busySamples.exchange (0, std::memory_order_relaxed);
    return { peak.exchange (0.0f, std::memory_order_relaxed), counted > 0 ? static_cast<float> (busy) / static_cast<float> (counted) : 0.0f };
}
} // namespace nq::ampsim
