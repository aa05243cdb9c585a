#include "nq/dsp/delay/BucketBrigade.h"

#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>

namespace nq::dsp::delay
{
namespace
{
/** Where the clock stands between samples: its phase to the next tick, the output held since the
    last, and the bucket the next tick writes. */
struct ClockState
{
    double phase;
    double held;
    std::size_t at;
};

/** One sample's ticks: each hands `onTick` the bucket it writes and its moment within the sample, then
    takes the output from the two buckets after it; the sample's output is the held outputs' mean over
    it. `process` writes at each tick; `readAhead` notes the ticks to write after. The ring's indices
    wrap by a compare: a division per tick cost more than the tick's own work. */
template <typename OnTick>
[[gnu::always_inline]] inline double clockOneSample (double clockHz, double ticks, ClockState& c, const double* buckets,
                                                     std::size_t size, double gain, OnTick&& onTick) noexcept
{
    if (clockHz < 0.0 || ticks <= 0.0 || c.phase + ticks < 1.0)
    {
        if (clockHz > 0.0)
            c.phase += ticks;
        return c.held;
    }
    const auto after = [size] (std::size_t i) noexcept { return i + 1 == size ? std::size_t { 0 } : i + 1; };
    // The first tick comes after the phase left to it; each one after, a whole period on: 1 / ticks,
    // worked out after the first and the same value as (1 - 0) / ticks at each. A tick reads the two
    // buckets after the one it writes: the next tick's first is this one's second.
    double start = 0.0;
    double accumulated = 0.0;
    double tick = (1.0 - c.phase) / ticks;
    std::size_t next = after (c.at);
    double lower = buckets[next];
    // One tick; true while another follows within the sample.
    const auto tickOnce = [&]() noexcept
    {
        accumulated += (tick - start) * c.held;
        onTick (c.at, tick);
        const auto upperAt = after (next);
        const double upper = buckets[upperAt];
        c.held = 0.5 * (lower + upper) * gain;
        c.at = next;
        next = upperAt;
        lower = upper;
        return !(ticks * (1.0 - tick) < 1.0);
    };
    if (tickOnce())
    {
        const double spacing = 1.0 / ticks;
        do
        {
            start = tick;
            tick = start + spacing;
        } while (tickOnce());
    }
    c.phase = ticks * (1.0 - tick);
    return accumulated + (1.0 - tick) * c.held;
}
} // namespace

void BucketBrigade::prepare (double sampleRate, const BucketBrigadeModel& newModel)
{
    model = newModel;
    setRange (model.lowestLevel, model.highestLevel);
    period = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
    half = model.stages < 2 ? 1 : model.stages / 2;
    ring.assign (static_cast<std::size_t> (half + 2), 0.0);
    ticksAhead.assign (static_cast<std::size_t> (half), Tick {});
    reset ((model.lowestLevel + model.highestLevel) / 2.0);
}

void BucketBrigade::reset (double level) noexcept
{
    std::fill (ring.begin(), ring.end(), level);
    previousInput = level;
    writeIndex = 0;
    ticksTaken = 0;
    phase = 0.0;
    heldOutput = level * model.gain;
}

void BucketBrigade::setRange (double levelA, double levelB) noexcept
{
    model.lowestLevel = std::min (levelA, levelB);
    model.highestLevel = std::max (levelA, levelB);
}

double BucketBrigade::process (double input, double clockHz) noexcept
{
    if (ring.empty())
        return 0.0;
    ClockState c { phase, heldOutput, writeIndex };
    double* const buckets = ring.data();
    const double before = previousInput, lowest = model.lowestLevel, highest = model.highestLevel;
    const double out = clockOneSample (clockHz, clockHz * period, c, buckets, ring.size(), model.gain,
                                       [&] (std::size_t at, double tick) noexcept {
                                           buckets[at] = std::clamp (before + (input - before) * tick, lowest, highest);
                                       });
    phase = c.phase;
    heldOutput = c.held;
    writeIndex = c.at;
    previousInput = input;
    return out;
}

bool BucketBrigade::readAhead (std::span<const double> clockHz, std::span<double> out) noexcept
{
    // Each sample ticks at most once more than its clock's ticks; a ring's turn is half the stages
    // and two, and a tick reads the two buckets after the one it writes. The ticks summed two at a
    // time: a rounding apart from one sum decides no more than which way the run goes, and both
    // give the same values.
    const poly::Doubles lanePeriod = { period, period };
    poly::Doubles ticks = { static_cast<double> (clockHz.size()), 0.0 };
    std::size_t j = 0;
    for (; j + 2 <= clockHz.size(); j += 2)
        ticks += poly::Doubles { clockHz[j], clockHz[j + 1] } * lanePeriod;
    double most = ticks[0] + ticks[1];
    if (j < clockHz.size())
        most += clockHz[j] * period;
    if (ring.empty() || !(most < static_cast<double> (ticksAhead.size())) || out.size() < clockHz.size())
        return false;
    // The state in locals: the stores of the outputs and ticks would otherwise read it again each sample.
    const double* const buckets = ring.data();
    const std::size_t size = ring.size();
    const double gain = model.gain, samplePeriod = period;
    ClockState c { phase, heldOutput, writeIndex };
    std::size_t taken = 0;
    Tick* const ahead = ticksAhead.data();
    writeFrom = writeIndex;
    for (std::size_t i = 0; i < clockHz.size(); ++i)
        out[i] = clockOneSample (clockHz[i], clockHz[i] * samplePeriod, c, buckets, size, gain,
                                 [&] (std::size_t, double tick) noexcept {
                                     ahead[taken++] = { i, tick };
                                 });
    phase = c.phase;
    heldOutput = c.held;
    writeIndex = c.at;
    ticksTaken = taken;
    return true;
}

void BucketBrigade::writeBehind (std::span<const double> inputs) noexcept
{
    const auto size = ring.size();
    double* const buckets = ring.data();
    const double lowest = model.lowestLevel, highest = model.highestLevel, first = previousInput;
    std::size_t at = writeFrom;
    for (std::size_t k = 0; k < ticksTaken; ++k)
    {
        const auto t = ticksAhead[k];
        const double input = inputs[t.sample];
        const double before = t.sample == 0 ? first : inputs[t.sample - 1];
        buckets[at] = std::clamp (before + (input - before) * t.at, lowest, highest);
        at = at + 1 == size ? 0 : at + 1;
    }
    ticksTaken = 0;
    if (!inputs.empty())
        previousInput = inputs.back();
}

double BucketBrigade::delayFor (double clockHz) const noexcept { return clockHz > 0.0 ? half / clockHz : 0.0; }
} // namespace nq::dsp::delay
