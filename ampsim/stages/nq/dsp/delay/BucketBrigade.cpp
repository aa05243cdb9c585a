#include "nq/dsp/delay/BucketBrigade.h"

#include <algorithm>

namespace nq::dsp::delay
{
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

    const double ticks = clockHz * period;
    if (clockHz < 0.0 || ticks <= 0.0 || phase + ticks < 1.0)
    {
        if (clockHz > 0.0)
            phase += ticks;
        previousInput = input;
        return heldOutput;
    }

    // The ring's indices wrap by a compare: a division per tick cost more than the tick's own work.
    const auto size = ring.size();
    const auto after = [size] (std::size_t i) noexcept
    { return i + 1 == size ? std::size_t { 0 } : i + 1; };
    double start = 0.0;
    double accumulated = 0.0;
    double tick = 0.0;
    for (;;)
    {
        tick = start + (1.0 - phase) / ticks;
        phase = 0.0;
        accumulated += (tick - start) * heldOutput;

        const double bucket = previousInput + (input - previousInput) * tick;
        ring[writeIndex] = std::clamp (bucket, model.lowestLevel, model.highestLevel);
        const auto next = after (writeIndex);
        heldOutput = 0.5 * (ring[next] + ring[after (next)]) * model.gain;
        writeIndex = next;

        if (ticks * (1.0 - tick) < 1.0)
            break;
        start = tick;
    }

    phase = ticks * (1.0 - tick);
    previousInput = input;
    return accumulated + (1.0 - tick) * heldOutput;
}

bool BucketBrigade::readAhead (std::span<const double> clockHz, std::span<double> out) noexcept
{
    // Each sample ticks at most once more than its clock's ticks; a ring's turn is half the stages
    // and two, and a tick reads the two buckets after the one it writes.
    double most = static_cast<double> (clockHz.size());
    for (const double hz : clockHz)
        most += hz * period;
    if (ring.empty() || !(most < static_cast<double> (ticksAhead.size())) || out.size() < clockHz.size())
        return false;
    const auto size = ring.size();
    const auto after = [size] (std::size_t i) noexcept
    { return i + 1 == size ? std::size_t { 0 } : i + 1; };
    // The state in locals: the stores of the outputs and ticks would otherwise read it again each sample.
    const double* const buckets = ring.data();
    const double gain = model.gain, samplePeriod = period;
    double phaseNow = phase, held = heldOutput;
    std::size_t written = writeIndex, taken = 0;
    Tick* const ahead = ticksAhead.data();
    writeFrom = writeIndex;
    for (std::size_t i = 0; i < clockHz.size(); ++i)
    {
        // process's steps, less the write of each tick's bucket.
        const double ticks = clockHz[i] * samplePeriod;
        if (clockHz[i] < 0.0 || ticks <= 0.0 || phaseNow + ticks < 1.0)
        {
            if (clockHz[i] > 0.0)
                phaseNow += ticks;
            out[i] = held;
            continue;
        }
        double start = 0.0;
        double accumulated = 0.0;
        double tick = 0.0;
        for (;;)
        {
            tick = start + (1.0 - phaseNow) / ticks;
            phaseNow = 0.0;
            accumulated += (tick - start) * held;
            ahead[taken++] = { i, tick };
            const auto next = after (written);
            held = 0.5 * (buckets[next] + buckets[after (next)]) * gain;
            written = next;
            if (ticks * (1.0 - tick) < 1.0)
                break;
            start = tick;
        }
        phaseNow = ticks * (1.0 - tick);
        out[i] = accumulated + (1.0 - tick) * held;
    }
    phase = phaseNow;
    heldOutput = held;
    writeIndex = written;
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

double BucketBrigade::delayFor (double clockHz) const noexcept
{
    return clockHz > 0.0 ? half / clockHz : 0.0;
}
} // namespace nq::dsp::delay
