#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/ampsim/pedals/InnerSampleLimits.h"

#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::ampsim
{
namespace
{
constexpr double knobGlideSeconds = 0.02;
constexpr double oversamplerAttenuationDb = 90.0;
// At four times the host rate or more (High, Render) the stages next to the host rate narrow their
// transition to 0.46 to 0.54 of the host's Nyquist (22.1 to 25.9 kHz at 48 kHz): the standard one
// folds a fuzz's harmonics just above the host's Nyquist back below it at every factor (at 1490 Hz
// the 17th, some 40 dB under the tone), which hid what the higher rate gains. It costs 42 host
// samples more latency.
constexpr double narrowHostStageWidth = 0.04;
constexpr int narrowStagesFromFactor = 4;
// A plucked note through a fresh engine: an edit that leaves the circuit without a working
// operating point shows here as failed solves.
constexpr double settlingSeconds = 0.02;
constexpr double settlingLimit = 0.01;
// The control circuits' comparators snap from rail to rail, which a longer step does not follow
// (the solve fails to converge now and then), so an LFO never runs slower than this.
constexpr double lowestControlRate = 88200.0;
// A control circuit's integrator sits inside a loop of gain in the hundred thousands, so its output
// follows the linear model well past the signal circuits' bound, and its triangle peaks right at
// that bound (half the half swing), where every peak would otherwise go to a slower form.
constexpr double controlOutputShare = 0.6;
// A photocell's resistance follows its lamp over milliseconds: the signal circuits take it into
// their linear part every this many inner samples instead of solving it as a port every sample.
constexpr int photocellFoldSamples = 16;

/** The one control every pot of the control circuit follows: -1 when none follows one, -2 when
    they follow several. */
int speedControlOf (const dsp::circuit::Topology& circuit) noexcept
{
    int found = -1;
    for (const auto& e : circuit.elements)
        if (e.control >= 0 && (e.kind == dsp::circuit::potentiometer || e.kind == dsp::circuit::variableResistor))
        {
            if (found >= 0 && found != e.control)
                return -2;
            found = e.control;
        }
    return found;
}

double cleanInput (float x) noexcept { return cleanInnerInput (x, CircuitPedalEngine::inputLimitVolts); }
} // namespace

template <typename Fn>
void CircuitPedalEngine::forEachCircuit (Fn&& fn)
{
    fn (main);
    if (hasControl && controlLive)
        fn (control);
    if (hasDivider)
    {
        fn (detector);
        fn (voice);
    }
    if (hasDelay)
    {
        fn (send);
        fn (mixer);
        if (hasPost)
            fn (post);
    }
}

void CircuitPedalEngine::setUpControlCircuit (dsp::circuit::NonlinearCircuit& circuit, bool reference) noexcept
{
    circuit.setTangentStart (false);
    circuit.setToleranceScale (1.0, 1.0);
    circuit.setPhotocellInterval (0);
    circuit.setLinearOpAmps (!reference);
    circuit.setLinearOutputShare (controlOutputShare);
}

bool CircuitPedalEngine::prepare (const CircuitPedal& record, double sampleRate, int maximumBlockSize, int factor,
                                  std::span<const float> knobPositions)
{
    recordId = record.id;
    // A record whose circuits barely alias runs them at a lower rate than the quality asks (the
    // reference solve keeps the quality's), through the same stages next to the host rate, and
    // waits out the rest of the quality's latency: the stages are linear-phase and each delays by
    // whole host samples, so what is left is a plain delay.
    int innerFactor = factor;
    if (!referenceSolve && record.oversamplingDivisor > 1)
    {
        innerFactor = std::max (1, factor / record.oversamplingDivisor);
        while (innerFactor < factor && 0.99 * record.minimumInnerRate > innerFactor * sampleRate)
            innerFactor *= 2;
    }
    const double hostStageWidth =
        factor >= narrowStagesFromFactor ? narrowHostStageWidth : dsp::nonlinear::Oversampler::standardHostStageWidth;
    oversampler.prepare (innerFactor, static_cast<unsigned> (std::max (maximumBlockSize, 1)), oversamplerAttenuationDb,
                         hostStageWidth);
    latencySamples = oversampler.getLatencySamples();
    if (innerFactor != factor)
    {
        dsp::nonlinear::Oversampler asked;
        asked.prepare (factor, 1, oversamplerAttenuationDb, hostStageWidth);
        latencySamples = std::max (latencySamples, asked.getLatencySamples());
    }
    latencyLine.assign (static_cast<std::size_t> (latencySamples - oversampler.getLatencySamples()), 0.0f);
    latencyAt = 0;
    innerRate = sampleRate * oversampler.getFactor();
    knobCount = static_cast<int> (std::min<std::size_t> (knobPositions.size(), maxKnobs));
    for (int k = 0; k < knobCount; ++k)
        knobNow[(std::size_t)k] = knobTarget[(std::size_t)k] =
            std::clamp (static_cast<double> (knobPositions[(std::size_t)k]), 0.0, 1.0);

    hasControl = record.hasControl;
    controlSteps =
        innerRate > 0.0
            ? std::max (1, static_cast<int> (std::ceil (std::min (0.99 * lowestControlRate / innerRate, 8.0))))
            : 1;
    hasDivider = record.divider.present;
    hasDelay = record.delay.present;
    hasPost = hasDelay && record.delay.hasPost;
    hasCompander = hasDelay && record.delay.compander.present;
    mainAlone = !hasControl && !hasDivider && !hasDelay;
    controlLive = true;
    dividedAlone = hasDivider && !hasControl && !hasDelay;
    if (hasDelay)
    {
        const auto& d = record.delay;
        clock = d.clock;
        delayLawLog = std::log (clock.longest / clock.shortest);
        lfoScale = 0.5 / clock.lfoSwing;
        trim = d.trim;
        swing = d.swing;
        halfStages = d.stages < 2 ? 1.0 : static_cast<double> (d.stages / 2);
        // The law's shortest delay gives the fastest clock (see clockAt); a pass's ticks stay under
        // a quarter of a ring's turn, each sample counted one tick more as readAhead counts them.
        const double fastestTicks =
            halfStages / std::max (clock.shortest - 0.5 / innerRate, 0.25 / innerRate) / innerRate;
        stillSamples = knobChunk;
        while (stillSamples * 2 <= stillRun &&
               static_cast<double> (stillSamples * 2) * (1.0 + fastestTicks) <= 0.25 * halfStages)
            stillSamples *= 2;
        bucketBrigade.prepare (innerRate, { d.stages, 0.0, 9.0, d.gain });
        residue.prepare (innerRate, d.noise, d.leakage);
        if (hasCompander)
            compander.prepare (innerRate,
                               { d.compander.reference, d.compander.attack, d.compander.release, d.compander.range });
    }
    // The signal circuits start each sample along their slopes; the control circuits' comparators
    // snap between solutions, and keep the start that holds their phase and the tight stop. Both
    // solve their op-amps linear while inside (a control circuit's integrator beside its comparator
    // against a rail), except in the reference solve.
    forEachCircuit (
        [this, &record] (dsp::circuit::NonlinearCircuit& circuit)
        {
            if (&circuit == &control)
            {
                setUpControlCircuit (circuit, referenceSolve);
                return;
            }
            circuit.setTangentStart (true);
            circuit.setToleranceScale (referenceSolve ? 1.0 : signalToleranceFor (record),
                                       referenceSolve ? 1.0 : chordToleranceScale);
            circuit.setPhotocellInterval (referenceSolve ? 0 : photocellFoldSamples);
            circuit.setLinearOpAmps (!referenceSolve);
            circuit.setDiodeChains (!referenceSolve);
            circuit.setLinearOutputShare (record.linearOutputShare);
            circuit.setLinearInputShare (record.linearInputShare);
            circuit.setIdlePortsByCurrent (!referenceSolve && record.idlePortsByCurrent);
            circuit.setStagedSolve (false);
        });
    // The control circuit's cycle as a table over a speed pot that is one of the knobs (or none).
    speedControl = hasControl ? speedControlOf (record.control) : -1;
    const bool tabulated = hasControl && !referenceSolve && speedControl >= -1 && speedControl < knobCount &&
                           cycle.build (record.control, innerRate * controlSteps, controlSteps, speedControl);
    if (!tabulated)
        cycle = {};
    // An LFO's OTAs take their bias at control rate (the reference solve keeps solving their pins).
    auto netlist = record.netlist;
    heldBias = hasControl && !referenceSolve && otaBias.takeOver (netlist);
    const auto start = [&]
    {
        controlLive = true;
        if (cycle.isReady())
            cycle.setSpeed (speedControl >= 0 ? knobNow[(std::size_t)speedControl] : 1.0);
        main.prepare (innerRate, heldBias ? netlist : record.netlist);
        otaBias.reset();
        if (hasControl)
            control.prepare (innerRate * controlSteps, record.control);
        if (hasDivider)
        {
            detector.prepare (innerRate, record.divider.detector);
            voice.prepare (innerRate, record.divider.voice);
        }
        if (hasDelay)
        {
            send.prepare (innerRate, record.delay.send);
            mixer.prepare (innerRate, record.delay.mixer);
            if (hasPost)
                post.prepare (innerRate, record.delay.post);
        }
        divider.reset();
        forEachCircuit (
            [this] (dsp::circuit::NonlinearCircuit& circuit)
            {
                for (int k = 0; k < knobCount; ++k)
                    circuit.setControl (k, knobNow[(std::size_t)k]);
                circuit.setControl (CircuitPedal::guitarVolumeControl, 1.0);
            });
        bool valid = true;
        forEachCircuit ([&valid] (const dsp::circuit::NonlinearCircuit& circuit)
                        { valid = valid && circuit.isValid(); });
        if (valid && hasDelay)
            startDelay();
        return valid;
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
    // A netlist alone solves its ports in stages where it can; the settling above kept to the general
    // solve, as every circuit beside others does.
    main.setStagedSolve (mainAlone);
    reset();
    return true;
}

template <typename Count>
std::int64_t CircuitPedalEngine::sumOverCircuits (Count count) const noexcept
{
    std::int64_t sum = (main.*count)() + (hasControl ? (control.*count)() : 0);
    if (hasDivider)
        sum += (detector.*count)() + (voice.*count)();
    if (hasDelay)
        sum += (send.*count)() + (mixer.*count)() + (hasPost ? (post.*count)() : 0);
    return sum;
}

std::int64_t CircuitPedalEngine::unconvergedSoFar() const noexcept
{
    return sumOverCircuits (&dsp::circuit::NonlinearCircuit::getUnconvergedSamples);
}

std::int64_t CircuitPedalEngine::getIterationCount() const noexcept
{
    return sumOverCircuits (&dsp::circuit::NonlinearCircuit::getIterationCount);
}

std::int64_t CircuitPedalEngine::getEvaluationCount() const noexcept
{
    return sumOverCircuits (&dsp::circuit::NonlinearCircuit::getEvaluationCount);
}

std::int64_t CircuitPedalEngine::getFactorisationCount() const noexcept
{
    return sumOverCircuits (&dsp::circuit::NonlinearCircuit::getFactorisationCount);
}

double CircuitPedalEngine::knobAt (int control, double otherwise) const noexcept
{
    return control >= 0 && control < knobCount ? knobNow[(std::size_t)control] : otherwise;
}

double CircuitPedalEngine::nextLfo() noexcept
{
    if (!controlLive)
        return cycle.next();
    double lfo = 0.0;
    for (int step = 0; step < controlSteps; ++step)
        lfo = control.process ({});
    controlLive = !cycle.takeOver (lfo);
    return lfo;
}

double CircuitPedalEngine::processInner (double input) noexcept
{
    // Sub-circuit outputs feed the main netlist's later inputs: the control circuit's first.
    std::array<double, 3> in { input, 0.0, 0.0 };
    std::size_t n = 1;
    double lfo = 0.0;
    if (hasControl)
    {
        lfo = nextLfo();
        in[n++] = lfo;
    }
    if (hasDivider)
    {
        const double sense[1] = { input };
        const auto voices = divider.process (detector.process (sense));
        const double divided[2] = { voices.oneDown, voices.twoDown };
        in[n++] = voice.process (divided);
    }
    const double dry = main.process (in);
    return hasDelay ? delayPath (dry, lfo) : dry;
}

double CircuitPedalEngine::processDivided (double input) noexcept
{
    const double sense[1] = { input };
    const auto voices = divider.process (detector.process (sense));
    const double divided[2] = { voices.oneDown, voices.twoDown };
    const double in[3] = { input, voice.process (divided), 0.0 };
    return main.process (in);
}

void CircuitPedalEngine::reset() noexcept
{
    oversampler.reset();
    std::fill (latencyLine.begin(), latencyLine.end(), 0.0f);
    latencyAt = 0;
}

void CircuitPedalEngine::waitOutTheLatency (std::span<float> samples) noexcept
{
    if (latencyLine.empty())
        return;
    for (auto& x : samples)
    {
        std::swap (x, latencyLine[latencyAt]);
        latencyAt = latencyAt + 1 == latencyLine.size() ? 0 : latencyAt + 1;
    }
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
        if (k == speedControl)
            cycle.setSpeed (now);
        forEachCircuit ([k, now] (dsp::circuit::NonlinearCircuit& circuit) { circuit.setControl (k, now); });
    }
}

bool CircuitPedalEngine::knobsStill() const noexcept
{
    for (int k = 0; k < knobCount; ++k)
        if (knobNow[(std::size_t)k] != knobTarget[(std::size_t)k])
            return false;
    return true;
}

void CircuitPedalEngine::startChunk (double step, std::size_t samples) noexcept
{
    moveKnobs (step);
    if (heldBias)
        otaBias.update (main, static_cast<int> (samples));
}

void CircuitPedalEngine::render (std::span<float> samples, std::span<const float> knobPositions) noexcept
{
    for (int k = 0; k < knobCount && (std::size_t)k < knobPositions.size(); ++k)
    {
        const float p = knobPositions[(std::size_t)k];
        knobTarget[(std::size_t)k] =
            std::isfinite (p) ? std::clamp (static_cast<double> (p), 0.0, 1.0) : knobTarget[(std::size_t)k];
    }
    const double step = static_cast<double> (knobChunk) / (knobGlideSeconds * innerRate);

    auto inner = oversampler.upsample (samples);
    const auto before = unconvergedSoFar();
    float blockPeak = 0.0f;
    std::uint32_t busy = 0;
    const bool measure = measureActivity != nullptr && measureActivity->load (std::memory_order_relaxed);
    // The loop once per way a sample goes (one netlist alone through its form, or with the circuits
    // beside it), so that no sample asks which; each inline in render, which the instruction counts
    // of tools/pedal-instructions.sh take as one function.
    // An inner sample's output, kept finite and within the input's limit, and its peak.
    const auto keep = [&](std::size_t i, double out) __attribute__ ((always_inline))
    {
        const float y = keptInnerOutput (out, inputLimitVolts);
        inner[i] = y;
        blockPeak = std::max (blockPeak, std::abs (y));
    };
    const auto run = [&](auto&& sample) __attribute__ ((always_inline))
    {
        for (std::size_t chunk = 0; chunk < inner.size(); chunk += knobChunk)
        {
            const std::size_t end = std::min (inner.size(), chunk + knobChunk);
            startChunk (step, end - chunk);
            for (std::size_t i = chunk; i < end; ++i)
            {
                keep (i, sample (cleanInput (inner[i])));
                if (measure)
                    busy += main.isClipping() ? 1u : 0u;
            }
        }
    };
    // A delay path with no activity to measure takes each chunk whole (see processDelayedChunk), and
    // several chunks at once while no knob moves: the targets change only here, so knobs standing at
    // them now stand still through the block. A held bias moves each chunk.
    const auto runChunks = [&]() __attribute__ ((always_inline))
    {
        std::array<double, stillRun> x {}, out {};
        const std::size_t pass = knobsStill() && !heldBias ? stillSamples : knobChunk;
        for (std::size_t chunk = 0; chunk < inner.size(); chunk += pass)
        {
            const std::size_t n = std::min (inner.size() - chunk, pass);
            startChunk (step, n);
            cleanInnerInputs (inner.subspan (chunk, n), { x.data(), n }, inputLimitVolts);
            processDelayedChunk ({ x.data(), n }, { out.data(), n });
            blockPeak = keepInnerOutputs ({ out.data(), n }, inner.subspan (chunk, n), inputLimitVolts, blockPeak);
        }
    };
    // The control circuit beside a netlist and nothing else, with no
    // activity to measure: each chunk's LFO first (the control circuit takes nothing from the
    // netlist), then the netlist's samples in one loop, each through `sample`.
    const auto runControlled = [&](auto&& sample) __attribute__ ((always_inline))
    {
        // Each sample's inputs side by side, the third silent as the sample-by-sample path leaves it:
        // a one-pass sample reads them so.
        constexpr std::size_t width = 3;
        std::array<double, knobChunk * width> in {};
        std::array<double, knobChunk> lfo;
        for (std::size_t chunk = 0; chunk < inner.size(); chunk += knobChunk)
        {
            const std::size_t n = std::min (inner.size() - chunk, knobChunk);
            startChunk (step, n);
            // Once the cycle plays, the chunk's LFO in one run of it; until then the circuit's.
            if (!controlLive)
                cycle.next ({ lfo.data(), n });
            else
                for (std::size_t i = 0; i < n; ++i)
                    lfo[i] = nextLfo();
            for (std::size_t i = 0; i < n; ++i)
            {
                in[width * i] = cleanInput (inner[chunk + i]);
                in[width * i + 1] = lfo[i];
            }
            for (std::size_t i = 0; i < n; ++i)
                keep (chunk + i, sample (std::span<const double> { in.data() + width * i, width }));
        }
    };
    // A pedal of one netlist and nothing beside it goes straight to it.
    if (dividedAlone)
        run ([this] (double x) { return processDivided (x); });
    else if (hasDelay && !hasDivider && !measure)
        runChunks();
    else if (hasDelay && !hasDivider)
        run ([this] (double x) { return processDelayed (x); });
    else if (hasControl && !hasDivider && !hasDelay && !measure)
        main.withSample ([&](auto sample) __attribute__ ((always_inline)) { runControlled (sample); });
    else if (!mainAlone)
        run ([this] (double x) { return processInner (x); });
    else
        main.withSample ([&](auto sample) __attribute__ ((always_inline)) {
            run ([sample](double x) __attribute__ ((always_inline)) {
                return sample (std::array<double, 3> { x, 0.0, 0.0 });
            });
        });
    oversampler.downsample (samples);
    waitOutTheLatency (samples);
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
    waitOutTheLatency (samples);
}

CircuitPedalEngine::Activity CircuitPedalEngine::takeActivity() noexcept
{
    const auto counted = countedSamples.exchange (0, std::memory_order_relaxed);
    const auto busy = busySamples.exchange (0, std::memory_order_relaxed);
    return { peak.exchange (0.0f, std::memory_order_relaxed),
             counted > 0 ? static_cast<float> (busy) / static_cast<float> (counted) : 0.0f };
}
} // namespace nq::ampsim
