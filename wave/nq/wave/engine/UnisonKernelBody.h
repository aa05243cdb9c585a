// The unison loop's one source, compiled once per instruction set (see UnisonKernelBaseline.cpp and
// UnisonKernelAvx2.cpp). Lanes are fixed at four or eight so the compiler vectorises them.
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/Wavetable.h"

#include <algorithm>

namespace
{
/** fixedPosition: the position does not move in this chunk, so both rows are found once. */
template <int lanes, bool fixedPosition, bool accumulate>
void renderLanes (const nq::wave::engine::UnisonJob& job) noexcept
{
    using nq::wave::engine::Wavetable;
    std::uint32_t phase[lanes], increment[lanes];
    float gl[lanes], gr[lanes];
    for (int j = 0; j < lanes; ++j)
    {
        const bool used = j < job.voices;
        phase[j] = job.phases[j];
        increment[j] = used ? job.increments[j] : 0u;
        gl[j] = used ? job.gainsLeft[j] : 0.0f;
        gr[j] = used ? job.gainsRight[j] : 0.0f;
    }
    const int frames = job.frameCount;
    float position = job.position, gain = job.gain;
    struct Rows
    {
        const float *r0, *r1;
        float ff;
    };
    const auto rowsAt = [&] (float at)
    {
        const float x = at * static_cast<float> (frames - 1);
        const int lower = std::min (static_cast<int> (x), std::max (frames - 2, 0));
        const float ff = x - static_cast<float> (lower);
        const int upper = std::min (lower + 1, frames - 1);
        return Rows { job.samples + (static_cast<std::size_t> (lower) * Wavetable::levels + static_cast<std::size_t> (job.level)) * Wavetable::rowLength,
                      job.samples + (static_cast<std::size_t> (upper) * Wavetable::levels + static_cast<std::size_t> (job.level)) * Wavetable::rowLength, ff };
    };
    // A position step of zero leaves the position as it is (x + 0 is x), so the rows are those of the start.
    Rows fixed {};
    if constexpr (fixedPosition)
        fixed = rowsAt (position);
    for (int n = 0; n < job.length; ++n)
    {
        Rows rows = fixed;
        if constexpr (!fixedPosition)
        {
            position += job.positionStep;
            rows = rowsAt (position);
        }
        const float* r0 = rows.r0;
        const float* r1 = rows.r1;
        const float ff = rows.ff;
        float sumL = 0.0f, sumR = 0.0f;
        for (int j = 0; j < lanes; ++j)
        {
            const std::uint32_t i = phase[j] >> 21;
            const float fraction = static_cast<float> (phase[j] & 0x1FFFFFu) * 0x1.0p-21f;
            const float a = r0[i] + fraction * (r0[i + 1] - r0[i]);
            const float b = r1[i] + fraction * (r1[i + 1] - r1[i]);
            const float s = a + ff * (b - a);
            phase[j] += increment[j];
            sumL += s * gl[j];
            sumR += s * gr[j];
        }
        gain += job.gainStep;
        if constexpr (accumulate)
        {
            job.outLeft[n] += gain * sumL;
            job.outRight[n] += gain * sumR;
        }
        else
        {
            job.outLeft[n] = gain * sumL;
            job.outRight[n] = gain * sumR;
        }
    }
    for (int j = 0; j < lanes && j < job.voices; ++j)
        job.phases[j] = phase[j];
}

void renderAny (const nq::wave::engine::UnisonJob& job) noexcept
{
    const auto run = [&]<bool fixedPosition, bool accumulate>()
    {
        if (job.voices <= 1)
            renderLanes<1, fixedPosition, accumulate> (job);
        else if (job.voices <= 4)
            renderLanes<4, fixedPosition, accumulate> (job);
        else
            renderLanes<8, fixedPosition, accumulate> (job);
    };
    if (job.positionStep == 0.0f)
    {
        if (job.accumulate)
            run.template operator()<true, true>();
        else
            run.template operator()<true, false>();
    }
    else if (job.accumulate)
        run.template operator()<false, true>();
    else
        run.template operator()<false, false>();
}
} // namespace
